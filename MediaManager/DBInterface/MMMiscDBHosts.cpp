// MMMiscDB: power management of data movers, their roles, software version and the scale-out
// status of a mount path.
#include <cctype>
#include <string>

#include "Db/Proc/MMS2GetRevevEzuzeVersion.h"
#include "Db/Proc/MMS2GetScaleOutStatusForHost.h"
#include "Db/Tbl/APP_ComponentProp.h"
#include "Db/Tbl/MMHost.h"
#include "Db/Tbl/MMPowerMgmtHost.h"
#include "MediaManager/DBInterface/MMConfigsDB.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/AppManager/ClientProperties.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/MMDebug.h"

namespace {

constexpr int kHoldReason = 0x1;        // must not be powered off
constexpr int kIndexServerHold = 0x2;   // serves as an index server; holds counted
constexpr int kPrunableDataFull = 0x4;  // prunable data reached its threshold
constexpr int kUseOwnSettings = 0x400;  // the host's own settings govern it, not its group's
// NoPowerOff is cleared only once neither of these two hold bits remains in Flags.
constexpr int kHoldBits = kHoldReason | kIndexServerHold;
// PowerStatus values compared by the two power-state checks below.
constexpr int kPoweringDown = 4;
constexpr int kPoweredOff = 5;
// Any of these bits in the host's hypervisor property word makes the host applicable for power
// management.
constexpr int kHypervisorBits = 0x271;

// Component type, property type and data type matched in the client-group property query of
// canUpdatePowerMgmtForclientOnCGChange.
constexpr int kClientGroupComponent = 8;
constexpr int kPowerMgmtProperty = 3501;
constexpr int kPowerMgmtDataType = 7;

constexpr const char* kModule = "BASE    ";

// One MMPowerMgmtHost row by host, outside any transaction: the table layer's code.
int readPowerRow(int hostId, MMPowerMgmtHost_t& row) {
    // row is written only when the read returns 0.
    MMPowerMgmtHost binding(nullptr);
    binding.setWhere("HostId = %d", hostId);
    const int rc = getOneRow(binding, false, -1, 0);
    if (rc == 0) row = *binding.getDataPtr();
    return rc;
}

// Updates every row of this host with the caller's SET text, outside any transaction.
int updatePowerRow(int hostId, const std::string& set) {
    MMPowerMgmtHost binding(nullptr);
    binding.setWhere("HostId = %d", hostId);
    return binding.rowUpdate(set.c_str());
}

// Rebuilds a comma-separated list of integers from its numbers; false for anything else (an
// empty list, a blank item, a non-digit), so the list can never carry SQL.
bool rebuildIdList(const std::string& text, std::string& out) {
    out.clear();
    std::size_t i = 0;
    bool any = false;
    // The <= bound makes the loop look at the empty item after a trailing comma, and so reject it.
    while (i <= text.size()) {
        std::size_t end = text.find(',', i);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(i, end - i);
        const auto first = item.find_first_not_of(" \t");
        const auto last = item.find_last_not_of(" \t");
        if (first == std::string::npos) return false;
        item = item.substr(first, last - first + 1);
        std::size_t start = item[0] == '-' ? 1 : 0;
        // A lone "-" is rejected here. Capping the digits at 10 keeps stoll within long long, and
        // the check below then rejects values like 9999999999.
        if (start == item.size() || item.size() - start > 10) return false;
        for (std::size_t k = start; k < item.size(); ++k)
            if (!std::isdigit(static_cast<unsigned char>(item[k]))) return false;
        const long long value = std::stoll(item);
        if (value < -2147483648LL || value > 2147483647LL) return false;
        if (any) out += ", ";
        // Writing the parsed value drops leading zeros: "007" becomes "7".
        out += std::to_string(value);
        any = true;
        i = end + 1;
    }
    return any;
}

}  // namespace

// ---- Power management -------------------------------------------------------------------------

MmStatus MMMiscDB::MarkCloudVMNoPowerOff(int hostId, int reason, DBtran*) {
    char set[4096];
    // An index-server hold also raises UseCountForIndexServer by 1; any other reason ORs its bits
    // into Flags. The DBtran argument is ignored, and the update runs outside any transaction.
    if (reason == kIndexServerHold)
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                          "NoPowerOff = %d, Flags = Flags | %d, UseCountForIndexServer = UseCountForIndexServer + 1, "
                          "LastAccessTime = dbo.GetUnixTime(GetUTCDate()) ",
                          1, kIndexServerHold);
    else
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                          "NoPowerOff = %d, Flags = Flags | %d, LastAccessTime = dbo.GetUnixTime(GetUTCDate()) ", 1,
                          reason);
    return updatePowerRow(hostId, set) == 0 ? 0 : -1;
}

