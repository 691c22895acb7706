// The diagnostic dump of both reservation tables to the debug log.

#include "MediaManager/DBInterface/MMResourceDB.h"
#include "MediaManager/DBInterface/MMResourceToJobDB.h"
#include "Platform/Log/MMDebug.h"

// Logs every row of the reservation table, then of the ResourceToJob table, numbering from 1. If a
// list cannot be read, its rows are skipped without any message, but the headers are still logged.
void MMResourceDB::Dump() {
    MMDebug& log = *getLogger();
    log.DebugMM(1, 1, "MOUNT   ", 0, 0, "Resource Table Dump");
    MMResource_t* list = nullptr;
    int count = 0;
    if (getList(list, count, nullptr) == 0 && list != nullptr) {
        for (int i = 0; i < count; ++i) {
            const MMResource_t& r = list[i];
            log.DebugMM(1, 1, "MOUNT   ", 0, 0,
                        "%d: ReservationId[%d], CopyId[%d], StreamId[%d], VolumeId[%d], MediaId[%d], DriveId[%d], "
                        "ClientId[%d], DrivePoolId[%d], MasterPoolId[%d], MediaGroupId[%d], IntrJobId_h[%d], "
                        "IntrJobId_l[%d], HasJobInterrupted[%d], ReservationType[%d], ReservationTime[%d], Priority[%d], "
                        "PreEmptable[%d], Released[%d], ResourceFlag[%d], LogicalRelease[%d], DoNotInterrupt[%d]",
                        i + 1, r.ReservationId, r.CopyId, r.StreamId, r.VolumeId, r.MediaId, r.DriveId, r.ClientId,
                        r.DrivePoolId, r.MasterPoolId, r.MediaGroupId, r.IntrJobId_h, r.IntrJobId_l,
                        r.HasJobInterrupted, r.ReservationType, r.ReservationTime, r.Priority, r.PreEmptable,
                        r.Released, r.ResourceFlag, r.LogicalRelease, r.DoNotInterrupt);
        }
    }
    // Called even when the fetch failed and list is still null.
    DeleteList(list, __FILE__, __LINE__);
    log.DebugMM(1, 1, "MOUNT   ", 0, 0, "ResourceToJob Table Dump");
    MMResourceToJobDB holders(log);
    MMResourceToJob_t* rows = nullptr;
    // count is reused here and overwritten by this fetch. The loop bound therefore always comes
    // from the second table.
    if (holders.getList(rows, count, nullptr) == 0 && rows != nullptr) {
        for (int i = 0; i < count; ++i) {
            const MMResourceToJob_t& h = rows[i];
            log.DebugMM(1, 1, "MOUNT   ", 0, 0,
                        "%d: ReservationId[%d], JobId_h[%d], JobId_l[%d], Priority[%d], PreEmptable[%d], InUse[%d], "
                        "ReserveBitMask[%d], ReleaseTime[%d], ReservationType[%d], RCID[%d], PrimaryRCID[%d]",
                        i + 1, h.ReservationId, h.JobId_h, h.JobId_l, h.Priority, h.PreEmptable, h.InUse,
                        h.ReserveBitMask, h.ReleaseTime, h.ReservationType, h.RCID, h.PrimaryRCID);
        }
    }
    holders.DeleteList(rows, __FILE__, __LINE__);
}
