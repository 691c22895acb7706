#pragma once

// Spare pools: the groups of spare media of a library (table MMSpareGroup).
//
//   MMSpareGroupDB pools(log);
//   MMSpareGroup_t pool;
//   if (pools.getInfo(id, pool, tran) == 0) show(pool.SpareGroupName);
//
// One object serves one caller at a time; it keeps nothing but the error state of the last
// failure.

#include "Db/Tbl/MMSpareGroup.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMSpareGroupDB : public MMBaseDB {
public:
    explicit MMSpareGroupDB(MMDebug& logger);
    ~MMSpareGroupDB() override;

    // The row with this id: 0 with the row; -1 with 261 (database code 100 when none) and the
    // row untouched. Without a transaction the read runs at isolation type 4.
    MmStatus getInfo(int spareGroupId, MMSpareGroup_t& row, DBtran* tran);

    // The first row matching the WHERE text, on a binding of the caller's transaction; 261 when
    // none matches or the read fails.
    MmStatus getRowForQuery(char* where, MMSpareGroup_t& row, DBtran* tran);
    // Rows of the WHERE text in SpareGroupId order (null and 0 when none).
    MmStatus GetListForQuery(char* where, char* orderBy, MMSpareGroup_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMSpareGroup_t*& list, const char* file, int line);

    // The library's Default pool (type 2) and Deprecated pool (type 8); 261 when it has none.
    MmStatus getDefaultSpareGrp(int libraryId, MMSpareGroup_t& row, DBtran* tran);
    MmStatus getDeprecatedGrp(int libraryId, MMSpareGroup_t& row, DBtran* tran);
    // The library's pools of the type and media type. When none is found for type 1 or 2, the
    // pools of either type 1 or 2 with that media type.
    MmStatus getGrpListByMediaType(int libraryId, int mediaTypeId, int spareGroupType, MMSpareGroup_t*& list,
                                   int& count, DBtran* tran);
    // Whether the pool's SpareGroupType shares a bit with mask; result untouched on failure.
    MmStatus isSpareGrpOfType(int spareGroupId, int mask, bool& result, DBtran* tran);
};
