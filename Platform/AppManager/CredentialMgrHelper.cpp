/*
 * Reads a credential through its association and deletes associations, through DBtable bindings
 * that join the caller's transaction when one is given. The row model is described to the binding,
 * so a read fills a CredentialRow. The row's password buffer is zeroed through a volatile pointer
 * when the row is destroyed, and wipe() does the same for a caller's string. Without a
 * transaction, each call sets isolation type 4 on its own binding.
 */
#include "Platform/AppManager/CredentialMgrHelper.h"

#include <cstddef>
#include <cstring>

#include "Platform/DB/DBtable.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/TableDesc.h"
#include "Platform/Sync/FXCriticalSection.h"

namespace {

using mmdb::db::ColumnDesc;
using mmdb::db::ColumnType;

// The columns of the credential store this layer reads, at the widths the store declares.
struct CredentialRow {
    int credentialId = 0;
    char credentialName[1021] = {};
    int recordType = 0;
    char userName[1021] = {};
    char password[801] = {};

    // The row lives on the stack, so the destructor clears the password before that memory is
    // reused; only the password buffer is wiped.
    ~CredentialRow() { wipe(); }
    void wipe() {
        // Writing through a volatile pointer keeps the compiler from dropping the stores as dead
        // writes to memory about to go away.
        volatile char* p = password;
        for (std::size_t i = 0; i < sizeof password; ++i) p[i] = 0;
    }
};

constexpr ColumnDesc kCredentialColumns[] = {
    {"credentialId", ColumnType::Int, 0, offsetof(CredentialRow, credentialId)},
    {"credentialName", ColumnType::UnicodeText, 1021, offsetof(CredentialRow, credentialName)},
    {"recordType", ColumnType::Int, 0, offsetof(CredentialRow, recordType)},
    {"userName", ColumnType::UnicodeText, 1021, offsetof(CredentialRow, userName)},
    {"password", ColumnType::Text, 801, offsetof(CredentialRow, password)},
};
constexpr mmdb::db::TableDesc kCredentialTable{
    "APP_Credentials", 0, mmdb::db::ObjectKind::Table, kCredentialColumns, {}, nullptr, sizeof(CredentialRow)};

// A binding of the store on the caller's transaction, joined as the row model's bindings are.
class StoreBinding : public DBtable {
public:
    StoreBinding(const char* table, DBtran* tran) : DBtable(table, 0, tran) {
        // With no transaction the binding stands alone and is not registered anywhere.
        if (tran == nullptr) return;
        // The binding is added to the transaction's objects only while DBCriticalSection is held.
        DBCriticalSection.Lock();
        tran->addObject(this);
        DBCriticalSection.Unlock();
    }
    void bindRow(CredentialRow& row, const char* columnList) {
        m_columnList = columnList;
        describe(kCredentialTable, &row);
        setExtIndicatorArray(m_indicators);
    }

private:
    long long m_indicators[std::size(kCredentialColumns)] = {};
};

}  // namespace

int CredentialMgrHelper::getCredentialsFromAssocIdForEntity(int assocId, int, int& credentialId,
                                                            std::string& userName, std::string& password,
                                                            std::string& credentialName, int& recordType, void* tran) {
    CredentialRow row;
    StoreBinding store("APP_Credentials", static_cast<DBtran*>(tran));
    store.bindRow(row, "credentialId, credentialName, recordType, userName, password");
    if (tran == nullptr) store.setIsolationType(4);
    // The subquery picks the credential through the association id, so a missing association and a
    // dangling credentialId both read no row and give kNoData.
    store.setWhere("credentialId = (SELECT credentialId FROM APP_CredentialAssoc WHERE id = %d)", assocId);
    const int code = getOneRow(store, false, -1, 0);
    if (code != mmdb::db::kOk) {
        // The error text names only what failed and the table layer's message, never a column
        // value, so no password reaches it.
        setErrorString(code == mmdb::db::kNoData ? "no credential for the association"
                                                 : std::string("the credential store could not be read: ") +
                                                       store.getErrorStr(code));
        return code;
    }
    credentialId = row.credentialId;
    credentialName = row.credentialName;
    recordType = row.recordType;
    userName = row.userName;
    // Every output is assigned only after kOk, so a failed read leaves the caller's strings as
    // they were.
    password = row.password;
    return 0;
}

int CredentialMgrHelper::deleteAssocIdForEntity(int assocId, int entityId, int entityType, void* tran) {
    StoreBinding associations("APP_CredentialAssoc", static_cast<DBtran*>(tran));
    if (tran == nullptr) associations.setIsolationType(4);
    // Matching on entity id and type as well as the association id means an association owned by
    // another entity is never deleted; no matching row gives kNoData.
    associations.setWhere("id = %d AND entityId = %d AND entityType = %d", assocId, entityId, entityType);
    const int code = associations.rowDelete();
    if (code == mmdb::db::kNoData) setErrorString("no such credential association of the entity");
    else if (code != mmdb::db::kOk) setErrorString(associations.getErrorStr(code));
    return code;
}

void CredentialMgrHelper::wipe(std::string& text) {
    // The characters are zeroed in place through a volatile pointer before clear() empties the
    // string.
    volatile char* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}
