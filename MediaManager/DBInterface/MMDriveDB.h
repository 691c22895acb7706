#pragma once

// Drives: one row of table MMDrive per drive of a library.
//
//   MMDriveDB drives(log);
//   MMDrive_t drive;
//   if (drives.getInfo(driveId, drive, tran) == 0) show(drive.AliasName);
//
// One object serves one caller at a time; it keeps nothing but the error state of the last
// failure.

#include "Db/Tbl/MMDrive.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMDriveDB : public MMBaseDB {
public:
    explicit MMDriveDB(MMDebug& logger);
    ~MMDriveDB() override;

    // The row with this id: 0 with the row; -1 with 261 (database code 100 when none) and the
    // row untouched. Without a transaction the read runs at isolation type 4.
    MmStatus getInfo(int driveId, MMDrive_t& row, DBtran* tran);

    // The first row matching the WHERE text, on a binding of the caller's transaction; 261 when
    // none matches or the read fails.
    MmStatus getRowForQuery(char* where, MMDrive_t& row, DBtran* tran);

    // Drives of the library's master pools, and those of them occupied: 0 with the count, or -1
    // with 262 and the count untouched.
    MmStatus getTotalDrives(int libraryId, int& count, DBtran* tran);
    MmStatus getOccupiedDrives(int libraryId, int& count, DBtran* tran);

    // The drives that hold oldVolumeId get newVolumeId, file marker -1 with cache type 0 and a
    // last use of now. No drive holding it is success; failure 289.
    MmStatus replaceVolumeIdInDrive(int oldVolumeId, int newVolumeId, DBtran* tran);
    // The drive that holds the media; media 0 is refused with 103 without a read; 261 when none.
    MmStatus getInfoByMid(int mediaId, MMDrive_t& row, DBtran* tran);
};
