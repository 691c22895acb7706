#pragma once

// Media groups: the targets that storage-policy copies write to (table MMMediaGroup), each bound
// to one drive pool, one spare pool, a media type, a recording format and a data path.
//
//   MMMediaGroupDB groups(log);
//   MMMediaGroup_t group;
//   if (groups.getInfo(groupId, group, tran) == 0) use(group.DrivePoolId);
//
// One object serves one caller at a time; it keeps nothing but the error state of the last
// failure.

#include "Db/Tbl/MMMediaGroup.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMMediaGroupDB : public MMBaseDB {
public:
    explicit MMMediaGroupDB(MMDebug& logger);
    ~MMMediaGroupDB() override;

    // The group with this id: 0 with the row; -1 with 261 (database code 100 when none) and the
    // row untouched.
    MmStatus getInfo(int mediaGroupId, MMMediaGroup_t& row, DBtran* tran);
    // The group a volume belongs to; 261 when the volume has none.
    MmStatus getInfoByVolId(int volumeId, MMMediaGroup_t& row, DBtran* tran);

    // The first row matching the WHERE text (trusted SQL); 261 when none matches or the read
    // fails. Without a transaction the read runs at isolation type 4.
    MmStatus getRowForQuery(char* where, MMMediaGroup_t& row, DBtran* tran);
};
