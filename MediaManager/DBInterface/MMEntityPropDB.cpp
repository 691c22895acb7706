/*
 * Stores typed properties of entities in MMEntityProp, one row per entity id, entity type and
 * property name, holding an int, a long long or a text. Each setter reads first. A found row is
 * updated in place, and a no-data read leads to an insert that falls back to the same update on a
 * duplicate key. Any other read failure stops the setter. Keys and SET texts are built by a
 * formatter into std::string, so their length follows the inputs, and times come from nowSeconds.
 */
#include "MediaManager/DBInterface/MMEntityPropDB.h"

#include <cstring>
#include <new>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/Format/SqlFormat.h"
#include "Platform/Util/SafeString.h"
#include "Platform/Util/TimeSource.h"

// Answers false for every entity type, so keyText never adds TarrovinId to a key.
bool isTarrovinCheckNeeded(int) { return false; }

namespace {

// Widened to long long to match the %lld used for the created and modified columns.
long long now() { return static_cast<long long>(mmdb::nowSeconds()); }

}  // namespace

MMEntityPropDB::MMEntityPropDB(MMDebug& logger) { initBase(logger, "MMEntityPropDB"); }

MMEntityPropDB::~MMEntityPropDB() = default;

MmStatus MMEntityPropDB::checkPropertyName(const char* propertyName) {
    // Reads, writes and deletes take the same names, so a name is always found as written.
    int status = 0;
    if (propertyName == nullptr) status = MM_STATUS_NULL_ARGUMENT;
    else if (std::strlen(propertyName) > static_cast<std::size_t>(kMaxPropertyNameLength))
        status = MM_STATUS_STRING_TOO_LONG;
    if (status == 0) return 0;
    setError(status, "property name missing or longer than 1023 bytes");
    setDBError(0);  // not "no row": insert-or-update must not go on
    return -1;
}

std::string MMEntityPropDB::keyText(int entityId, int entityType, const char* propertyName, int tarrovinId,
                                    bool quotedNumbers) {
    // Texts are sized to the name, and the formatter doubles quotes inside N'...'.
    if (isTarrovinCheckNeeded(entityType)) {
        // quotedNumbers picks whether id and type are written as quoted texts ('5') or as bare
        // numbers (5); the property name always sits inside N'...'.
        return quotedNumbers
                   ? mmdb::db::formatSqlv("EntityId = '%d' AND EntityType = '%d' AND\tpropertyName = N'%b' AND TarrovinId = %d",
                                          entityId, entityType, propertyName, tarrovinId)
                   : mmdb::db::formatSqlv("EntityId = %d AND EntityType = %d AND\tpropertyName = N'%b' AND TarrovinId = %d",
                                          entityId, entityType, propertyName, tarrovinId);
    }
    return quotedNumbers ? mmdb::db::formatSqlv("EntityId = '%d' AND EntityType = '%d' AND\tpropertyName = N'%b'",
                                                entityId, entityType, propertyName)
                         : mmdb::db::formatSqlv("EntityId = %d AND EntityType = %d AND\tpropertyName = N'%b'", entityId,
                                                entityType, propertyName);
}

MmStatus MMEntityPropDB::getValue(int entityId, int entityType, const char* propertyName, MMEntityProp_t& row,
                                  DBtran* tran, int tarrovinId) {
    if (checkPropertyName(propertyName) != 0) return -1;
    std::string where = keyText(entityId, entityType, propertyName, tarrovinId, false);
    // where.data() supplies the writable buffer the char* parameter needs, and the string lives
    // until the call returns.
    return rowForQuery<MMEntityProp>(where.data(), row, tran);
}

MmStatus MMEntityPropDB::getIntValue(int entityId, int entityType, const char* propertyName, int& value, DBtran* tran,
                                     int tarrovinId) {
    MMEntityProp_t row;
    if (getValue(entityId, entityType, propertyName, row, tran, tarrovinId) != 0) return -1;
    value = row.intVal;
    return 0;
}

MmStatus MMEntityPropDB::getLongLongValue(int entityId, int entityType, const char* propertyName, long long& value,
                                          DBtran* tran, int tarrovinId) {
    MMEntityProp_t row;
    if (getValue(entityId, entityType, propertyName, row, tran, tarrovinId) != 0) return -1;
    value = row.longlongVal;
    return 0;
}

