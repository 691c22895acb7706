// MMMiscDB: the chunk references of volumes and media, the hardware-encryption key of a chunk, and
// the bad chunks dropped from deduplication stores.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Db/Tbl/APP_Tarrovin.h"
#include "Db/Tbl/ArchChunk.h"
#include "Db/Tbl/ArchChunkDDBDrop.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/MMDebug.h"

namespace {

// Chunks with this flag bit set are not counted as references by the two reference checks below.
constexpr int kChunkNotAReference = 0x100;
// A chunk with this bit clear has no hardware-encryption key, and getHwEncKeyFromArchChunk hands
// out an empty key for it.
constexpr int kChunkHwEncrypted = 0x20;
// With the encryption bit set, this bit means the key comes from the volume's media instead of the
// chunk row's hwEncKey column.
constexpr int kChunkKeyIsMediaKey = 0x100000;
// The tarrovin id the chunk search falls back to when the tarrovin number cannot be resolved.
constexpr int kOwnTarrovinForChunks = 2;
// The key column holds at most this many characters.
constexpr std::size_t kHwEncKeyMaxLength = 114;

// Counts the ArchChunk rows that match the WHERE text. referenced is cleared first, so a failed
// count returns -1 with referenced false. It becomes true only for a count above 0, and the table
// layer's returnCode is not examined here.
MmStatus countReferences(MMMiscDB& misc, char* where, bool& referenced, DBtran* tran) {
    ArchChunk binding(tran);
    referenced = false;
    // Only a read made outside a caller's transaction gets isolation type 4; inside one, the
    // binding keeps its own setting.
    if (tran == nullptr) binding.setIsolationType(4);
    int count = 0;
    int returnCode = 0;
    if (misc.baseGetRowsInTable(binding, where, count, returnCode) != 0) return -1;
    referenced = count > 0;
    return 0;
}

}  // namespace

// A chunk counts only when at least one of its two sizes is non-zero and its not-a-reference bit
// is clear. For example, physicalSize 0 with logicalSize 5 counts, while physicalSize 0 with
// logicalSize 0 does not.
MmStatus MMMiscDB::isVolumeReferencedInChunk(int volumeId, bool& referenced, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "volumeId = %d AND not (physicalSize = 0 AND logicalSize = 0) and (flags & %d) = 0", volumeId,
                      kChunkNotAReference);
    return countReferences(*this, where, referenced, tran);
}

// Applies the same rule as the volume check, across every volume whose MMVolume row carries this
// MediaId.
MmStatus MMMiscDB::isMediaReferencedInChunk(int mediaId, bool& referenced, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "volumeId  in (select VolumeId from MMVolume where MediaId = %d) AND not (physicalSize = 0 AND "
                      "logicalSize = 0) and (flags & %d) = 0",
                      mediaId, kChunkNotAReference);
    return countReferences(*this, where, referenced, tran);
}

