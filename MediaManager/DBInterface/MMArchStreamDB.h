#pragma once

// Streams of storage-policy copies (table archStream): one row per numbered stream of a copy,
// with the media group it writes to. A stream is held while any reservation (MMResource) names
// it for the same copy; the free streams of a copy are its active ones that none holds.
//
//   MMArchStreamDB streams(log);
//   ArchStream_t stream;
//   if (streams.getInfoByMedGrpId(groupId, stream, tran) == 0) use(stream.archGroupCopyId);
//
// Answers 0, or -1 with the status in the error state. Rows come in archGroupCopyId, stream
// order. Reading a free stream reserves nothing. One object serves one caller at a time.

#include "Db/Tbl/ArchStream.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMArchStreamDB : public MMBaseDB {
public:
    explicit MMArchStreamDB(MMDebug& logger);
    ~MMArchStreamDB() override;

    // ---- One stream (261 when none matches or the read fails) ------------------------------------
    MmStatus getInfo(int copyId, int stream, ArchStream_t& row, DBtran* tran);
    // The lowest stream of the copy writing to the media group.
    MmStatus getInfoByCopyAndMedGrp(int copyId, int mediaGroupId, ArchStream_t& row, DBtran* tran);
    // The lowest stream, on the media group, of one copy that writes to it.
    MmStatus getInfoByMedGrpId(int mediaGroupId, ArchStream_t& row, DBtran* tran);
    // The lowest stream of the copy whose media group has the volume as its active volume.
    MmStatus getInfoByCopyAndActiveVol(int copyId, int volumeId, ArchStream_t& row, DBtran* tran);

    // ---- Free streams (null and 0 when none) -------------------------------------------------------
    // The copy's active streams no reservation of the copy names, by stream number / in a random
    // order.
    MmStatus getActiveStreamsNotReserved(int copyId, ArchStream_t*& list, int& count, DBtran* tran);
    MmStatus getActiveStreamsNotReservedRandom(int copyId, ArchStream_t*& list, int& count, DBtran* tran);
    // The named stream when it exists and is not held, active or not.
    MmStatus getActiveStreamsNotReserved(int copyId, int stream, ArchStream_t*& list, int& count, DBtran* tran);

    // ---- The database's active-stream list ----------------------------------------------------------
    // The rows of procedure ArchCopyGetActiveStreamOnDataSize for the two inputs, in its order,
    // duplicates kept; physicalDataSizeInGB and flags stay 0. Null and 0 when none; a failed
    // fetch: -1 with 259. Without a transaction the call runs at isolation type 4.
    MmStatus getActiveStreamList(int first, int second, ArchStream_t*& list, int& count, DBtran* tran);

    // ---- Trusted-SQL entries: WHERE, ORDER BY and SET texts are ready SQL ------------------------
    // returnCode receives the table layer's code.
    MmStatus GetRowForQuery(char* where, ArchStream_t& row, int& returnCode, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, ArchStream_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // No row matched is success (289 on failure).
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    void DeleteList(ArchStream_t*& list, const char* file, int line);

private:
    MmStatus rowWhere(char* where, ArchStream_t& row, DBtran* tran);
};
