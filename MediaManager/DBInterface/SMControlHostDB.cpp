/*
 * Implements the control-host table on top of the SMRecordDB helpers. One-row reads and lists
 * build a where clause from a format and its arguments and hand it to readWhere or listWhere.
 * getRowForQuery and GetListForQuery fetch through rowForQuery and listForQuery, then pass each
 * fetched record through updateCredential, which overlays the association's user name and
 * password. Writes check field lengths before insertChecked. The three single-column updates share
 * readAndUpdate, which reads the host and then writes the computed value in one transaction.
 * Vendor-name lists consult the static rename map, so an old name also matches rows stored under
 * the new one.
 */
#include "MediaManager/DBInterface/SMControlHostDB.h"

#include "Platform/AppManager/CredentialMgrHelper.h"
#include "Platform/Util/SafeString.h"

namespace {

// Limit for SMHostIP, SMArrayId and SMHostUserName in checkValues; the password gets
// kPasswordLimit, twice as long.
constexpr int kTextLimit = 4096;
constexpr int kPasswordLimit = 8192;
// Serves both as the mask of the two low flag bits and as the threshold in updateHostFlags: values
// up to 3 touch only those bits.
constexpr int kLowFlagBits = 3;
constexpr const char* kControlHostKey = "ControlHostId";
constexpr const char* kWhereHost = "ControlHostId = %d";
// Takes four text arguments in the order old, new, old, new, matching the call in
// getListBySnapEngineVendorNameInternal.
constexpr const char* kWhereVendorOldOrNew =
    "LOWER(SnapShotEngineName) IN (LOWER('%s'),LOWER('%s')) OR LOWER(SnapVendorName) IN (LOWER('%s'),LOWER('%s'))";
constexpr const char* kWhereVendor = "LOWER(SnapShotEngineName) = LOWER('%s') OR LOWER(SnapVendorName) = LOWER('%s')";
constexpr const char* kWhereWithoutUniqueId =
    "(LOWER(SnapShotEngineName) = LOWER('%s') OR LOWER(SnapVendorName) = LOWER('%s')) AND UniqueIdentifier = '' "
    "AND SMHostFlags <> %d";
constexpr const char* kNetApp = "NetApp";
// Hosts whose SMHostFlags equal this value are left out by kWhereWithoutUniqueId.
constexpr int kNetAppFlagsLeftOut = 1;

}  // namespace

// Lookup is one-way, from old name to new name. Searching by a new name such as "Hitachi Vantara"
// is not mapped back, so it finds only rows that already carry that name.
const std::unordered_map<std::string, std::string> SMControlHostDB::m_oldVendorToNewVendor = {
    {"HDS", "Hitachi Vantara"},
    {"EMC VMAX / Symmetrix", "Dell EMC VMAX / Symmetrix"},
    {"EMC VNX / CLARiiON", "Dell EMC VNX / CLARiiON"},
    {"NativeSnap", "Native Snap"},
    {"Dell Equallogic", "Dell EqualLogic"},
    {"HP EVA", "HPE EVA"},
    {"EMC Isilon", "Dell EMC Isilon"},
    {"EMC VNX / Celerra", "Dell EMC VNX / Celerra"},
    {"Dell Compellent", "Dell Storage Center (Deprecated)"},
    {"HP 3PAR", "HPE 3PAR StoreServ"},
    {"Fujitsu ETERNUS DX", "Fujitsu ETERNUS AF / DX"},
    {"Nimble Storage", "HPE Nimble Storage"},
    {"EMC VPLEX", "Dell EMC VPLEX"},
    {"PURE Storage", "Pure Storage FlashArray"},
    {"NativeSnap VM Agent", "Native Snap VM Agent"},
    {"SolidFire", "NetApp SolidFire"},
    {"EMC XtremIO", "Dell EMC XtremIO"},
    {"EMC Unity", "Dell EMC Unity"},
    {"Tegile", "Western Digital IntelliFlash"},
    {"Dell EMC Compellent (DSM)", "Dell EMC Storage Center (DSM)"},
    {"IBM SVC", "IBM FlashSystem"},
    {"Kaminario", "Silk"},
    {"Vostel", "Vostel Scale Storage"},
};

SMControlHostDB::SMControlHostDB(MMDebug& logger) : SMRecordDB(logger, "SMControlHostDB") {}

SMControlHostDB::~SMControlHostDB() = default;

// ---- Frame ----------------------------------------------------------------------------------------

MmStatus SMControlHostDB::getRowForQuery(char* where, SMControlHost_t& row, DBtran* tran) {
    // A failed fetch answers -1 before any credential lookup is made.
    if (rowForQuery<SMControlHost>(where, row, tran) != 0) return -1;
    CredentialMgrHelper helper;
    return updateCredential(row, helper, tran);
}