// The chunk read never joins the caller's transaction; only the media look-up does.
int MMMiscDB::getHwEncKeyFromArchChunk(int volumeId, int fileMarkerNo, int tarrovinNumber, char* key, DBtran* tran) {
    // Returns 1 when no chunk matches and -1 on failure. Otherwise it returns 0 with key filled,
    // and that key may be empty.
    ArchChunk binding(nullptr);
    int tarrovinId = kOwnTarrovinForChunks;
    APP_Tarrovin_t tarrovin;
    // A failed tarrovin look-up is logged but not fatal: the search continues with tarrovin id 2.
    if (getTarrovinInfoByTarrovinNo(tarrovinNumber, tarrovin, nullptr) == 0) {
        tarrovinId = tarrovin.id;
    } else {
        getLogger()->Error("MMMiscDB::getHwEncKeyFromArchChunk", "Failed to get tarrovinId for TarrovinNumber %d",
                           tarrovinNumber);
    }

    char where[4096];
    // Selects a chunk of this file marker, volume and tarrovin whose two sizes are both positive
    // and which has at least one archChunkMapping row. The tab runs are only whitespace to SQL.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "(((fileMarkerNo = %d AND volumeId = %d) AND\t\t\t\t\t\t\t\t\t\t\t (physicalSize >0  AND "
                      "logicalSize >0)) AND\t\t\t\t\t\t\t\t\t\t\t (tarrovinId = %d    AND EXISTS(select "
                      "*\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t   from "
                      "archChunkMapping\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t   where archChunkId = "
                      "archChunk.id)))",
                      fileMarkerNo, volumeId, tarrovinId);
    binding.setWhere(where);
    int state = 0;
    // Only the first row fetched is used.
    const int rc = getNextRow(binding, &state, -1, 0);
    // kNoData is kept apart from failure so that callers can tell "no such chunk" from an error.
    if (rc == mmdb::db::kNoData) return 1;
    if (rc != 0) return -1;

    const ArchChunk_t& chunk = *binding.getDataPtr();
    // Copies at most 114 characters and then terminates, so key needs room for 115 bytes. A
    // 200-character key becomes 114 characters with '\0' at key[114].
    auto give = [key](const char* text) {
        const std::size_t length = std::min(std::strlen(text), kHwEncKeyMaxLength);
        std::memcpy(key, text, length);
        key[length] = '\0';
    };
    if ((chunk.flags & kChunkHwEncrypted) == 0) {
        key[0] = '\0';
        return 0;
    }
    if ((chunk.flags & kChunkKeyIsMediaKey) == 0) {
        give(chunk.hwEncKey);
        return 0;
    }
    // Only this look-up joins the caller's transaction.
    MMMediaDB media(*getLogger());
    std::string mediaKey;
    if (media.getHwEncKey(0, volumeId, mediaKey, tran) != 0) {
        getErrCodeAndString(media);
        getLogger()->Error("MMMiscDB::getHwEncKeyFromArchChunk",
                           ":%s:%d: Failed to get media encryption key for volume [%d]. Err[%d:%s] dbErr[%d].",
                           "MMMiscDB", __LINE__, volumeId, getErrorCode(), getLastErrorText(), media.getDBError());
        return -1;
    }
    // An encrypted chunk handed out without a key would read as one that has none.
    if (mediaKey.empty()) {
        // snprintf cuts the message at 159 characters; the fixed text plus any int fits.
        char text[160];
        std::snprintf(text, sizeof text, "No media encryption key found for volume [%d].", volumeId);
        setError(MM_STATUS_ROW_NOT_FOUND, text);
        getLogger()->Error("MMMiscDB::getHwEncKeyFromArchChunk", "%s", text);
        return -1;
    }
    give(mediaKey.c_str());
    return 0;
}

// ---- Bad chunks dropped from deduplication stores -------------------------------------------------

MmStatus MMMiscDB::getBadChunkInfo(long long archChunkId, int chunkTarrovinId, int SIDBStoreId,
                                   ArchChunkDDBDrop_t& row, DBtran* tran) {
    // The row is reset before the query, so a miss never leaves fields from an earlier use in the
    // caller's row.
    ArchChunkDDBDrop drops(tran);
    row = ArchChunkDDBDrop_t{};
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "archChunkId = %lld AND chunkTarrovinId = %d AND SIDBStoreId = %d", archChunkId,
                      chunkTarrovinId, SIDBStoreId);
    int returnCode = 0;
    // createBadChunkInfo tells a miss from a failure by reading getDBError after this call.
    return baseGetRowForQuery(row, drops, returnCode, where);
}

// The look-up and the insert are two statements: atomic only inside the caller's transaction.
MmStatus MMMiscDB::createBadChunkInfo(ArchChunkDDBDrop_t& row, DBtran* tran) {
    // insertTime is stamped before the look-up, so the caller's row carries the current time even
    // when a matching row already exists and nothing is inserted.
    row.insertTime = static_cast<int>(std::time(nullptr));
    ArchChunkDDBDrop_t stored;
    // An existing drop for the same chunk, tarrovin and store returns 0 without inserting, so
    // repeated reports are not errors.
    if (getBadChunkInfo(row.archChunkId, row.chunkTarrovinId, row.SIDBStoreId, stored, tran) == 0) return 0;
    if (getDBError() != mmdb::db::kNoData) return -1;
    return insertRow<ArchChunkDDBDrop>(row, tran);
}