// The new flags, count and NoPowerOff are computed inside the one UPDATE from the values it
// changes, so a hold another caller sets between the read and the write is never overwritten
// and the index-server count never goes below 0.
MmStatus MMMiscDB::MarkCloudVMCanPowerOff(int hostId, int reason, DBtran*) {
    // The row is read only so that a missing or unreadable host row returns -1; its values are not
    // used.
    MMPowerMgmtHost_t row;
    if (readPowerRow(hostId, row) != 0) return -1;
    std::string set = "LastAccessTime = dbo.GetUnixTime(GetUTCDate())";
    // SET expressions see the old values. From count 2 and Flags 3, the result is count 1 with
    // Flags unchanged. From count 1 and Flags 3, Flags becomes 1 and NoPowerOff stays. From count
    // 1 and Flags 2, Flags becomes 0 and NoPowerOff becomes 0.
    if (reason == kIndexServerHold) {
        // The bit goes with the last index-server hold; the new flags as one expression.
        const std::string flags = "(CASE WHEN UseCountForIndexServer <= 1 THEN Flags & ~2 ELSE Flags END)";
        set += ", UseCountForIndexServer = CASE WHEN UseCountForIndexServer > 0 THEN UseCountForIndexServer - 1 "
               "ELSE 0 END";
        set += ", Flags = " + flags;
        set += ", NoPowerOff = CASE WHEN (" + flags + " & 3) = 0 THEN 0 ELSE NoPowerOff END";
    } else {
        // For example, reason 1 with Flags 5 gives new Flags 4; since 4 & 3 is 0, NoPowerOff
        // becomes 0.
        const std::string flags = MMDBsprintfSized("(Flags & ~%d)", reason);
        set += ", Flags = " + flags;
        set += MMDBsprintfSized(", NoPowerOff = CASE WHEN (%s & %d) = 0 THEN 0 ELSE NoPowerOff END", flags.c_str(),
                             kHoldBits);
    }
    return updatePowerRow(hostId, set) == 0 ? 0 : -1;
}

bool MMMiscDB::isMAPoweringDownByPowerManagement(int hostId) {
    MMPowerMgmtHost_t row;
    return readPowerRow(hostId, row) == 0 && row.PowerStatus == kPoweringDown;
}

// Reports offline only when all four conditions hold; a failed read of either row gives false.
bool MMMiscDB::isPowerMgmtMAOffline(int hostId) {
    MMPowerMgmtHost_t power;
    if (readPowerRow(hostId, power) != 0) return false;
    MMHost binding(nullptr);
    binding.setWhere("ClientId = %d", hostId);
    if (getOneRow(binding, false, -1, 0) != 0) return false;
    const MMHost_t& host = *binding.getDataPtr();
    return (host.Attribute & mmdb::hostattr::kPowerManaged) != 0 &&
           host.OfflineReason == HOST_OFFLINE_REASON_POWER_MANAGEMENT && host.MmHostSoftState == 0 &&
           power.PowerStatus == kPoweredOff;
}

int MMMiscDB::isPowerManagementFeatureEnabled() {
    MMDebug own;
    MMConfigsDB configs(own);
    int value = 0;
    // A failed config read counts as disabled. Otherwise the raw value is returned, and any
    // non-zero value counts as enabled.
    if (configs.getConfigParamValue(mmdb::configkey::kCloudVmManagementEnabledFlag, value, nullptr) != 0) return 0;
    return value;
}

bool MMMiscDB::isHostApplicableForPowerManagement(int clientId) {
    ClientProperties properties(static_cast<unsigned long>(static_cast<unsigned int>(clientId)));
    int word = 0;
    // The result of the property read is not checked, and word starts at 0.
    properties.getVMAHyperVisorProp(word, nullptr);
    return (word & kHypervisorBits) != 0;
}

// reached is only ever set to true. A miss returns 0 and leaves it as the caller set it.
MmStatus MMMiscDB::isPrunableDataReachedMaxThreshold(int hostId, bool& reached) {
    MMPowerMgmtHost binding(nullptr);
    binding.setWhere("HostId = %d AND (Flags & %d) > 0 ", hostId, kPrunableDataFull);
    const int rc = getOneRow(binding, false, -1, 0);
    if (rc == 0) {
        reached = true;
        return 0;
    }
    return rc == mmdb::db::kNoData ? 0 : -1;
}

