// MMHostDB: the generic operations, the look-ups, and the roles, attribute words and other single
// columns of a data mover.
#include "MediaManager/DBInterface/MMHostDB.h"

#include <string>

#include "Db/Proc/MMUpdateRevevEzuzeRoles.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/MMDebug.h"

namespace {

// Every single-host look-up and update keys on ClientId through this format.
constexpr const char* kWhereClient = "ClientId = %d";

}  // namespace

MMHostDB::MMHostDB(MMDebug& logger) { initBase(logger, "MMHostDB"); }

MMHostDB::~MMHostDB() = default;

// ---- Generic row operations ---------------------------------------------------------------------

MmStatus MMHostDB::getRowForQuery(char* where, MMHost_t& row, DBtran* tran) {
    // No rc pointer is passed, so a caller cannot tell "no row" apart from a failed read;
    // isVirtualMA calls the template directly so that it can.
    return rowForQuery<MMHost>(where, row, tran);
}

MmStatus MMHostDB::GetListForQuery(char* where, char* order, MMHost_t*& list, int& count, DBtran* tran,
                                   const char* file, int line) {
    return listForQuery<MMHost>(where, order, list, count, tran, file, line);
}

void MMHostDB::DeleteList(MMHost_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

MmStatus MMHostDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMHost>(where, set, tran);
}

// ---- Look-ups -------------------------------------------------------------------------------------

MmStatus MMHostDB::hostByWhere(const char* format, int value, MMHost_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, format, value);
    return getRowForQuery(where, row, tran);
}

MmStatus MMHostDB::getInfo(int clientId, MMHost_t& row, DBtran* tran) {
    return hostByWhere(kWhereClient, clientId, row, tran);
}

// Runs the same query as getInfo.
MmStatus MMHostDB::getInfoByClientId(int clientId, MMHost_t& row, DBtran* tran) {
    return hostByWhere(kWhereClient, clientId, row, tran);
}

MmStatus MMHostDB::getInfoByDrvPoolId(int drivePoolId, MMHost_t& row, DBtran* tran) {
    // The '=' against a subquery expects one row: the host that owns the given drive pool.
    return hostByWhere("ClientId = (select DP.ClientId from MMDrivePool as DP where DP.DrivePoolId = %d)",
                       drivePoolId, row, tran);
}

MmStatus MMHostDB::getInfoByDcpId(int driveControllerId, MMHost_t& row, DBtran* tran) {
    return hostByWhere(
        "ClientId = (select DC.ClientId from MMDriveController as DC where DC.DriveControllerId = %d)",
        driveControllerId, row, tran);
}

MmStatus MMHostDB::getInfoByMedGrpId(int mediaGroupId, MMHost_t& row, DBtran* tran) {
    // Joins the media group to its drive pool, then takes the host that owns that pool.
    return hostByWhere("ClientId = (select DP.ClientId from MMDrivePool as DP, MMMediaGroup as MG where "
                       "DP.DrivePoolId = MG.DrivePoolId AND MG.MediaGroupId = %d)",
                       mediaGroupId, row, tran);
}

MmStatus MMHostDB::getInfoByLmsId(int libraryControllerId, MMHost_t& row, DBtran* tran) {
    return hostByWhere(
        "ClientId = (select LC.ClientId from MMLibraryController as LC where LC.LibraryControllerId = %d)",
        libraryControllerId, row, tran);
}

