#pragma once

// Media groups: the targets that storage-policy copies write to (table MMMediaGroup), each bound
// to one drive pool, one spare pool, a media type, a recording format and a data path. A volume
// names its group in MMVolume.MediaGroupId (0: in no group).
//
//   MMMediaGroupDB groups(log);
//   MMMediaGroup_t group;
//   if (groups.getInfo(groupId, group, tran) == 0) use(group.DrivePoolId);
//
// Every operation answers 0, or -1 with the reason in the error state; where a step runs on
// another data-access object, its status and text are taken over. One object serves one caller
// at a time; it keeps nothing but the error state of the last failure.

#include "Db/Tbl/MMMediaGroup.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// Values of the media-group operations.
namespace mmdb::mediagroup {
inline constexpr int kMagneticMediaType = 10001;
// Spare-pool types a group may not take its media from: Unidentified, Deprecated, Foreign, Cleaning.
inline constexpr int kUnusableSparePoolTypes = 4 | 8 | 16 | 32;
inline constexpr int kStatusSparePoolUnusable = 267;
inline constexpr int kStatusNoRecordingFormats = 281;
inline constexpr int kStatusFormatNotSupported = 286;
inline constexpr int kStatusGroupReserved = 298;
}  // namespace mmdb::mediagroup

class MMMediaGroupDB : public MMBaseDB {
public:
    explicit MMMediaGroupDB(MMDebug& logger);
    ~MMMediaGroupDB() override;

    // ---- Checks ----------------------------------------------------------------------------------
    // 0 when the row may be inserted: a name of 1 to 64 characters (111 empty, 112 longer), and
    // MediaGroupId 0 with drive pool, spare pool, media type and format ids 0 or more (103
    // otherwise). DataPathId is not checked.
    MmStatus checkValues(const MMMediaGroup_t& row);

    // ---- Life cycle ------------------------------------------------------------------------------
    // Inserts the row (264 duplicate, 288 other failure); the row and newId receive the new id.
    MmStatus addMediaGroup(MMMediaGroup_t& row, int& newId, DBtran* tran);
    // addMediaGroup; a group of magnetic media (type 10001) then takes every volume of its
    // library's media that is in no group. Own transaction when none is given: nothing is left
    // behind on failure (923 when the group has no drive pool, from the library look-up).
    MmStatus createMediaGroup(MMMediaGroup_t& row, int& newId, DBtran* tran);
    // Refused with 298 while a reservation holds the group; 261 for an unknown id. Each media with
    // a volume in the group: a non-magnetic one leaves its media group (IsInMediaGroup 0) and all
    // its volumes go idle and to group 0; a magnetic one carries volumes of other groups, so only
    // its volumes in this group do. Then the row is deleted. Own transaction when none is given.
    MmStatus deleteMediaGroup(int mediaGroupId, DBtran* tran);
    // Moves the group's volumes to group 0 and deletes the row (no row: 0). No transaction of its
    // own: without one, a failed delete leaves the volumes moved.
    MmStatus removeMediaGroup(int mediaGroupId, DBtran* tran);

    // ---- Look-ups (261 when no row matches or the read fails; the row is then untouched) --------
    MmStatus getInfo(int mediaGroupId, MMMediaGroup_t& row, DBtran* tran);
    // By the column ExternalGUID, which the group table does not carry: the read fails (261) on
    // a database without it. 109 for null.
    MmStatus getInfoByGUID(const char* guid, MMMediaGroup_t& row, DBtran* tran);
    // The group a volume belongs to (the three are one operation); 261 when the volume has none.
    MmStatus getInfoByVolId(int volumeId, MMMediaGroup_t& row, DBtran* tran);
    MmStatus getInfoByActiveVolId(int volumeId, MMMediaGroup_t& row, DBtran* tran);
    MmStatus getInfoByLastVolId(int volumeId, MMMediaGroup_t& row, DBtran* tran);

    // ---- Lists (MediaGroupId order; null and 0 when none match) ---------------------------------
    MmStatus getList(MMMediaGroup_t*& list, int& count, DBtran* tran);
    MmStatus getListByDrvPoolId(int drivePoolId, MMMediaGroup_t*& list, int& count, DBtran* tran);
    // Groups whose drive pool lies in the library.
    MmStatus getListByLibraryId(int libraryId, MMMediaGroup_t*& list, int& count, DBtran* tran);
    // Groups a stream of the storage-policy copy writes to.
    MmStatus getListByCopyId(int copyId, MMMediaGroup_t*& list, int& count, DBtran* tran);

    // ---- Setters (single updates, no transaction of their own) -----------------------------------
    // 103 for an id of 0 or less (nothing read); 267 for a pool of type Unidentified, Deprecated,
    // Foreign or Cleaning (nothing written).
    MmStatus setSpareGroupId(int mediaGroupId, int spareGroupId, DBtran* tran);
    // The spare pool of every group a stream of the copy writes to; no checks.
    MmStatus setScratchPool(int copyId, int spareGroupId, DBtran* tran);

    // ---- Trusted-SQL entries: WHERE, ORDER BY and SET texts are ready SQL ------------------------
    MmStatus getRowForQuery(char* where, MMMediaGroup_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMMediaGroup_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // returnCode receives the table layer's code; no row matched (100) is success.
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    void DeleteList(MMMediaGroup_t*& list, const char* file, int line);
};
