// The one calling sequence of procedure MMS2SetDescription, shared by every class whose table
// carries a description.
#include "Db/Proc/MMS2SetDescription.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

MmStatus MMBaseDB::setDescriptionByProcedure(const char* tableName, int id, const char* text, DBtran* tran) {
    const char* description = text != nullptr ? text : "";
    MMS2SetDescription call(tran);
    call.setValues(tableName, id, description, description, description, description, description, description);
    // The procedure reports by its answer alone: the error state stays as the caller had it.
    int result = getOneRow(call, false, -1, 0);
    if (result == 0) result = call.getDataPtr()->RetCode;
    return result == 0 ? 0 : -1;
}