// The feature being off, or no listed group having power management enabled, gives 0 with
// canUpdate false. A host row with the own-settings bit does too, and one without it gives true. A
// missing host row falls back to the hypervisor check, and other failures return -1.
MmStatus MMMiscDB::canUpdatePowerMgmtForclientOnCGChange(int clientId, bool& canUpdate, std::string groups) {
    MMDebug& logger = *getLogger();
    canUpdate = false;
    if (isPowerManagementFeatureEnabled() == 0) {
        logger.DebugMM(3, 0, kModule, -1, 0,
                       "Power management feature is disabled. Skipping this power management information update to "
                       "the client[%d].",
                       clientId);
        return 0;
    }

    // The list comes from the caller: only its numbers reach the statement.
    std::string idList;
    APP_ComponentProp property(nullptr);
    property.setIsolationType(4);
    int rc = 0;
    // An invalid list never reaches the database. Its code is sent on to the failure branch below.
    if (!rebuildIdList(groups, idList)) {
        rc = MM_STATUS_INVALID_ARGUMENT;
    } else {
        std::string where = MMDBsprintfSized(
            "componentType = %d and componentId IN (%s) and propertyTypeId = %d and modified = 0 and dataType = %d "
            "and longVal = 1",
            kClientGroupComponent, idList.c_str(), kPowerMgmtProperty, kPowerMgmtDataType);
        property.setWhere(where.c_str());
        rc = getOneRow(property, false, -1, 0);
    }
    if (rc == mmdb::db::kNoData) {
        logger.DebugMM(3, 0, kModule, -1, 0,
                       "No power management enabled client group selected. Skipping this power management "
                       "information update to the client[%d].",
                       clientId);
        return 0;
    }
    if (rc != 0) {
        const std::string reason =
            rc == MM_STATUS_INVALID_ARGUMENT ? "not a list of client-group ids" : property.getErrorStr(rc);
        logger.DebugMM(3, 0, kModule, -1, 0,
                       "Failed to get client group power management information for this client groups[%s]. "
                       "Reason:[%d,%s]",
                       groups.c_str(), rc, reason.c_str());
        return -1;
    }

    MMPowerMgmtHost power(nullptr);
    power.setWhere("HostId = %d", clientId);
    rc = getOneRow(power, false, -1, 0);
    if (rc == 0) {
        // The own-settings bit means the group change must not touch this host.
        if ((power.getDataPtr()->Flags & kUseOwnSettings) == 0) {
            canUpdate = true;
        } else {
            logger.DebugMM(3, 0, kModule, -1, 0,
                           "Use RevevEzuze settings option selected for the power management of this client. "
                           "Skipping this power management information update to the client[%d] on client group "
                           "selection.",
                           clientId);
        }
        return 0;
    }
    if (rc == mmdb::db::kNoData) {
        canUpdate = isHostApplicableForPowerManagement(clientId);
        return 0;
    }
    logger.DebugMM(3, 0, kModule, -1, 0,
                   "Failed to get power management information for this client[%d]. Reason:[%d,%s]", clientId, rc,
                   power.getErrorStr(rc));
    return -1;
}

// ---- Roles, version, scale-out status ---------------------------------------------------------------

MmStatus MMMiscDB::getRevevEzuzeRoles(int clientId, int& roles, DBtran* tran) {
    // The three role operations delegate to MMHostDB, which shares this object's logger.
    MMHostDB hosts(*getLogger());
    return hosts.getEnabledRoles(clientId, roles, tran);
}

MmStatus MMMiscDB::addRevevEzuzeRoles(int clientId, int roles, DBtran* tran) {
    MMHostDB hosts(*getLogger());
    return hosts.addRoles(clientId, roles, tran);
}

MmStatus MMMiscDB::removeRevevEzuzeRoles(int clientId, int roles, DBtran* tran) {
    MMHostDB hosts(*getLogger());
    return hosts.removeRoles(clientId, roles, tran);
}

MmStatus MMMiscDB::getMAVersionInfo(int clientId, int& releaseId, int& spVersion) {
    MMS2GetRevevEzuzeVersion call(nullptr);
    call.setValues(clientId);
    // releaseId and spVersion are written only on success.
    if (getOneRow(call, false, -1, 0) != 0) return -1;
    releaseId = call.getDataPtr()->o_releaseId;
    spVersion = call.getDataPtr()->o_spVersion;
    return 0;
}

MmStatus MMMiscDB::isScaleOutMountPathOnline(int mountPathId, bool& online) {
    // online starts true, so it stays true when dispFactor is 0 or below, and also on failure.
    online = true;
    MMS2GetScaleOutStatusForHost call(nullptr);
    call.setValues(0, mountPathId);
    if (getOneRow(call, false, -1, 0) != 0) return -1;
    const MMS2GetScaleOutStatusForHost_t& status = *call.getDataPtr();
    if (status.o_dispFactor > 0) {
        // Integer division: redFactor 1, TotalDisks 6 and dispFactor 3 tolerate 2 offline disks,
        // so 3 offline disks make the mount path offline.
        const int tolerated = (status.o_redFactor * status.o_TotalDisks) / status.o_dispFactor;
        if (status.o_OfflineDisks > tolerated) online = false;
    }
    return 0;
}