MmStatus MMHostDB::getInfoForActiveHost(int libraryId, MMHost_t& row, DBtran* tran) {
    // 'in' lets several active controllers of the library name hosts; getRowForQuery then keeps
    // only the first matching row.
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "ClientId in (select ClientId from MMLibraryController as LC where "
                      "LC.LibraryControllerActive = %d AND LC.LibraryId = %d)",
                      1, libraryId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMHostDB::getActivePhysicalMAForVirtualMA(int virtualClientId, MMHost_t& row, DBtran* tran) {
    // Takes the host named by the attrVal of the virtual client's 'Active Physical Node' property;
    // top 1 keeps a single property row even when several match.
    return hostByWhere("ClientId = (SELECT top 1 CP.attrVal FROM APP_ClientProp AS CP WHERE CP.componentNameId = "
                       "%d AND CP.attrName='Active Physical Node' AND CP.modified = 0)",
                       virtualClientId, row, tran);
}

MmStatus MMHostDB::getInfoByClientName(const char* clientName, MMHost_t& row, DBtran* tran) {
    // The name is first resolved to an APP_Client id through MMMiscDB. On failure,
    // getErrCodeAndString copies that object's error code and text into this one.
    MMMiscDB misc(*getLogger());
    APP_Client_t client;
    if (misc.getClientInfo(clientName, client, tran, true) != 0) {
        // A null client name is logged as empty.
        getLogger()->DebugMM(0, 0, "BASE    ", -1, 0, "getInfoByClientName() failed for [%s].",
                             clientName ? clientName : "");
        getErrCodeAndString(misc);
        return -1;
    }
    return hostByWhere(kWhereClient, client.id, row, tran);
}

MmStatus MMHostDB::getList(MMHost_t*& list, int& count, DBtran* tran) {
    // Hosts with ClientId 0 and 1 are left out of the list, and the rest are ordered by id.
    char where[] = "ClientId > 1";
    char order[] = "ClientId";
    return GetListForQuery(where, order, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMHostDB::getListByClientId(int clientId, MMHost_t*& list, int& count, DBtran* tran) {
    char where[4096];
    char order[] = "ClientId";
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "ClientId", clientId);
    return GetListForQuery(where, order, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMHostDB::getListByLibraryId(int libraryId, MMHost_t*& list, int& count, DBtran* tran) {
    char where[4096];
    char order[] = "ClientId";
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "ClientId in (select LC.ClientId from MMLibraryController as LC where LC.LibraryId = %d)",
                      libraryId);
    return GetListForQuery(where, order, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMHostDB::getMAsConfiguredAsDeviceControllers(MMHost_t*& list, int& count, DBtran* tran) {
    // DISTINCT gives each client once however many device controllers name it, and rows with
    // controller id 0 or below are skipped.
    char where[] = "ClientId IN (SELECT DISTINCT ClientId FROM MMDeviceController WHERE DeviceControllerId > 0)";
    char order[] = "ClientId";
    return GetListForQuery(where, order, list, count, tran, __FILE__, __LINE__);
}

// ---- Single columns -------------------------------------------------------------------------------

MmStatus MMHostDB::updateHost(int clientId, const char* set, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereClient, clientId);
    return executeUpdateQuery(where, const_cast<char*>(set), tran);
}

MmStatus MMHostDB::changeHostType(int clientId, int typeBits, DBtran* tran) {
    char set[4096];
    // OR only adds bits, so a type bit is never cleared here. For example, MmHostType 4 with
    // typeBits 2 becomes 6.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "MmHostType = MmHostType | %d", typeBits);
    return updateHost(clientId, set, tran);
}

MmStatus MMHostDB::setRevevEzuzeAttribute(int clientId, int attribute, DBtran* tran) {
    char set[4096];
    // Replaces the whole attribute word, unlike updateVostelMADriveReplaceFlag, which changes one
    // bit.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "Attribute", attribute);
    return updateHost(clientId, set, tran);
}

MmStatus MMHostDB::updateVostelMADriveReplaceFlag(int clientId, bool set, DBtran* tran) {
    char text[4096];
    // Sets or clears only the drive-replace bit and leaves the other attribute bits as they were.
    MMCallMMDBsprintf(__FILE__, __LINE__, text, sizeof text - 1,
                      set ? "Attribute = (Attribute | %d)" : "Attribute = (Attribute & (~%d))",
                      mmdb::hostattr::kDriveReplace);
    return updateHost(clientId, text, tran);
}

MmStatus MMHostDB::setRevevEzuzeScanTimeInterval(int clientId, int seconds, DBtran* tran) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "ScanIntervalInSec", seconds);
    return updateHost(clientId, set, tran);
}

MmStatus MMHostDB::setMaxReservations(int clientId, int maxReservations, DBtran* tran) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "MaxReservations = %d", maxReservations);
    return updateHost(clientId, set, tran);
}

MmStatus MMHostDB::setMaxReservationsByClientId(int clientId, int maxReservations, DBtran* tran) {
    // Same as setMaxReservations.
    return setMaxReservations(clientId, maxReservations, tran);
}

