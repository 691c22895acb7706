#pragma once

// Reservations: one row of table MMResource per resource (drive, volume, media, pool, …) that a
// job holds.
//
//   MMResourceDB reservations(log);
//   MMResource_t* list = nullptr;
//   int count = 0;
//   if (reservations.getListByDriveId(driveId, list, count, tran) == 0) { use(list, count); }
//   reservations.DeleteList(list, __FILE__, __LINE__);
//
// One object serves one caller at a time; it keeps nothing but the error state of the last
// failure.

#include "Db/Tbl/MMResource.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMResourceDB : public MMBaseDB {
public:
    explicit MMResourceDB(MMDebug& logger);
    ~MMResourceDB() override;

    // The reservations of the drive, interrupted ones included, in ReservationId order (null and
    // 0 when none); failures 283, 262, 105, 259 leave no list and count 0.
    MmStatus getListByDriveId(int driveId, MMResource_t*& list, int& count, DBtran* tran);

    // The transaction is not used: the read runs alone at isolation type 4. A null order keeps
    // ReservationId order.
    MmStatus GetListForQuery(char* where, char* orderBy, MMResource_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // The free log names this unit, not the caller.
    void DeleteList(MMResource_t*& list, const char* file, int line);
};
