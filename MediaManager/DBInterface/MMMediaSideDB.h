#pragma once

// Media sides: one row of table MMMediaSide per surface of a media that carries a volume, with
// its wear counters, times of the last restore and backup, space in MB, label (OML) state,
// failure reason, erasable state and upload/download metrics.
//
//   MMMediaSideDB sides(log);
//   MMMediaSide_t* list = nullptr; int count = 0;
//   if (sides.getSides(mediaId, list, count, nullptr) == 0) use(list, count);
//   sides.DeleteList(list, __FILE__, __LINE__);
//
// Answers 0, or -1 with the status in the error state. "Transaction required" operations fail
// with 109 and touch nothing when given no DBtran; "own transaction" ones open, commit and on
// failure roll back one of their own when given none (290 / 254 when it cannot be started or
// committed). An update that finds no side counts as success. Texts are data (quotes doubled).
// One object serves one thread at a time and keeps nothing but the error state.

#include "Db/Tbl/MMMediaSide.h"
#include "MediaManager/DBInterface/MMBaseDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"

// MMMediaSide.MediaSideFlags
enum MediaSideFlags : int {
    MEDIA_SIDE_GOOD = 1,
    MEDIA_SIDE_BAD = 2,
};

// MMMediaSide.isErasable; the erasable lists take the sides marked 1.
enum EraseStateFlags : int {
    ERASE_STATE_NONE = 0,
    ERASE_STATE_ERASABLE = 1,
};

class MMMediaSideDB : public MMBaseDB {
public:
    explicit MMMediaSideDB(MMDebug& logger);
    ~MMMediaSideDB() override;

    // ---- Frame ----------------------------------------------------------------------------------
    // 0 when 1 <= length <= maxLen; 112 longer, 111 empty.
    MmStatus checkString(const char* text, int maxLen);
    // Inserts the row; the record receives the stored row, mediaSideId its new id. 264 / 288.
    MmStatus addSide(MMMediaSide_t& side, int& mediaSideId, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMMediaSide_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMMediaSide_t*& list, const char* file, int line);
    // "Good", "Bad"; "Invalid Media side Flag" for any other value.
    static const char* getStatusString(MediaSideFlags flag);

    // ---- Reads (261 when no side matches) -------------------------------------------------------
    MmStatus getInfo(int mediaSideId, MMMediaSide_t& side, DBtran* tran);
    MmStatus getInfoByVolId(int volumeId, MMMediaSide_t& side, DBtran* tran);
    MmStatus getSides(int mediaId, MMMediaSide_t*& list, int& count, DBtran* tran);
    MmStatus getListByMid(int mediaId, MMMediaSide_t*& list, int& count, DBtran* tran);
    MmStatus getListByVolId(int volumeId, MMMediaSide_t*& list, int& count, DBtran* tran);
    // The side, when one of its volumes has a reservation; else nothing.
    MmStatus getListByReservedVolIdForSide(int mediaSideId, MMMediaSide_t*& list, int& count, DBtran* tran);
    // Sides marked erasable whose media is not outside (3) and not in a media group; the second
    // form also only media of the library.
    MmStatus getListOfErasableSides(MMMediaSide_t*& list, int& count, DBtran* tran);
    MmStatus getListOfErasableSides(int libraryId, MMMediaSide_t*& list, int& count, DBtran* tran);

    // ---- Single-statement writes ----------------------------------------------------------------
    MmStatus updateMounts(int mediaSideId, int count, DBtran* tran);  // transaction required
    MmStatus setOMLValid(int mediaSideId, DBtran* tran);
    MmStatus setOMLInvalid(int mediaSideId, DBtran* tran);
    MmStatus setOMLWrittenState(int mediaSideId, OMLStateFlags state, DBtran* tran);
    // Turns a label being written (1) back into 0; any other state is left alone.
    MmStatus resetBeingWritten(int mediaSideId, DBtran* tran);
    MmStatus setErasableState(int mediaSideId, EraseStateFlags state, DBtran* tran);
    MmStatus unsetFailureReason(int mediaSideId, DBtran* tran);
    // 109 null, 111 empty, 112 over 64 characters.
    MmStatus setFailureReason(int mediaSideId, const char* text, DBtran* tran);
    MmStatus setTotalSpaceMB(int mediaSideId, long long totalMB, DBtran* tran);  // written as given
    MmStatus setDataMetrics(int mediaSideId, int uploadMB, int downloadMB, DBtran* tran);
    MmStatus setFreeBytesMB(int mediaSideId, long long freeMB, DBtran* tran);  // own; negative -> 0
    MmStatus resetSoftAndHardErrors(int mediaSideId, DBtran* tran);           // own