// The three texts together may reach 4,096 characters before quoting: the SET text is sized to
// them, never cut.
MmStatus MMHostDB::setIndexCacheInfo(int clientId, const MMHost_t& row, DBtran* tran) {
    std::string set = MMDBsprintfSized(
        "IndexCacheUser = '%s', IndexCachePassword = '%s',IndexCachePathName = '%s', IsIndexShared = %d",
        row.IndexCacheUser, row.IndexCachePassword, row.IndexCachePathName, row.IsIndexShared);
    return updateHost(clientId, set.c_str(), tran);
}

MmStatus MMHostDB::setIndexCacheInfoWithOutShare(int clientId, const MMHost_t& row, DBtran* tran) {
    // Writes the same three texts as setIndexCacheInfo but leaves IsIndexShared at its stored
    // value.
    std::string set = MMDBsprintfSized("IndexCacheUser = '%s', IndexCachePassword = '%s',IndexCachePathName = '%s'",
                                    row.IndexCacheUser, row.IndexCachePassword, row.IndexCachePathName);
    return updateHost(clientId, set.c_str(), tran);
}

MmStatus MMHostDB::addRoles(int clientId, int roles, DBtran* tran) {
    char set[4096];
    // OR adds the given roles, and roles already held stay. For example, mask 5 with roles 2 gives
    // 7.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "RolesBitMask = (RolesBitMask | %d)", roles);
    return updateHost(clientId, set, tran);
}

MmStatus MMHostDB::removeRoles(int clientId, int roles, DBtran* tran) {
    char set[4096];
    // AND with the complement clears only the given roles. For example, mask 7 with roles 2
    // removed gives 5.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "RolesBitMask = (RolesBitMask & (~%d))", roles);
    return updateHost(clientId, set, tran);
}

// ---- Roles, description, virtual data movers ------------------------------------------------------

MmStatus MMHostDB::getEnabledRoles(int clientId, int& roles, DBtran* tran) {
    // The binding joins the caller's transaction. roles is zeroed first, so the missing-row path
    // and the failure path both leave 0.
    MMHost binding(tran);
    binding.setWhere(kWhereClient, clientId);
    roles = 0;
    const int rc = getOneRow(binding, false, -1, 0);
    // A host with no row is logged as a soft error and answers 0 with roles 0, so callers see it
    // as having no roles enabled.
    if (rc == mmdb::db::kNoData) {
        getLogger()->Error("getEnabledRoles", "No row for hostId = [%d] in MMHost table, soft-error", clientId);
        return 0;
    }
    // Any other database code returns -1 with roles still 0.
    if (rc != 0) return -1;
    roles = binding.getDataPtr()->RolesBitMask;
    return 0;
}

MmStatus MMHostDB::updateRoles(int clientId, DBtran* tran) {
    // Runs the procedure for this host in the caller's transaction. Only getOneRow's code is
    // checked, not a retVal from the procedure, and no data counts as success.
    MMUpdateRevevEzuzeRoles call(tran);
    call.setValues(clientId);
    const int rc = getOneRow(call, false, -1, 0);
    if (rc == 0 || rc == mmdb::db::kNoData) return 0;
    getLogger()->Error("updateRoles", "Failed to update roles for hostId = [%d].", clientId);
    return -1;
}

MmStatus MMHostDB::setDescription(int clientId, const char* description, DBtran* tran) {
    // Uses the description path shared through MMBaseDB, given the table name.
    return setDescriptionByProcedure("MMHost", clientId, description, tran);
}

MmStatus MMHostDB::isVirtualMA(int clientId, bool& isVirtual, DBtran* tran) {
    char where[4096];
    // The subquery yields the client's own id only when its 'Virtual Client' property has attrVal
    // '1', so a row matches exactly for virtual hosts.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "ClientId = (SELECT top 1 CP.componentNameId FROM APP_ClientProp AS CP WHERE "
                      "CP.componentNameId = %d AND CP.attrName='Virtual Client' AND CP.modified = 0 AND "
                      "CP.attrVal = '1')",
                      clientId);
    MMHost_t scratch;
    int rc = 0;
    // The template that takes rc tells "no row" (not virtual) apart from a failed read.
    if (rowForQuery<MMHost>(where, scratch, tran, &rc) == 0) {
        isVirtual = true;
        return 0;
    }
    if (rc == mmdb::db::kNoData) {
        isVirtual = false;
        return 0;
    }
    // On a failed read, isVirtual is left unchanged.
    return -1;
}