MmStatus MMEntityPropDB::getStringValue(int entityId, int entityType, const char* propertyName, std::string& value,
                                        DBtran* tran, int tarrovinId) {
    MMEntityProp_t row;
    if (getValue(entityId, entityType, propertyName, row, tran, tarrovinId) != 0) return -1;
    // A null stored text reads back as an empty string, so a null value and an empty value look
    // alike here.
    value = row.stringVal ? row.stringVal : "";
    return 0;
}

MmStatus MMEntityPropDB::setValue(MMEntityProp_t& row, DBtran* tran) {
    const std::string where = keyText(row.EntityId, row.EntityType, row.propertyName, row.TarrovinId, false);
    // A null stringVal writes SQL NULL rather than an empty text. Both branches also rewrite the
    // data type, both numbers and the modified time.
    const std::string set =
        row.stringVal == nullptr
            ? mmdb::db::formatSqlv("propDataType = %d, intVal = %d, longlongVal = %lld, stringVal = NULL, modified = %lld",
                                   row.propDataType, row.intVal, row.longlongVal, now())
            : mmdb::db::formatSqlv("propDataType = %d, intVal = %d, longlongVal = %lld, stringVal = N'%b', modified = %lld",
                                   row.propDataType, row.intVal, row.longlongVal, row.stringVal, now());
    MMEntityProp_t existing;
    // The read decides between update and insert; an update leaves created as stored, since the
    // SET text does not name it.
    if (getValue(row.EntityId, row.EntityType, row.propertyName, existing, tran, row.TarrovinId) == 0)
        return updateRow(where, set, tran);
    // Only a clean no-data answer leads on to the insert. A read failing with any other code
    // answers -1 and writes nothing.
    if (getDBError() != mmdb::db::kNoData) return -1;
    row.created = now();
    row.modified = row.created;
    return insertOrUpdate(row, where, set, tran);
}

MmStatus MMEntityPropDB::insertOrUpdate(MMEntityProp_t& row, const std::string& where, const std::string& set,
                                        DBtran* tran) {
    // For example, two writers both read no-data for the same key. The first insert succeeds, the
    // second gets kDuplicateKey and applies its own SET text, so the later writer's value remains.
    if (insertRow(row, tran) == 0) return 0;
    // Another writer inserted the property between the read and this insert: its row gets this
    // value, as if the read had found it.
    if (getDBError() != mmdb::db::kDuplicateKey) return -1;
    return updateRow(where, set, tran);
}

namespace {

// A new row of one typed value; the caller fills the value.
MMEntityProp_t newProperty(int entityId, int entityType, const char* propertyName, int dataType, int tarrovinId) {
    MMEntityProp_t row;
    row.EntityId = entityId;
    row.EntityType = entityType;
    // Copies no more than the size of the row's name field.
    mmdb::utf8BoundedCopy(row.propertyName, propertyName, sizeof row.propertyName);
    row.propDataType = dataType;
    row.created = now();
    row.modified = row.created;
    row.TarrovinId = tarrovinId;
    return row;
}

}  // namespace

MmStatus MMEntityPropDB::setIntValue(int entityId, int entityType, const char* propertyName, int value, DBtran* tran,
                                     int tarrovinId) {
    int current = 0;
    // A failed read with the no-data code means the property is absent; any other failure stops
    // before any text is built.
    const bool found = getIntValue(entityId, entityType, propertyName, current, tran, tarrovinId) == 0;
    if (!found && getDBError() != mmdb::db::kNoData) return -1;
    const std::string where = keyText(entityId, entityType, propertyName, tarrovinId, false);
    // An update sets only intVal and modified, so a row stored with another type keeps its
    // propDataType and its other values.
    const std::string set = mmdb::db::formatSqlv("intVal = %d, modified = %lld", value, now());
    if (found) return updateRow(where, set, tran);
    MMEntityProp_t row = newProperty(entityId, entityType, propertyName, kIntValue, tarrovinId);
    row.intVal = value;
    return insertOrUpdate(row, where, set, tran);
}

