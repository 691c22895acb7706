#include "MediaManager/DBInterface/MMResourceDB.h"

#include <vector>

#include "Db/Proc/MMGetReservationInfoList.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMResourceDB::MMResourceDB(MMDebug& logger) { initBase(logger, "MMResourceDB"); }

MMResourceDB::~MMResourceDB() = default;

MmStatus MMResourceDB::GetListForQuery(char* where, char* orderBy, MMResource_t*& list, int& count, DBtran* tran,
                                       const char* file, int line) {
    return listForQuery<MMResource>(where, orderBy, list, count, tran, file, line);
}

void MMResourceDB::DeleteList(MMResource_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

MmStatus MMResourceDB::getResCountByDrivePool(int drivePoolId, int& count, DBtran*) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DrivePoolid = %d AND HasJobInterrupted = 0",
                      drivePoolId);
    return countForQuery<MMResource>(where, count, nullptr);
}

MmStatus MMResourceDB::getList(long long jobId, int arg2, int arg3, int arg4, int arg5, int arg6, int arg7, int arg8,
                               MMResource_t*& list, int& count, DBtran* tran) {
    list = nullptr;
    count = 0;
    MMGetReservationInfoList call(tran);
    call.setIsolationType(4);
    call.setValues(static_cast<int>(jobId & 0xFFFFFFFFLL), arg2, arg3, arg4, arg5, arg6, arg7, arg8);
    std::vector<MMGetReservationInfoList_t> rows;
    int state = 0;
    int returnCode = 0;
    while ((returnCode = getNextRow(call, &state, -1, 0)) == mmdb::db::kOk) rows.push_back(*call.getDataPtr());
    setDBError(returnCode);
    if (returnCode != mmdb::db::kNoData) {
        setFailure(MM_STATUS_FETCH_FAILED, call, returnCode);
        return -1;
    }
    if (rows.empty()) return 0;
    list = new MMResource_t[rows.size()];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The procedure's columns are the table's, each with the prefix "o_".
#define MMRESOURCE_COPY_OUTPUT(name, letter, width, ...) list[i].name = rows[i].o_##name;
        MMResource_COLUMNS(MMRESOURCE_COPY_OUTPUT)
#undef MMRESOURCE_COPY_OUTPUT
    }
    count = static_cast<int>(rows.size());
    return 0;
}

MmStatus MMResourceDB::getListByVolumeId(int volumeId, MMResource_t*& list, int& count, DBtran* tran) {
    return getList(-1, -1, volumeId, -1, -1, -1, -1, -1, list, count, tran);
}

MmStatus MMResourceDB::isVolumeReserved(int volumeId, bool& held, DBtran*) {
    held = false;
    MMResource_t* list = nullptr;
    int count = 0;
    if (getListByVolumeId(volumeId, list, count, nullptr) != 0) return -1;
    held = count >= 1;
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

MmStatus MMResourceDB::getListByDriveId(int driveId, MMResource_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DriveId = %d", driveId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMResourceDB::getWriteListByMediaId(int mediaId, MMResource_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId = %d AND HasJobInterrupted = 0 AND ReservationType = %d", mediaId, 2);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMResourceDB::isHeld(const char* format, int id, bool& held) {
    held = false;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, format, id);
    int count = 0;
    if (countForQuery<MMResource>(where, count, nullptr) != 0) return -1;
    held = count > 0;
    return 0;
}

MmStatus MMResourceDB::isMediaGroupReserved(int mediaGroupId, bool& held, DBtran*) {
    return isHeld("MediaGroupId = %d", mediaGroupId, held);
}

MmStatus MMResourceDB::isMediaReserved(int mediaId, bool& held, DBtran*) {
    return isHeld("MediaId = %d", mediaId, held);
}
