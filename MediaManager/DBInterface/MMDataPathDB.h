#pragma once

// Data paths: the rows of MMDataPath, each the way one storage-policy copy writes through a drive
// pool and spare pool, with the block size it flushes.
//
//   MMDataPathDB paths(log);
//   int blockKB = 0;
//   paths.getFluBlockSizeByMGNSGId(mediaGroupId, spareGroupId, blockKB, nullptr);

#include "Db/Tbl/MMDataPath.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMDataPathDB : public MMBaseDB {
public:
    explicit MMDataPathDB(MMDebug& logger);
    ~MMDataPathDB() override;

    // 261 when none; the row untouched.
    MmStatus getInfoByDataPathId(int dataPathId, MMDataPath_t& row, DBtran* tran);
    // The flush block size of the path of the copy that writes to the media group, with the spare
    // pool; 0 when there is none (261 then stays in the error state). Always answers 0.
    MmStatus getFluBlockSizeByMGNSGId(int mediaGroupId, int spareGroupId, int& flushBlockSizeKB, DBtran* tran);

    // The first row matching the WHERE text (trusted SQL); 261 when none.
    MmStatus getRowForQuery(char* where, MMDataPath_t& row, DBtran* tran);
};
