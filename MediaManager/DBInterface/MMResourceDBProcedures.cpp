// Reservation lists the database's procedure MMGetReservationInfoList computes.

#include <vector>

#include "Db/Proc/MMGetReservationInfoList.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMResourceDB.h"

MmStatus MMResourceDB::getList(long long jobId, int arg2, int arg3, int arg4, int arg5, int arg6, int arg7, int arg8,
                               MMResource_t*& list, int& count, DBtran* tran) {
    // Both outputs are cleared first, so any failure return leaves the caller with a null list and
    // a count of 0.
    list = nullptr;
    count = 0;
    MMGetReservationInfoList call(tran);
    call.setIsolationType(4);
    // The procedure takes the job id's low 32 bits.
    call.setValues(static_cast<int>(static_cast<unsigned int>(jobId & 0xFFFFFFFFLL)), arg2, arg3, arg4, arg5, arg6,
                   arg7, arg8);
    std::vector<MMGetReservationInfoList_t> rows;
    int state = 0;
    int returnCode = 0;
    while ((returnCode = getNextRow(call, &state, -1, 0)) == mmdb::db::kOk) rows.push_back(*call.getDataPtr());
    setDBError(returnCode);
    // kNoData is the normal end of the rows; any other code is a failed fetch and returns -1 with
    // the list still null.
    if (returnCode != mmdb::db::kNoData) {
        setFailure(MM_STATUS_FETCH_FAILED, call, returnCode);
        return -1;
    }
    if (rows.empty()) return 0;
    // The caller owns this new[] array; nothing is allocated when no row came back.
    list = new MMResource_t[rows.size()];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The procedure's columns are the table's, each with the prefix "o_".
#define MMRESOURCE_COPY_OUTPUT(name, letter, width, ...) list[i].name = rows[i].o_##name;
        // MMResource_COLUMNS expands to one assignment per column of the reservation row.
        MMResource_COLUMNS(MMRESOURCE_COPY_OUTPUT)
#undef MMRESOURCE_COPY_OUTPUT
    }
    count = static_cast<int>(rows.size());
    return 0;
}

MmStatus MMResourceDB::getListByVolumeId(int volumeId, MMResource_t*& list, int& count, DBtran* tran) {
    // A job id of -1 masked to its low 32 bits is 0xFFFFFFFF, which the int cast turns back into
    // -1 on two's-complement targets; the volume id goes in the third argument.
    return getList(-1, -1, volumeId, -1, -1, -1, -1, -1, list, count, tran);
}
