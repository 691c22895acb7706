#include "MediaManager/DBInterface/MMContainerDB.h"

#include "Db/Proc/MMS2GetContainerDetails.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMContainerDB::MMContainerDB(MMDebug& logger) { initBase(logger, "MMContainerDB"); }

MMContainerDB::~MMContainerDB() = default;

MmStatus MMContainerDB::getRowForQuery(char* where, MMContainer_t& row, DBtran* tran) {
    return rowForQuery<MMContainer>(where, row, tran);
}

MmStatus MMContainerDB::getInfo(int containerId, MMContainer_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ContainerId = %d", containerId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMContainerDB::getContainerRemainingCapacity(int containerId, int& freePlaces, DBtran* tran) {
    if (containerId == 0) {
        freePlaces = 0;
        return 0;
    }
    MMS2GetContainerDetails details(tran);
    if (tran == nullptr) details.setIsolationType(4);
    details.setValues(containerId);
    const int rc = getOneRow(details, false, -1, 0);
    setDBError(rc);
    if (rc != 0) return -1;
    freePlaces = details.getDataPtr()->Capacity - details.getDataPtr()->NumMediaInContainer;
    return 0;
}
