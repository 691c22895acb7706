#include "MediaManager/DBInterface/MMMountPathDB.h"

#include "Db/Proc/MMS2getMountPathNameGUI.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/DBtable.h"
#include "Platform/Events/EvEvent.h"

MMMountPathDB::MMMountPathDB(MMDebug& logger) { initBase(logger, "MMMountPathDB"); }

MMMountPathDB::~MMMountPathDB() = default;

bool MMMountPathDB::getMountPathName(int mountPathId, std::string& name, DBtran* tran) {
    name.clear();
    if (mountPathId == 0) return false;

    MMS2getMountPathNameGUI call(tran);
    if (tran == nullptr) call.setIsolationType(4);
    call.setValues(mountPathId);
    const int returnCode = getOneRow(call, false, -1, 0);
    if (returnCode == 0) {
        name = call.getDataPtr()->o_mountPathName;
        return true;
    }
    // Reported on an event object of its own: a failed name look-up is no failure of this object.
    EvEvent event;
    event.Error("MMMountPathDB::getMountPathName",
                "Error retrieving mount path name for the mount path %d, error [%d] = %s", mountPathId, returnCode,
                call.getErrorStr(returnCode));
    return false;
}

MmStatus MMMountPathDB::getInfoByMediaId(int mediaId, MMMountPath_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaSideId = (SELECT MediaSideId FROM MMMediaSide WHERE MediaId = %d)", mediaId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMMountPathDB::getRowForQuery(char* where, MMMountPath_t& row, DBtran* tran) {
    return rowForQuery<MMMountPath>(where, row, tran);
}
