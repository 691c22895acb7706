// MMHostDB: the procedures that summarise a data mover, list the hosts to resync and fetch a
// scale-out node's hardware description.
#include <vector>

#include "Db/Proc/MMGetHostListForRevevEzuzeAdmin.h"
#include "Db/Proc/MMScaleOutUpdateHwInformationForNode.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/SafeString.h"
#include "Platform/Xml/AppMessages.h"

MmStatus MMHostDB::getRevevEzuzeInfo(const char* revevEzuzeName, int revevEzuzeID, MMGetRevevEzuzeInfo_t& info,
                                     DBtran* tran) {
    constexpr const char* function = "MMHostDB::getRevevEzuzeInfo";
    MMGetRevevEzuzeInfo call(tran);
    // A non-empty name takes precedence; the id is used only when no name is given.
    if (revevEzuzeName != nullptr && revevEzuzeName[0] != '\0') {
        MMMiscDB misc(*getLogger());
        APP_Client_t client;
        if (misc.getClientInfo(revevEzuzeName, client, tran, true) != 0) {
            getErrCodeAndString(misc);
            getLogger()->Error(function, ":%s:%d: Failed to get info for revevEzuzeName [%s]. Due to error [%d:%s]",
                               __FILE__, __LINE__, revevEzuzeName, getErrorCode(), getLastErrorText());
            return -1;
        }
        call.setValues(client.id, "", 1);
    } else if (revevEzuzeID <= 0) {
        return -1;
    } else {
        call.setValues(revevEzuzeID, "", 1);
    }
    // Any non-zero result, including no row at all, is reported as a failed fetch.
    const int rc = getOneRow(call, false, -1, 0);
    if (rc != 0) {
        setErrorCode(MM_STATUS_FETCH_FAILED);
        setErrorFlag(true);
        getLogger()->Error(function,
                           ":%s:%d: Failed to execute stored procedure for revevEzuzeName [%s] revevEzuzeID [%d]: %s",
                           __FILE__, __LINE__, revevEzuzeName ? revevEzuzeName : "", revevEzuzeID,
                           call.getErrorStr(rc));
        return -1;
    }
    // info is assigned only here, after a row was fetched, so every failure leaves it as the
    // caller passed it.
    info = *call.getDataPtr();
    return 0;
}

MmStatus MMHostDB::getListToResync(MMHost_t*& list, int& count, DBtran*, int selector) {
    // The procedure runs with no transaction; the caller's transaction parameter is unnamed and
    // unused.
    MMGetHostListForRevevEzuzeAdmin call(nullptr);
    call.setValues(selector);
    // Rows are buffered first because their number is known only when the fetch ends; the list is
    // then allocated once with the exact count.
    std::vector<MMGetHostListForRevevEzuzeAdmin_t> rows;
    int state = 0;
    for (;;) {
        const int rc = getNextRow(call, &state, -1, 0);
        if (rc == mmdb::db::kNoData) break;
        // A fetch error part way through discards the buffered rows and leaves list unchanged.
        if (rc != 0) {
            count = 0;
            setErrorCode(MM_STATUS_FETCH_FAILED);
            setErrorFlag(true);
            getLogger()->Error("MMHostDB::getListToResync", ":%s:%d: Failed to execute stored procedure.", __FILE__,
                               __LINE__);
            return -1;
        }
        rows.push_back(*call.getDataPtr());
    }
    count = static_cast<int>(rows.size());
    // With no rows the caller's list pointer is not touched.
    if (count == 0) return 0;
    if (allocateDBList(list, count, __FILE__, __LINE__) != 0) {
        count = 0;
        setError(MM_STATUS_RESULT_LIST_NOT_ALLOCATED);
        return -1;
    }
    // Each procedure column is copied onto the same-named MMHost field; fields the procedure does
    // not return keep what allocation gave them.
    for (int i = 0; i < count; ++i) {
        const MMGetHostListForRevevEzuzeAdmin_t& from = rows[static_cast<std::size_t>(i)];
        MMHost_t& to = list[i];
        to.ClientId = from.o_ClientId;
        to.MmHostType = from.o_MmHostType;
        to.MmHostSoftState = from.o_MmHostSoftState;
        to.MmHostEnabled = from.o_MmHostEnabled;
        to.OfflineReason = from.o_OfflineReason;
        to.OfflineTimeStamp = static_cast<long long>(from.o_OfflineTimeStamp);  // sign-extended
        to.PatchLevel = from.o_PatchLevel;
        // Text copies are limited by the size of the destination field, so an over-long procedure
        // value cannot overrun the row.
        zkstrcpy(to.IndexCacheUser, from.o_IndexCacheUser, sizeof to.IndexCacheUser);
        zkstrcpy(to.IndexCachePassword, from.o_IndexCachePassword, sizeof to.IndexCachePassword);
        zkstrcpy(to.IndexCachePathName, from.o_IndexCachePathName, sizeof to.IndexCachePathName);
        to.IsIndexShared = from.o_IsIndexShared;
        to.Attribute = from.o_Attribute;
        to.ScanIntervalInSec = from.o_ScanIntervalInSec;
        to.MaxReservations = from.o_MaxReservations;
        to.RMStatus = from.o_RMStatus;
        to.RMStatusUpdateTime = from.o_RMStatusUpdateTime;
    }
    return 0;
}

MmStatus MMHostDB::getScaleOutHardwareInformation(int hostId, MediaManager::WSPlatformHwInfo& info, DBtran* tran) {
    constexpr const char* function = "getScaleOutHardwareInformation";
    MMScaleOutUpdateHwInformationForNode call(tran);
    call.setValues(2, hostId, "");
    // A failed call is logged; the empty-XML case below returns -1 without a log line.
    if (getOneRow(call, false, -1, 0) != 0) {
        getLogger()->Error(function, "Failed to get hw information from database for hostId = [%d].", hostId);
        return -1;
    }
    const char* xml = call.getDataPtr()->o_outXML;
    if (xml == nullptr || xml[0] == '\0') return -1;
    // The XML is parsed straight into the caller's info, so a parse failure may leave it partly
    // filled.
    if (info.unserialize(xml) != 0) {
        getLogger()->Error(function, "Failed to unserialize hw xml.");
        return -1;
    }
    return 0;
}