// With maxRows above 0 the drops come page by page, oldest first: the next page starts from the
// insertTime and archChunkId of the last row of a page, and begins with that row again.
MmStatus MMMiscDB::getBadChunkInfoListForStore(int SIDBStoreId, int maxRows, int fromTime,
                                               unsigned long long fromChunkId, ArchChunkDDBDrop_t*& list, int& count,
                                               DBtran* tran) {
    static constexpr const char* kLabel = "MMMiscDB::getBadChunkInfoListForStore";
    MMDebug& log = *getLogger();
    ArchChunkDDBDrop drops(tran);
    // With maxRows at 0 or below there is neither a limit nor an ordering, and every matching row
    // comes back in whatever order the database returns.
    if (maxRows > 0) {
        drops.setTop(maxRows);
        drops.setOrderBy("insertTime ASC, archChunkId ASC");
    }
    // The first page (fromChunkId 0) takes every row from fromTime on, whatever its flags. Later
    // pages also skip rows with flag bit 1. For fromTime 500 and fromChunkId 42, they take rows at
    // insertTime 500 with archChunkId 42 or above, plus every row after 500.
    if (fromChunkId == 0)
        drops.setWhere("SIDBStoreId = %d AND insertTime >= %d", SIDBStoreId, fromTime);
    else
        drops.setWhere("SIDBStoreId = %d AND ((insertTime = %d AND archChunkId >=%lld) OR insertTime > %d) AND "
                       "(flags & %d) = 0",
                       SIDBStoreId, fromTime, static_cast<long long>(fromChunkId), fromTime, 1);

    std::vector<ArchChunkDDBDrop_t> rows;
    int state = 0;
    int rc = 0;
    while ((rc = getNextRow(drops, &state, -1, 0)) == 0) {
        const ArchChunkDDBDrop_t& drop = *drops.getDataPtr();
        log.DebugMM(3, 0, "IDXSIDB ", -1, 0, "StoreId[%d] chunkId[%lld] insertTime[%d]", drop.SIDBStoreId,
                    drop.archChunkId, drop.insertTime);
        rows.push_back(drop);
    }
    // On a fetch failure the rows gathered so far are dropped, and list and count keep the
    // caller's values.
    if (rc != mmdb::db::kNoData) {
        setErrorCode(MM_STATUS_FETCH_FAILED);
        log.Error(kLabel, "Failed to get information from archChunkDDBDrop for StoreId[%d] max[%d] time[%d] dbErr[%d, %s]",
                  SIDBStoreId, maxRows, fromTime, rc, drops.getErrorStr(rc));
        return -1;
    }
    // An empty result allocates nothing and leaves list untouched.
    if (rows.empty()) {
        count = 0;
        return 0;
    }
    // The caller frees the filled list with DeleteList.
    if (allocateDBList(list, static_cast<int>(rows.size()), "MMMiscDB", __LINE__) != 0) {
        // A null list never travels with a row count.
        count = 0;
        log.Error(kLabel, "Failed to allocated memory StoreId[%d]max[%d]time[%d]", SIDBStoreId, maxRows, fromTime);
        return -1;
    }
    count = static_cast<int>(rows.size());
    for (int i = 0; i < count; ++i) list[i] = rows[static_cast<std::size_t>(i)];
    log.DebugMM(1, 0, "IDXSIDB ", -1, 0, "DDB[%d] bad recs[%d] max[%d] from[%d] chkId[%lld]", SIDBStoreId, count,
                maxRows, fromTime, static_cast<long long>(fromChunkId));
    return 0;
}

void MMMiscDB::DeleteList(ArchChunkDDBDrop_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
