#pragma once

// Named, typed values of any entity: the rows of table MMEntityProp, one per entity type,
// property name, entity and installation domain, the value held in intVal, longlongVal or
// stringVal as propDataType (1, 2, 3) says. Reads a property, writes one as insert-or-update
// (read first; no row: insert; a row: update) and deletes one.
//
//   MMDebug log;
//   MMEntityPropDB props(log);
//   props.setIntValue(storeId, 3, "DDBMaintenanceReason", 1, nullptr, 2);
//   int reason = 0;
//   if (props.getIntValue(storeId, 3, "DDBMaintenanceReason", reason, nullptr, 2) != 0 &&
//       props.getDBError() == 100) { /* no such property */ }
//
// Rows are found by entity id, type and name alone (isTarrovinCheckNeeded answers false for
// every type); the caller's installation domain is written only into rows an operation inserts.
// Property names longer than 1,023 bytes are refused (112) by every operation, so a name is
// found exactly as it was written. No operation opens a transaction of its own, and the
// insert-or-update is not atomic: two callers adding the same property at once may see 264.

#include <string>

#include "Db/Tbl/MMEntityProp.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// Whether reads and updates of properties of this entity type also match the installation
// domain: false for every type.
bool isTarrovinCheckNeeded(int entityType);

class MMEntityPropDB : public MMBaseDB {
public:
    // Value columns (propDataType).
    static constexpr int kIntValue = 1;
    static constexpr int kLongLongValue = 2;
    static constexpr int kStringValue = 3;
    // Longest property name any operation takes, in bytes.
    static constexpr int kMaxPropertyNameLength = 1023;

    explicit MMEntityPropDB(MMDebug& logger);
    ~MMEntityPropDB() override;

    // ---- Reading: 0 with the value, or -1 with the error state filled (261 and database code 100
    // when there is no such property); the output is then left unchanged ------------------------
    MmStatus getValue(int entityId, int entityType, const char* propertyName, MMEntityProp_t& row, DBtran* tran,
                      int tarrovinId = 2);
    MmStatus getIntValue(int entityId, int entityType, const char* propertyName, int& value, DBtran* tran,
                         int tarrovinId = 2);
    MmStatus getLongLongValue(int entityId, int entityType, const char* propertyName, long long& value, DBtran* tran,
                              int tarrovinId = 2);
    // A row without text yields an empty string.
    MmStatus getStringValue(int entityId, int entityType, const char* propertyName, std::string& value, DBtran* tran,
                            int tarrovinId = 2);

    // ---- Writing (insert-or-update) ------------------------------------------------------------
    // The whole record: a new row gets created = modified = now; an existing one gets the
    // record's type, three values and modified = now (created stays). A null text is NULL.
    MmStatus setValue(MMEntityProp_t& row, DBtran* tran);
    // One value: a new row gets the value's type, created = modified = now and the caller's
    // installation domain; an existing row gets only the value and modified (its type stays).
    // Insert: 288; a row that another writer inserted between the read and the insert is
    // updated instead (no 264); update: 289.
    MmStatus setIntValue(int entityId, int entityType, const char* propertyName, int value, DBtran* tran,
                         int tarrovinId = 2);
    MmStatus setLongLongValue(int entityId, int entityType, const char* propertyName, long long value, DBtran* tran,
                              int tarrovinId = 2);
    // The text is stored whole, whatever its length; null writes NULL. 105 when no memory.
    MmStatus setStringValue(int entityId, int entityType, const char* propertyName, char* value, DBtran* tran,
                            int tarrovinId = 2);

    // Deletes the property (of every installation domain); no such property answers 0.
    MmStatus deleteValue(int entityId, int entityType, const char* propertyName, DBtran* tran);

    // Every row, in the order EntityType, propertyName, EntityId, TarrovinId.
    MmStatus getEntityPropList(MMEntityProp_t*& list, int& count, DBtran* tran);

    // ---- Wrappers of the generic row operations on MMEntityProp --------------------------------
    MmStatus GetListForQuery(char* where, char* orderBy, MMEntityProp_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMEntityProp_t*& list, const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    // Deleting no row answers 0.
    MmStatus deleteRowForQuery(char* where, DBtran* tran);

private:
    // 0, or -1 with 109 (null) or 112 (longer than kMaxPropertyNameLength).
    MmStatus checkPropertyName(const char* propertyName);
    // The key WHERE text of a property; numbers quoted as the text-value update writes them.
    std::string keyText(int entityId, int entityType, const char* propertyName, int tarrovinId, bool quotedNumbers);
    MmStatus insertRow(MMEntityProp_t& row, DBtran* tran);
    // Inserts the new row; a duplicate key (the row appeared since the read) updates it instead.
    MmStatus insertOrUpdate(MMEntityProp_t& row, const std::string& where, const std::string& set, DBtran* tran);
    MmStatus updateRow(const std::string& where, const std::string& set, DBtran* tran);
};
