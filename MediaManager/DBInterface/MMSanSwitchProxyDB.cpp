/*
 * Reads, adds, renames, updates and deletes rows of MMSanSwitchProxy by printing WHERE and SET
 * texts and handing them to the generic row templates through the thin wrappers at the end of the
 * file. Every public method passes the caller's DBtran straight down. The naming add is the
 * exception: it wraps its insert and alias update in OwnTransaction so both run on one
 * transaction. A null address is refused with MM_STATUS_NULL_ARGUMENT before any text is built.
 */
#include "MediaManager/DBInterface/MMSanSwitchProxyDB.h"

#include <cstdio>
#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Util/SafeString.h"

MMSanSwitchProxyDB::MMSanSwitchProxyDB(MMDebug& logger) { initBase(logger, "MMSanSwitchProxyDB"); }

MMSanSwitchProxyDB::~MMSanSwitchProxyDB() = default;

MmStatus MMSanSwitchProxyDB::getInfo(int switchId, MMSanSwitchProxy_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SwitchId = %d", switchId);
    int rc = 0;
    // rc receives the database return code of the read but is dropped here, so callers see only
    // the status and the object's error state.
    return GetRowForQuery(where, row, rc, tran);
}

MmStatus MMSanSwitchProxyDB::getInfo(const char* switchIP, MMSanSwitchProxy_t& row, DBtran* tran) {
    if (switchIP == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SwitchIP = '%s'", switchIP);
    int rc = 0;
    return GetRowForQuery(where, row, rc, tran);
}

MmStatus MMSanSwitchProxyDB::getList(MMSanSwitchProxy_t*& list, int& count, DBtran* tran) {
    // No WHERE and no ORDER BY selects every row of the table; the list is released with
    // DeleteList.
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMSanSwitchProxyDB::addMMS2SanSwitchProxy(MMSanSwitchProxy_t& row, DBtran* tran) {
    // insertRow writes the new number into row.SwitchId, which the naming add below reads back
    // right after this call.
    if (checkValues(row) != 0) return -1;
    return insertRow<MMSanSwitchProxy>(row, tran);
}

MmStatus MMSanSwitchProxyDB::addMMS2SanSwitchProxy(MMSanSwitchProxy_t& row, int& switchId, DBtran* tran) {
    // Both the insert and the alias update run on work.get(). work.fail() on either failure and
    // work.commit() at the end keep the two statements in one unit of work.
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    if (addMMS2SanSwitchProxy(row, work.get()) != 0) return work.fail();
    switchId = row.SwitchId;
    // Example: a row inserted with an empty alias that gets SwitchId 7 is renamed SanSwitch_7,
    // first in the table, then in the caller's row.
    if (row.SwitchAlias[0] == '\0') {
        char alias[sizeof row.SwitchAlias];
        // snprintf is bounded by the alias field's size, so a long number is cut short rather than
        // written past the field.
        std::snprintf(alias, sizeof alias, "SanSwitch_%d", switchId);
        char where[4096];
        char set[4096];
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SwitchId = %d", switchId);
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "SwitchAlias = '%s'", alias);
        int rc = 0;
        if (executeUpdateQuery(where, set, rc, work.get()) != 0) return work.fail();
        // The caller's row gets the alias only after the update succeeded; on failure it keeps its
        // empty alias.
        zkstrcpy(row.SwitchAlias, alias, sizeof row.SwitchAlias);
    }
    return work.commit();
}

MmStatus MMSanSwitchProxyDB::removeMMS2SanSwitchProxy(int switchId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SwitchId = %d", switchId);
    return deleteRowForQuery(where, tran);
}

// A null address is refused: a delete must never run without the address it was asked for.
MmStatus MMSanSwitchProxyDB::removeMMS2SanSwitchProxy(const char* switchIP, DBtran* tran) {
    if (switchIP == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SwitchIP = '%s'", switchIP);
    return deleteRowForQuery(where, tran);
}

// Login and password together may pass 3,000 characters: the SET text is sized to them.
MmStatus MMSanSwitchProxyDB::updateSanSwitchProxy(int switchId, const MMSanSwitchProxy_t& row, DBtran* tran) {
    char where[4096];
    // The WHERE stays a fixed buffer because it holds only a number; the SET is built sized to its
    // four texts.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SwitchId = %d", switchId);
    std::string set =
        MMDBsprintfSized("SwitchAlias = '%s', SwitchIP = '%s', SwitchLogin = '%s', SwitchPassword = '%s'",
                      row.SwitchAlias, row.SwitchIP, row.SwitchLogin, row.SwitchPassword);
    int rc = 0;
    // set.data() yields the non-const char* that executeUpdateQuery takes, and the string lives
    // until the call returns.
    return executeUpdateQuery(where, set.data(), rc, tran);
}

MmStatus MMSanSwitchProxyDB::GetRowForQuery(char* where, MMSanSwitchProxy_t& row, int& rc, DBtran* tran) {
    return rowForQuery<MMSanSwitchProxy>(where, row, tran, &rc);
}

MmStatus MMSanSwitchProxyDB::GetListForQuery(char* where, char* orderBy, MMSanSwitchProxy_t*& list, int& count,
                                             DBtran* tran, const char* file, int line) {
    return listForQuery<MMSanSwitchProxy>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMSanSwitchProxyDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMSanSwitchProxy>(where, tran);
}

MmStatus MMSanSwitchProxyDB::executeUpdateQuery(char* where, char* set, int& rc, DBtran* tran) {
    return updateForQuery<MMSanSwitchProxy>(where, set, tran, &rc);
}

MmStatus MMSanSwitchProxyDB::checkValues(const MMSanSwitchProxy_t&) { return 0; }

void MMSanSwitchProxyDB::DeleteList(MMSanSwitchProxy_t*& list, const char*, int) {
    // The file and line given by the caller are dropped, so the release is reported at this file's
    // own position.
    BaseDeleteList(list, __FILE__, __LINE__);
}