    // ---- Counters (transaction required unless said otherwise) ---------------------------------
    // Adds restores or backups; unless the medium's usage thresholds are off, feeds the library
    // history and, when restores + backups + count exceed the type's durability threshold (1 or
    // more), raises alert 2002/2012 and minor event 0x2000005E. A failed read before the test
    // does not fail the update.
    MmStatus updateRestores(int mediaSideId, int count, DBtran* tran);
    MmStatus updateBackups(int mediaSideId, int count, DBtran* tran);
    // Adds soft or hard errors; past the type's threshold: alert and event (when the medium can be
    // read), the medium Bad (reason 6) and the side's failure reason, before the count.
    MmStatus updateSoftErrors(int mediaSideId, int count, DBtran* tran);
    MmStatus updateHardErrors(int mediaSideId, int count, DBtran* tran);
    // Passes the change on to the medium first (MMMediaDB operation of the same name). updateReuses
    // needs no transaction.
    MmStatus updateReuses(int mediaSideId, int count, DBtran* tran);
    MmStatus updateLastRestoreTime(int mediaSideId, long time, DBtran* tran);
    MmStatus updateLastBackupTime(int mediaSideId, long time, DBtran* tran);

    // ---- Space (MB) -----------------------------------------------------------------------------
    // The new values are computed in the statement from the stored ones, so concurrent updates
    // all count: logical = max(0, max(0, logical) + delta); physical likewise; free = max(0,
    // free - physical delta). updateLogicalBytesMB reads the side before it requires the
    // transaction. flags bit 1 leaves the free space alone.
    MmStatus updateLogicalBytesMB(int mediaSideId, int deltaMB, DBtran* tran);
    MmStatus updatePhysicalBytesMB(int mediaSideId, int deltaMB, DBtran* tran);
    MmStatus updateLogicalPhysicalBytesMB(int mediaSideId, int logicalDeltaMB, int physicalDeltaMB, DBtran* tran,
                                          int flags);
    // Own transaction: free = total, logical and physical 0.
    MmStatus resetSpace(int mediaSideId, DBtran* tran);

    // ---- Creating and deleting ------------------------------------------------------------------
    // Transaction required. Adds the side and, unless the format has none (10001), its first
    // volume in the format.
    MmStatus createSide(MMMediaSide_t& side, int recordingFormatId, const char* externalGUID, int& mediaSideId,
                        DBtran* tran);
    // Transaction required. Deletes every volume of every side of the medium, then the sides. A
    // medium without sides answers 0.
    MmStatus deleteSides(int mediaId, DBtran* tran);

private:
    MmStatus updateUsage(int mediaSideId, int count, bool restores, DBtran* tran);
    MmStatus updateErrors(int mediaSideId, int count, bool hard, DBtran* tran);
    MmStatus passToMedium(int mediaSideId, DBtran* tran, const char* set,
                          MmStatus (*toMedium)(MMMediaDB&, int mediaId, DBtran* tran, long value), long value);
    MmStatus listBy(char* where, MMMediaSide_t*& list, int& count, DBtran* tran);
    // One update keyed by the side ("MediaSideId = n").
    MmStatus updateSide(int mediaSideId, const char* set, DBtran* tran);
    // updateSide in the caller's transaction, or in one of its own when there is none.
    MmStatus updateSideOwn(int mediaSideId, const char* set, DBtran* tran);
};