MmStatus SMControlHostDB::GetListForQuery(char* where, char* orderBy, SMControlHost_t*& list, int& count,
                                          DBtran* tran, const char* source, int line) {
    if (listForQuery<SMControlHost>(where, orderBy, list, count, tran, source, line) != 0) return -1;
    CredentialMgrHelper helper;
    // Stops at the first record whose credential cannot be read. Earlier records are already
    // resolved, later ones keep their stored values, and the caller still frees the list with
    // DeleteList.
    for (int i = 0; i < count; ++i)
        if (updateCredential(list[i], helper, tran) != 0) return -1;  // the list stays the caller's
    return 0;
}

MmStatus SMControlHostDB::updateCredential(SMControlHost_t& row, CredentialMgrHelper& helper, DBtran* tran) {
    // Zero or negative means no association, so the stored user name and password stay as read.
    if (row.CredentialId <= 0) return 0;
    int credentialId = 0;
    int recordType = 0;
    std::string userName;
    std::string password;
    std::string credentialName;
    const int answer = helper.getCredentialsFromAssocIdForEntity(row.CredentialId, 0, credentialId, userName,
                                                                 password, credentialName, recordType, tran);
    if (answer == 0) {
        // Copies are bounded by the record's fixed buffer sizes. Nothing is copied unless the
        // lookup answered 0, so a failure leaves both fields as stored.
        zkstrcpy(row.SMHostUserName, userName.c_str(), sizeof row.SMHostUserName);
        zkstrcpy(row.SMHostPassword, password.c_str(), sizeof row.SMHostPassword);
    }
    // The three strings are wiped on both the success and the failure path, after any copy into
    // the record.
    CredentialMgrHelper::wipe(userName);
    CredentialMgrHelper::wipe(password);
    CredentialMgrHelper::wipe(credentialName);
    return answer == 0 ? 0 : -1;
}

MmStatus SMControlHostDB::checkValues(const SMControlHost_t& row) {
    // Checks stop at the first field over its limit; the password alone is measured against
    // kPasswordLimit.
    if (checkField(row.SMHostIP, kTextLimit) != 0) return -1;
    if (checkField(row.SMArrayId, kTextLimit) != 0) return -1;
    if (checkField(row.SMHostUserName, kTextLimit) != 0) return -1;
    return checkField(row.SMHostPassword, kPasswordLimit);
}

MmStatus SMControlHostDB::addControlHostRow(SMControlHost_t& row, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    return insertChecked(row, tran);
}

MmStatus SMControlHostDB::setIntValueForField(int controlHostId, const char* column, int value, DBtran* tran) {
    // Addresses the row through the ControlHostId column.
    return setColumn(kControlHostKey, controlHostId, column, value, tran);
}

// ---- One-row reads ------------------------------------------------------------------------------------

MmStatus SMControlHostDB::readByText(const char* text, SMControlHost_t& row, DBtran* tran, const char* format) {
    // A null text is refused before any where clause is formatted.
    if (refuseNull(text)) return -1;
    return readWhere(*this, row, tran, format, text);
}

MmStatus SMControlHostDB::getInfo(int controlHostId, SMControlHost_t& row, DBtran* tran) {
    return readWhere(*this, row, tran, kWhereHost, controlHostId);
}

MmStatus SMControlHostDB::getInfoByHostName(const char* hostName, SMControlHost_t& row, DBtran* tran) {
    return readByText(hostName, row, tran, "SMHostName = '%s'");
}

MmStatus SMControlHostDB::getInfoByArrayId(const char* arrayId, SMControlHost_t& row, DBtran* tran) {
    return readByText(arrayId, row, tran, "SMArrayId = '%s'");
}

MmStatus SMControlHostDB::getInfoByClientId(int clientId, SMControlHost_t& row, DBtran* tran) {
    return readWhere(*this, row, tran, "ClientId = %d", clientId);
}

MmStatus SMControlHostDB::getInfoByClientName(const char* clientName, SMControlHost_t& row, DBtran* tran) {
    // Resolves the client's name to its Id through a subquery on APP_Client, then matches
    // ClientId.
    return readByText(clientName, row, tran, "ClientId = (SELECT Id FROM APP_Client WHERE name = '%s')");
}

MmStatus SMControlHostDB::getInfoByArrayIdAndUniqueId(const char* arrayId, const char* uniqueId,
                                                      SMControlHost_t& row, DBtran* tran) {
    // Either argument being null refuses the read.
    if (refuseNull(arrayId) || refuseNull(uniqueId)) return -1;
    return readWhere(*this, row, tran, "SMArrayId = '%s' AND UniqueIdentifier = '%s'", arrayId, uniqueId);
}

