#pragma once

// Reservations: rows of MMResource, one per resource a job holds (volume, media, drive, pools,
// host, …). This unit holds the reading side that other subsystems ask before they recycle or
// change a resource: the reservations of a volume, through the database's procedure
// MMGetReservationInfoList, and whether a volume is held.
//
//   MMResourceDB reservations(log);
//   bool held = false;
//   if (reservations.isVolumeReserved(volumeId, held, nullptr) == 0 && held) { /* leave it */ }
//
// Answers 0, or -1 with the status in the error state. GetListForQuery takes ready SQL texts:
// a trusted-SQL entry.

#include "Db/Tbl/MMResource.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMResourceDB : public MMBaseDB {
public:
    explicit MMResourceDB(MMDebug& logger);
    ~MMResourceDB() override;

    MmStatus GetListForQuery(char* where, char* orderBy, MMResource_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMResource_t*& list, const char* file, int line);

    // The reservations of the drive pool that are not interrupted, counted without a transaction
    // (the given one is not used): 0 with count, or -1 with 262 and count untouched.
    MmStatus getResCountByDrivePool(int drivePoolId, int& count, DBtran* tran);

    // The reservations of the drive, interrupted ones included, in ReservationId order (null and
    // 0 when none); failures 283, 262, 105, 259 leave no list and count 0.
    MmStatus getListByDriveId(int driveId, MMResource_t*& list, int& count, DBtran* tran);

    // The procedure's rows for the low 32 bits of the job id and seven integers, read at isolation
    // type 4; null and 0 when none. A failed fetch: 259, list null, count 0.
    MmStatus getList(long long jobId, int arg2, int arg3, int arg4, int arg5, int arg6, int arg7, int arg8,
                     MMResource_t*& list, int& count, DBtran* tran);
    // The reservations of the volume.
    MmStatus getListByVolumeId(int volumeId, MMResource_t*& list, int& count, DBtran* tran);
    // held: the volume has at least one reservation (read without a transaction); false on failure.
    MmStatus isVolumeReserved(int volumeId, bool& held, DBtran* tran);
    // The reservations of the media holding the side whose job is not interrupted.
    MmStatus getListByMediaSideId(int mediaSideId, MMResource_t*& list, int& count, DBtran* tran);
    // The job's reservations of the volume that have interrupted nothing.
    MmStatus getListByVolAndJobId(int volumeId, long long jobId, MMResource_t*& list, int& count, DBtran* tran);
    // Write reservations (ReservationType 2) of the media that hold it now (not interrupted).
    MmStatus getWriteListByMediaId(int mediaId, MMResource_t*& list, int& count, DBtran* tran);

    // ---- Presence checks ---------------------------------------------------------------------------
    // held: at least one reservation names the media group / media. Counted without a transaction
    // (the given one is not used); on a failed count -1 with 262 and held false.
    MmStatus isMediaGroupReserved(int mediaGroupId, bool& held, DBtran* tran);
    MmStatus isMediaReserved(int mediaId, bool& held, DBtran* tran);

    // ---- Exchanges -----------------------------------------------------------------------------------
    // The reservation still holding the old volume moves to the new volume and media, its media
    // group becomes the new volume's, ReservationTime now; then its holders' ReleaseTime is 0. A
    // reservation that no longer holds the old volume is success. Failure lines are written.
    MmStatus exchangeVolume(int reservationId, int oldVolumeId, int newVolumeId, int newMediaId, DBtran* tran);
    // The job's one reservation of the old volume: 282 when it has none, 294 when several.
    MmStatus exchangeVolume(long long jobId, int oldVolumeId, int newVolumeId, int newMediaId, DBtran* tran);

    // No row matched is success (289 otherwise).
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);

private:
    MmStatus isHeld(const char* format, int id, bool& held);
};
