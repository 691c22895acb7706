#pragma once

// Containers: named boxes that hold exported media (table MMContainer; a media names its box in
// MMMedia.ContainerId, 0 for none).
//
//   MMContainerDB containers(log);
//   int room = 0;
//   if (containers.getContainerRemainingCapacity(containerId, room, nullptr) == 0 && room < wanted) refuse();
//
// Answers 0, or -1 with the status in the error state. One object serves one thread at a time.

#include "Db/Tbl/MMContainer.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMContainerDB : public MMBaseDB {
public:
    explicit MMContainerDB(MMDebug& logger);
    ~MMContainerDB() override;

    // One row; at isolation type 4 without a transaction. 261 when none matches.
    MmStatus getRowForQuery(char* where, MMContainer_t& row, DBtran* tran);
    MmStatus getInfo(int containerId, MMContainer_t& row, DBtran* tran);
    // Free places: capacity minus the media in it (negative when over-full), from
    // MMS2GetContainerDetails in the caller's transaction; container 0 has 0. -1 when the
    // procedure gives no row or fails.
    MmStatus getContainerRemainingCapacity(int containerId, int& freePlaces, DBtran* tran);
};