// ---- Lists ----------------------------------------------------------------------------------------

MmStatus SMControlHostDB::getList(SMControlHost_t*& list, int& count, DBtran* tran) {
    // Rows with a ControlHostId of 0 or below are not listed.
    return listWhere(*this, list, count, tran, "ControlHostId > 0");
}

MmStatus SMControlHostDB::getListBySnapEngineId(int engineId, SMControlHost_t*& list, int& count, DBtran* tran) {
    return listWhere(*this, list, count, tran, "SnapShotEngineId = %d", engineId);
}

MmStatus SMControlHostDB::getListBySnapEngineVendorName(const char* name, SMControlHost_t*& list, int& count,
                                                        DBtran* tran) {
    return getListBySnapEngineVendorNameInternal(name, list, count, tran);
}

MmStatus SMControlHostDB::getListBySnapEngineVendorNameInternal(const char* name, SMControlHost_t*& list, int& count,
                                                                DBtran* tran) {
    // An empty or null name falls back to the unfiltered getList, not to a query on an empty
    // string.
    if (name == nullptr || name[0] == '\0') return getList(list, count, tran);
    // Example: "HDS" is found, so the query matches 'HDS' or 'Hitachi Vantara' in either the
    // engine or the vendor column. "hds" is not a key and takes the single-name query.
    const auto renamed = m_oldVendorToNewVendor.find(name);
    if (renamed != m_oldVendorToNewVendor.end()) {
        const char* newName = renamed->second.c_str();
        return listWhere(*this, list, count, tran, kWhereVendorOldOrNew, name, newName, name, newName);
    }
    return listWhere(*this, list, count, tran, kWhereVendor, name, name);
}

MmStatus SMControlHostDB::getInfoWithoutUniqueId(SMControlHost_t*& list, int& count, DBtran* tran) {
    // Formats to engine or vendor name 'NetApp' in any case, an empty UniqueIdentifier, and
    // SMHostFlags other than 1.
    return listWhere(*this, list, count, tran, kWhereWithoutUniqueId, kNetApp, kNetApp, kNetAppFlagsLeftOut);
}

// ---- Writes ---------------------------------------------------------------------------------------

MmStatus SMControlHostDB::addControlHost(SMControlHost_t& row, int& controlHostId, DBtran* tran) {
    if (addControlHostRow(row, tran) != 0) return -1;
    // The insert has filled ControlHostId in the record, so the new id is read back from it.
    controlHostId = row.ControlHostId;
    return 0;
}

MmStatus SMControlHostDB::removeControlHost(int controlHostId, DBtran* tran) {
    return deleteWhere(tran, kWhereHost, controlHostId);
}

// runInTransaction supplies the transaction to use, so the read and the write share it. Compute
// receives the current row and returns the value to store. Only a failed write sets
// MM_STATUS_UPDATE_FAILED; a failed read answers with getInfo's status.
template <class Compute>
MmStatus SMControlHostDB::readAndUpdate(int controlHostId, const char* column, DBtran* tran, Compute&& compute) {
    return runInTransaction(tran, [&](DBtran* use) {
        SMControlHost_t current;
        // A missing host stops here, so nothing is written for an unknown id.
        if (getInfo(controlHostId, current, use) != 0) return -1;
        if (setIntValueForField(controlHostId, column, compute(current), use) == 0) return 0;
        setErrorCode(MM_STATUS_UPDATE_FAILED);
        return -1;
    });
}

MmStatus SMControlHostDB::updateHostFlags(int controlHostId, int flags, DBtran* tran) {
    return readAndUpdate(controlHostId, "SMHostFlags", tran, [flags](const SMControlHost_t& current) {
        // Example: flags 8 over stored flags 5 writes 8 | (5 & 3) = 9. Flags 2 is written as 2,
        // replacing the old low bits entirely.
        return flags <= kLowFlagBits ? flags : flags | (current.SMHostFlags & kLowFlagBits);
    });
}

MmStatus SMControlHostDB::updateCredentialAssocId(int controlHostId, int credentialId, DBtran* tran) {
    // The current row is ignored, but the read in readAndUpdate still makes a missing host fail
    // before any write.
    return readAndUpdate(controlHostId, "CredentialId", tran, [credentialId](const SMControlHost_t&) {
        return credentialId;
    });
}

MmStatus SMControlHostDB::updateClientId(int controlHostId, int clientId, DBtran* tran) {
    return readAndUpdate(controlHostId, "ClientId", tran, [clientId](const SMControlHost_t&) { return clientId; });
}

// The caller's source and line are dropped; BaseDeleteList receives this file's own location.
void SMControlHostDB::DeleteList(SMControlHost_t*& list, const char*, int) { BaseDeleteList(list, __FILE__, __LINE__); }
