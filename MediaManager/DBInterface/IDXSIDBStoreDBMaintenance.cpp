// IDXSIDBStoreDB: maintenance and resync of stores, verification and prune authorisation.

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Db/Cursor/MMCheckReconPruneAuthCodeCur.h"
#include "Db/Proc/MMDDBSetMaintenanceStatus.h"
#include "Db/Proc/MMDDBSetVerifyProgressStatus.h"
#include "Db/Tbl/MMEntityProp.h"
#include "Db/Tbl/ZTGlobalParam.h"
#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMEntityPropDB.h"
#include "Platform/Config/ZKPlatformInfo.h"
#include "Platform/Events/EvMessageContainer.h"
#include "Platform/Log/MMDebug.h"

namespace {

// Tracks maintenance and resync of stores: reading and setting the maintenance flag and reason,
// marking stores for resync after checking the age of a restored DR backup, and changing store
// flags, the verification-progress flag and prune authorisation. Reason codes map to text and a
// may-move answer through kMaintenanceReasons. MarkStoresForResync first decides an outcome, then
// raises one event for it, and OnToggleDDBActivity calls it only when activity is being enabled.
constexpr int kStoreEntityType = 3;
// Reason codes as stored in the DDBMaintenanceReason property, matching entries 1 and 4 of
// kMaintenanceReasons.
constexpr int kDRRestoreReason = 1;
constexpr int kResyncReason = 4;
constexpr int kStoresMarkedEvent = 0x3E0009C4;
constexpr int kResyncFailedEvent = 0x3E0009C5;
constexpr int kDRBackupTooOldEvent = 0x3E0009C6;
// The default limit of 5 days is 432000 seconds in MarkStoresForResync.
constexpr unsigned kDefaultAllowedDRBackupAgeDays = 5;

// One row of the reason table: a reason code, its text and whether the DDB may be moved while in
// maintenance for that reason.
struct MaintenanceReason {
    int reason;
    const char* text;
    bool canMove;
};

// Codes missing here, such as 2, 5 or 6, are unknown: their text is "Invalid maintenance reason"
// and they do not allow a move.
constexpr MaintenanceReason kMaintenanceReasons[] = {
    {1, "DR restore detected", true},
    {3, "ZkFailover failover detected", true},
    {4, "DDB Resync in progress", true},
    {7, "Last access time recorded in DDB doesn't match with that in Quenwold database", true},
    {8, "DDB Upgrade required or is in progress on one or more partitions", false},
    {9, "Archive file validation is in progress. Invalid archive files will be pruned.", false},
    {10, "Archive file validation is in progress. Invalid archive files will not be pruned.", false},
    {11, "Controlled archive file validation is in progress.", false},
    {12, "DDB Resync in progress after ZKFailover", true},
    {13, "Resync was initiated by system to prune invalid data.", false},
};

// Linear search that returns the first entry with the code, or nullptr.
const MaintenanceReason* findMaintenanceReason(int reason) {
    for (const MaintenanceReason& entry : kMaintenanceReasons)
        if (entry.reason == reason) return &entry;
    return nullptr;
}

// A whole decimal number (an optional sign and digits, blanks around); false for anything else.
bool parseWholeSeconds(const char* text, long long& value) {
    if (text == nullptr) return false;
    // strtoll reports overflow only through errno, so it is cleared first; e.g.
    // "99999999999999999999" sets ERANGE and gives false.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    // end == text means no digits were read, as with "" or "abc"; leading blanks are skipped by
    // strtoll itself.
    if (end == text || errno != 0) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == '\0';
}

}  // namespace

// Always returns 1, whether or not the reason is known.
int IDXSIDBStoreDB::GetMaintenanceReasonDesc(int reason, std::string& text) {
    const MaintenanceReason* entry = findMaintenanceReason(reason);
    text = entry != nullptr ? entry->text : "Invalid maintenance reason";
    return 1;
}

bool IDXSIDBStoreDB::CanMoveDDBInMaintenance(int reason) {
    const MaintenanceReason* entry = findMaintenanceReason(reason);
    return entry != nullptr && entry->canMove;
}

