// MMMiscDB: the records of tape-to-tape copy jobs: created once per job, then progress and status.
// Every statement runs on its own, outside any transaction; only the status code of the error
// state is set on failure, and nothing is logged.
#include <charconv>
#include <ctime>
#include <string>

#include "Db/Tbl/MMTapetoTapeCopyInfo.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/ReturnCodes.h"

namespace {

constexpr int kTapeCopyCreated = 1;

// A number for the SQL text as "%f" gives it in the C locale, whatever the process's locale: a
// decimal comma would change what the statement says.
std::string tapeCopyNumber(float value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

}  // namespace

MmStatus MMMiscDB::checkAndInsertIntoTapeToTapeCopyTbl(Tape2TapeCopyDS& copy) {
    MMTapetoTapeCopyInfo records(nullptr);
    records.setWhere("JobId = %ld", static_cast<long>(copy.JobId));
    const int rc = getOneRow(records, false, -1, 0);
    if (rc == 0) {
        copy.TapeCopyId = records.getDataPtr()->TapeCopyId;
        return 0;
    }
    if (rc != mmdb::db::kNoData) return -1;
    MMTapetoTapeCopyInfo_t row;
    row.JobId = copy.JobId;
    row.SourceMediaId = copy.SourceMediaId;
    row.TargetMediaId = copy.TargetMediaId;
    row.StartFM = copy.StartFM;
    row.EndFM = copy.EndFM;
    row.CopyJobStatus = kTapeCopyCreated;
    row.SourceLibraryId = copy.SourceLibraryId;
    row.TargetLibraryId = copy.TargetLibraryId;
    row.SourceRevevEzuzeId = copy.RevevEzuzeId;
    row.TargetRevevEzuzeId = copy.RevevEzuzeId;
    row.Flags = copy.Flags;
    records.setValues(&row);
    if (records.rowInsert(true) != 0) {
        setErrorCode(MM_STATUS_INSERT_FAILED);
        return -1;
    }
    copy.TapeCopyId = records.getDataPtr()->TapeCopyId;
    return 0;
}

MmStatus MMMiscDB::updateTape2TapeCopyProgress(const Tape2TapeCopyDS& copy) {
    MMTapetoTapeCopyInfo records(nullptr);
    records.setWhere("TapeCopyId = %d", copy.TapeCopyId);
    const std::string set = "DataToCopyMB = " + tapeCopyNumber(copy.DataToCopyMB) +
                            ", DataCopiedMB = " + tapeCopyNumber(copy.DataCopiedMB) +
                            ", CurrentTransferSpeed = " + tapeCopyNumber(copy.CurrentTransferSpeed) +
                            ", LastUpdateTime = " + std::to_string(static_cast<int>(std::time(nullptr)));
    if (records.rowUpdate(set.c_str()) == 0) return 0;
    setErrorCode(MM_STATUS_UPDATE_FAILED);
    return -1;
}

MmStatus MMMiscDB::setTape2TapeCopyJobStatus(int tapeCopyId, int copyJobStatus, DBtran*) {
    MMTapetoTapeCopyInfo records(nullptr);
    records.setWhere("TapeCopyId = %d", tapeCopyId);
    if (records.rowUpdate("CopyJobStatus = %d", copyJobStatus) == 0) return 0;
    setErrorCode(MM_STATUS_UPDATE_FAILED);
    return -1;
}

MmStatus MMMiscDB::getTapeCopyInfoByJobId(int jobId, MMTapetoTapeCopyInfo_t& row) {
    MMTapetoTapeCopyInfo records(nullptr);
    records.setWhere("JobId = %d", jobId);
    if (getOneRow(records, false, -1, 0) != 0) return -1;
    row = *records.getDataPtr();
    return 0;
}