MmStatus MMEntityPropDB::setLongLongValue(int entityId, int entityType, const char* propertyName, long long value,
                                          DBtran* tran, int tarrovinId) {
    long long current = 0;
    const bool found = getLongLongValue(entityId, entityType, propertyName, current, tran, tarrovinId) == 0;
    if (!found && getDBError() != mmdb::db::kNoData) return -1;
    const std::string where = keyText(entityId, entityType, propertyName, tarrovinId, false);
    // As in setIntValue, the update touches only longlongVal and modified.
    const std::string set = mmdb::db::formatSqlv("longlongVal = %lld, modified = %lld", value, now());
    if (found) return updateRow(where, set, tran);
    MMEntityProp_t row = newProperty(entityId, entityType, propertyName, kLongLongValue, tarrovinId);
    row.longlongVal = value;
    return insertOrUpdate(row, where, set, tran);
}

MmStatus MMEntityPropDB::setStringValue(int entityId, int entityType, const char* propertyName, char* value,
                                        DBtran* tran, int tarrovinId) {
    std::string current;
    const bool found = getStringValue(entityId, entityType, propertyName, current, tran, tarrovinId) == 0;
    if (!found && getDBError() != mmdb::db::kNoData) return -1;
    // The SET text is sized to the value, so a long text is written whole, never cut.
    const std::string where = keyText(entityId, entityType, propertyName, tarrovinId, true);
    const std::string set = value == nullptr ? mmdb::db::formatSqlv("stringVal = NULL, modified = %lld", now())
                                             : mmdb::db::formatSqlv("stringVal = N'%b', modified = %lld", value, now());
    if (found) return updateRow(where, set, tran);
    MMEntityProp_t row = newProperty(entityId, entityType, propertyName, kStringValue, tarrovinId);
    if (value != nullptr) {
        const std::size_t size = std::strlen(value) + 1;
        // The row gets its own heap copy of the text, terminator included. Using nothrow turns a
        // failed allocation into MM_STATUS_ALLOCATION_FAILED instead of an exception.
        row.stringVal = new (std::nothrow) char[size];
        if (row.stringVal == nullptr) {
            setError(MM_STATUS_ALLOCATION_FAILED);
            return -1;
        }
        std::memcpy(row.stringVal, value, size);
    }
    return insertOrUpdate(row, where, set, tran);
}

MmStatus MMEntityPropDB::deleteValue(int entityId, int entityType, const char* propertyName, DBtran* tran) {
    if (checkPropertyName(propertyName) != 0) return -1;
    // The name is checked first, and then every row matching this entity id, type and name is
    // deleted.
    std::string where = mmdb::db::formatSqlv("EntityId = %d AND EntityType = %d AND propertyName = '%s'", entityId,
                                             entityType, propertyName);
    return deleteRowForQuery(where.data(), tran);
}

MmStatus MMEntityPropDB::getEntityPropList(MMEntityProp_t*& list, int& count, DBtran* tran) {
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMEntityPropDB::insertRow(MMEntityProp_t& row, DBtran* tran) {
    // This class's own insertRow hides the base's.
    return MMBaseDB::insertRow<MMEntityProp>(row, tran);
}

MmStatus MMEntityPropDB::updateRow(const std::string& where, const std::string& set, DBtran* tran) {
    // The copies give executeUpdateQuery writable char buffers, while the caller's where and set
    // stay const and can be reused for a second attempt.
    std::string whereText = where;
    std::string setText = set;
    return executeUpdateQuery(whereText.data(), setText.data(), tran);
}

MmStatus MMEntityPropDB::GetListForQuery(char* where, char* orderBy, MMEntityProp_t*& list, int& count, DBtran* tran,
                                         const char* file, int line) {
    return listForQuery<MMEntityProp>(where, orderBy, list, count, tran, file, line);
}

void MMEntityPropDB::DeleteList(MMEntityProp_t*& list, const char*, int) {
    // The allocation log names this unit, not the caller.
    BaseDeleteList(list, __FILE__, __LINE__);
}

MmStatus MMEntityPropDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMEntityProp>(where, set, tran);
}

MmStatus MMEntityPropDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMEntityProp>(where, tran);
}