MmStatus IDXSIDBStoreDB::GetMaintenanceStatus(int storeId, bool& inMaintenance, int& reason, std::string& reasonText,
                                              DBtran* tran) {
    constexpr const char* label = "IDXSIDBStoreDB::GetMaintenanceStatus";
    char where[4096];
    // Only the store's row with TarrovinId 2 is read.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d AND TarrovinId = 2", storeId);
    IdxSIDBStore_t store;
    if (getRowForQuery(where, store, tran) != 0) {
        char text[2049];
        getLogger()->Error(label, "Failed to get info on store [%d]. Error [%d] DB Error [%d] Mesg [%s].", storeId,
                           getErrorCode(), getDBError(), getLastError(text, sizeof text));
        return -1;
    }
    // When the store is not in maintenance, reason and reasonText are left as they were.
    if ((store.flags & kSIDBStoreInMaintenance) == 0) {
        inMaintenance = false;
        return 0;
    }
    inMaintenance = true;
    MMEntityPropDB properties(*getLogger());
    MMEntityProp_t property;
    // A failed property lookup is not an error: the store is reported in maintenance with reason 0
    // and the invalid-reason text, and 0 is returned.
    if (properties.getValue(storeId, kStoreEntityType, "DDBMaintenanceReason", property, tran, 2) != 0) {
        char text[2049];
        getLogger()->Error(label,
                           "Returning default maintenance reason for store [%d]. MMEntityPropDB return code [%d] DB "
                           "return code [%d] Mesg [%s].",
                           storeId, properties.getErrorCode(), properties.getDBError(),
                           properties.getLastError(text, sizeof text));
        reason = 0;
        reasonText = "Invalid maintenance reason";
        return 0;
    }
    reason = property.intVal;
    GetMaintenanceReasonDesc(reason, reasonText);
    return 0;
}

MmStatus IDXSIDBStoreDB::IsResyncInProgress(int storeId, bool& inProgress, DBtran* tran) {
    IdxSIDBStore_t store;
    if (getInfo(storeId, store, tran) != 0) {
        char text[2049];
        getLogger()->Error("IDXSIDBStoreDB::IsResyncInProgress",
                           "Failed to get info on store [%d]. Error [%d] DB Error [%d] Mesg [%s].", storeId,
                           getErrorCode(), getDBError(), getLastError(text, sizeof text));
        return -1;
    }
    inProgress = (store.flags & kSIDBStoreResyncRunning) != 0;
    return 0;
}

MmStatus IDXSIDBStoreDB::SetMaintenanceStatus(int storeId, bool maintenance, bool resync, int reason, DBtran* tran,
                                              std::vector<MMDDBSetMaintenanceStatus_t>* selected) {
    constexpr const char* label = "IDXSIDBStoreDB::SetMaintenanceStatus";
    MMDDBSetMaintenanceStatus call(tran);
    // The procedure takes the two booleans as 1 or 0 integers.
    call.setValues(storeId, maintenance ? 1 : 0, reason, resync ? 1 : 0);
    int state = 0;
    int code = 0;
    while ((code = getNextRow(call, &state, -1, 0)) == 0) {
        const MMDDBSetMaintenanceStatus_t& row = *call.getDataPtr();
        // Selected rows are appended; the vector is not cleared first.
        if (row.StoreSelected != 0) {
            if (selected != nullptr) selected->push_back(row);
        } else if (maintenance || resync) {
            getLogger()->Error(label, "Store [%d] not eligible for maintenance update. Reason [%s]. Maint [%s]. Resync [%s].",
                               row.StoreId, row.ReasonString, maintenance ? "true" : "false", resync ? "true" : "false");
        }
    }
    if (code == mmdb::db::kNoData) return 0;
    getLogger()->Error(label, "Failed to set maintenance status for store [%d]. Error code [%d] Mesg [%s].", storeId,
                       code, call.getErrorStr(code));
    setFailure(MM_STATUS_GET_ROWS_FAILED, call, code);
    return -1;
}

