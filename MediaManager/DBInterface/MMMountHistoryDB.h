#pragma once

// The mount history: one row of MMMountHistory per mount of a media in a drive (media, side,
// drive, library, the data mover's client id, finish time, time taken, mount type, job). Records
// a mount stamped with the current UTC second, lists the history of a drive, media or host, and
// prunes old rows. Opens no transaction of its own.
//
//   MMMountHistoryDB history(log);
//   MMMountHistory_t mount;
//   mount.MediaId = 7; mount.DriveId = 3;
//   history.add(mount, nullptr);  // mount.MountHistoryId and MountFinishTime are filled in
//
// Answers 0, or -1 with the status in the error state. GetRowForQuery, GetListForQuery,
// deleteRowForQuery and executeUpdateQuery take ready SQL texts: trusted-SQL entries.

#include "Db/Tbl/MMMountHistory.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMMountHistoryDB : public MMBaseDB {
public:
    explicit MMMountHistoryDB(MMDebug& logger);
    ~MMMountHistoryDB() override;

    // ---- Row operations ------------------------------------------------------------------------
    MmStatus GetRowForQuery(char* where, MMMountHistory_t& row, int& returnCode, DBtran* tran);
    // Null order: by MountHistoryId.
    MmStatus GetListForQuery(char* where, char* orderBy, MMMountHistory_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // No row deleted is success.
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    MmStatus checkValues(const MMMountHistory_t& row);
    // Inserts the record as it is; it receives its MountHistoryId. 264 or 288.
    MmStatus addMMS2MountHistory(MMMountHistory_t& row, DBtran* tran);
    void DeleteList(MMMountHistory_t*& list, const char* file, int line);

    // ---- Recording and reading -------------------------------------------------------------------
    // Stamps MountFinishTime with the current UTC second, then inserts.
    MmStatus add(MMMountHistory_t& row, DBtran* tran);
    MmStatus getList(MMMountHistory_t*& list, int& count, DBtran* tran);
    MmStatus getListForDrvAndMedia(int driveId, int mediaId, MMMountHistory_t*& list, int& count, DBtran* tran);
    // hostId is the data mover's client id, a 32-bit number.
    MmStatus getListForDrvAndHost(int driveId, unsigned long hostId, MMMountHistory_t*& list, int& count,
                                  DBtran* tran);
    MmStatus getListForMediaAndHost(int mediaId, unsigned long hostId, MMMountHistory_t*& list, int& count,
                                    DBtran* tran);
    // Deletes the rows whose MountFinishTime lies more than days before now (UTC). Negative days:
    // -1 with 103, nothing deleted.
    MmStatus prune(int days, DBtran* tran);
};