MmStatus IDXSIDBStoreDB::MarkStoresForResync(int* storesMarked) {
    constexpr const char* label = "IDXSIDBStoreDB::MarkStoresForResync";
    MMDebug& log = *getLogger();
    // The outcome picks the event and return value below.
    enum class Outcome { Failure, TooOld, Success } outcome = Outcome::Failure;
    std::vector<MMDDBSetMaintenanceStatus_t> selected;
    unsigned allowedDays = kDefaultAllowedDRBackupAgeDays;

    auto decide = [&]() -> Outcome {
        bool restoredStores = false;
        {
            auto stores = std::make_unique<IdxSIDBStore>(nullptr);
            // Looks for any store that is in maintenance, lacks kSIDBStoreNoResyncCheck, and has
            // DR restore as its maintenance reason; one row is enough.
            stores->setWhere(
                "Flags & %d <> 0\t\tand Flags & %d = 0\t\tand SIDBStoreId in (SELECT EntityId FROM MMEntityProp WHERE "
                "EntityType = %d AND PropertyName = 'DDBMaintenanceReason' AND TarrovinId = 2 AND intVal = %d)",
                kSIDBStoreInMaintenance, kSIDBStoreNoResyncCheck, kStoreEntityType, kDRRestoreReason);
            const int code = getOneRow(*stores, false, -1, 0);
            if (code != 0 && code != mmdb::db::kNoData) {
                log.Error(label,
                          "Unable to find if there are stores in maintenance due to timestamp mismatch with QWDB. iRet "
                          "[%d]. Msg [%s].",
                          code, stores->getErrorStr(code));
                return Outcome::Failure;
            }
            restoredStores = code == 0;
        }
        // The DR backup age is checked only when such a restored store exists; otherwise marking
        // proceeds at once.
        if (restoredStores) {
            ZTGlobalParam param(nullptr);
            param.setWhere("name = 'RestoredDRBackupAgeInSecs'");
            const int code = getOneRow(param, false, -1, 0);
            // Any non-zero code fails here, including kNoData when the parameter row is missing.
            if (code != 0) {
                log.Error(label, "Failed to query DR backup age. iRet [%d]. Msg [%s].", code, param.getErrorStr(code));
                return Outcome::Failure;
            }
            // An age that is no whole number must not read as 0 and let the marking run.
            long long age = 0;
            if (!parseWholeSeconds(param.getDataPtr()->value, age)) {
                log.Error(label, "DR backup age [%s] is not a number of seconds.",
                          param.getDataPtr()->value ? param.getDataPtr()->value : "");
                return Outcome::Failure;
            }
            // Shows the age in days as well, e.g. 86400 seconds is 1.0 days.
            log.Error(label, "DR backup age: [%lld seconds]=[%f days].", age,
                      static_cast<double>(static_cast<float>(age) / 60.0f / 60.0f / 24.0f));
            unsigned configured = 0;
            // The setting replaces the 5-day default only when it is found.
            if (ZKPlatformInfo(log).getNumber("Quenwold", "nAllowedDRBackupAgeInDays", &configured)) {
                allowedDays = configured;
                log.Error(label, "Reg key [nAllowedDRBackupAgeInDays] found. Setting allowed DR backup age to [%u days].",
                          allowedDays);
            } else {
                log.Error(label,
                          "Reg key [nAllowedDRBackupAgeInDays] not found. Setting allowed DR backup age to default: [%u "
                          "days].",
                          allowedDays);
            }
            // In 64 bits: the limit of a large setting must not wrap to a small one.
            const long long limit = static_cast<long long>(allowedDays) * 86400LL;
            // With the default 5 days the limit is 432000: an age of 500000 is too old, while an
            // age equal to the limit still lets marking run.
            if (age > limit) {
                log.Error(label, "Cannot mark stores for resync because restored DR backup is older than allowed.");
                return Outcome::TooOld;
            }
        }
        // Called with store id -1, setting both maintenance and resync with kResyncReason; the
        // stores the procedure selects are collected in selected.
        const MmStatus rc = SetMaintenanceStatus(-1, true, true, kResyncReason, nullptr, &selected);
        if (rc != 0) {
            log.Error(label, "Failed to mark stores for maintenance. iRet [%d].", rc);
            return Outcome::Failure;
        }
        for (const MMDDBSetMaintenanceStatus_t& store : selected)
            log.Error(label, "Requested resync on store [%d]:[%s]. Flags [%d].", store.StoreId, store.StoreName,
                      store.Flags);
        if (selected.empty())
            log.Error(label, "There are no stores eligible for resync. [0] stores marked for resync.");
        else
            log.Error(label, "Requested resync on [%lu] stores.", static_cast<unsigned long>(selected.size()));
        return Outcome::Success;
    };
    outcome = decide();

    EvEvent event;
    switch (outcome) {
        case Outcome::Failure:
            // On failure storesMarked is not written.
            event.CriticalEvent(kResyncFailedEvent, 0, 0);
            return -1;
        case Outcome::TooOld:
            // A too-old backup returns 0 but stores -1 in storesMarked, so callers can tell it
            // apart from zero stores marked.
            event << allowedDays;
            event.CriticalEvent(kDRBackupTooOldEvent, 0, 0);
            if (storesMarked != nullptr) *storesMarked = -1;
            return 0;
        case Outcome::Success: {
            EvMessageContainer message;
            message.SetMessageID(kStoresMarkedEvent, true);
            message << static_cast<unsigned long>(selected.size());
            event.InfoEvent(message, 0, 256);
            if (storesMarked != nullptr) *storesMarked = static_cast<int>(selected.size());
            return 0;
        }
    }
    // Reached only if outcome holds none of the three values.
    return -1;
}

MmStatus IDXSIDBStoreDB::OnToggleDDBActivity(SToggleDDBActParams& params) {
    // Disabling activity does nothing and succeeds.
    if (!params.enabled) return 0;
    const MmStatus rc = MarkStoresForResync(params.storesMarked);
    if (rc == 0) return 0;
    getLogger()->Error("IDXSIDBStoreDB::OnToggleDDBActivity", "Unable to mark stores for resync. iRet [%d].", rc);
    return -1;
}

namespace {
// Shared by setStoreFlag and unsetStoreFlag, which differ only in the SET expression; e.g. Flags
// 0x5 with set 0x2 becomes 0x7, and 0x5 with unset 0x4 becomes 0x1.
MmStatus changeStoreFlags(IDXSIDBStoreDB& stores, int storeId, const char* setFormat, int flag, DBtran* tran,
                          const char* label) {
    char where[4096];
    char set[4096];
    stores.MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d", storeId);
    stores.MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, setFormat, flag);
    if (stores.executeUpdateQuery(where, set, tran) == 0) return 0;
    stores.getLogger()->Error(label, "Update SIDBStore[%d] failed due to dbErr[%d]. Error Message [%s]", storeId,
                              stores.getDBError(), stores.getLastErrorText());
    return -1;
}
}  // namespace

MmStatus IDXSIDBStoreDB::setStoreFlag(int storeId, int flag, DBtran* tran) {
    return changeStoreFlags(*this, storeId, "Flags = Flags | %d", flag, tran, "IDXSIDBStoreDB::setStoreFlag");
}

MmStatus IDXSIDBStoreDB::unsetStoreFlag(int storeId, int flag, DBtran* tran) {
    return changeStoreFlags(*this, storeId, "Flags = Flags & ~%d", flag, tran, "IDXSIDBStoreDB::unsetStoreFlag");
}

MmStatus IDXSIDBStoreDB::setDDBVerficationInProgress(int storeId, const bool& inProgress, int& errorCode, DBtran* tran,
                                                     const bool& flag2) {
    MMDDBSetVerifyProgressStatus call(tran);
    // The procedure takes both booleans as 1 or 0 integers.
    call.setValues(storeId, inProgress ? 1 : 0, flag2 ? 1 : 0);
    const int code = getOneRow(call, false, -1, 0);
    if (code != 0) {
        getLogger()->Error("IDXSIDBStoreDB::setDDBVerficationInProgress",
                           "Error while setting the DDB Verification Progress flag for store [%d], Error [%d]:[%s]",
                           storeId, code, call.getErrorStr(code));
        return -1;
    }
    // errorCode is written only when the procedure returned a row; a return of 0 does not mean
    // that errorCode is 0, so callers must check it.
    errorCode = call.getDataPtr()->o_ErrorCode;
    return 0;
}

MmStatus IDXSIDBStoreDB::getPruneAuthStatusForStore(int storeId, int& status) {
    MMCheckReconPruneAuthCodeCur cursor(nullptr);
    cursor.setValues(storeId);
    const int code = getOneRow(cursor, false, -1, 0);
    if (code != 0) {
        getLogger()->Error("IDXSIDBStoreDB::getPruneAuthStatusForStore",
                           ":%s:%d: Failed for MMCheckReconPruneAuthCodeCur error[%d, %s]", "IDXSIDBStoreDB", __LINE__,
                           code, cursor.getErrorStr(code));
        return -1;
    }
    const int valid = cursor.getDataPtr()->isValid;
    // Only isValid values 0 and 1 are copied; any other value leaves status unchanged and the
    // method still returns 0.
    if (valid == 0 || valid == 1) status = valid;
    return 0;
}
