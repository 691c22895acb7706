#include "Db/RowModel/SchemaObject.h"

#include <memory>

#include "Db/RowModel/ZKDBPrimitiveType.h"
#include "Db/RowModel/ZKDB_datetime.h"
#include "Db/RowModel/ZKDB_string.h"

namespace mmdb::rowmodel {

namespace {

std::unique_ptr<ZKDBDataTypeBase> makeValue(char letter) {
    switch (letter) {
        case 'i': return std::make_unique<ZKDBInt>();
        case 'b':
        case 'x': return std::make_unique<ZKDBInt64>();
        case 'f': return std::make_unique<ZKDBFloat>();
        case 't': return std::make_unique<ZKDB_datetime>();
        default: return std::make_unique<ZKDB_string>();  // 's', 'u'
    }
}

}  // namespace

SchemaObject::SchemaObject(const SchemaDecl& decl, SchemaStatics& statics) : m_decl(decl), m_statics(statics) {
    m_isSchema = true;

    // If anything below throws, ~ZKDBRowBase deletes the value objects made so far: each is in
    // the owning vector before it is entered in the map.
    m_columnVec.reserve(decl.columns.size());
    for (const ColumnDecl& column : decl.columns) {
        m_columnVec.push_back(makeValue(column.letter).release());
        m_columnMap.emplace(column.name, m_columnVec.back());
    }

    if (!m_statics.s_isInitialized.load(std::memory_order_acquire)) {
        lock();
        try {
            if (!m_statics.s_isInitialized.load(std::memory_order_relaxed)) fillStatics();
        } catch (...) {
            unLock();
            throw;
        }
        unLock();
    }

    m_primaryKeys.assign(decl.keys.begin(), decl.keys.end());
    if (decl.serialColumn != nullptr && decl.serialColumn[0] != '\0') m_serialColumn = decl.serialColumn;
}

void SchemaObject::fillStatics() {
    try {
        setTableName(m_decl.name);
        m_statics.m_type = static_cast<int>(m_decl.kind);
        m_statics.structSchema = fillForTime(m_decl.structSchema);

        // One inner map per foreign key: adjacent entries of one referenced table, until a column
        // of the key would repeat (a key never names a column twice, so that starts the next key
        // into the same table). A later key into the same table replaces the earlier one. An entry
        // declared as held with the previous ones stays in their map whatever it repeats.
        std::map<std::string, std::string> temporary;
        const auto& keys = m_decl.foreignKeys;
        auto continuesKey = [&](std::size_t next, std::size_t current) {
            if (std::string_view(keys[next].table) != keys[current].table) return false;
            if (keys[next].withPrevious) return true;
            for (const auto& [column, refColumn] : temporary)
                if (column == keys[next].column || refColumn == keys[next].refColumn) return false;
            return true;
        };
        for (std::size_t i = 0; i < keys.size(); ++i) {
            temporary[keys[i].column] = keys[i].refColumn;
            const bool lastOfKey = i + 1 == keys.size() || !continuesKey(i + 1, i);
            if (lastOfKey) {
                m_statics.m_foreignKeyMap[keys[i].table] = temporary;
                temporary.clear();
            }
        }

        for (const ColumnDecl& column : m_decl.columns) pushColumnName(column.name);
    } catch (...) {
        // Leave the statics empty so that the next object fills them from the start.
        m_statics.m_name.clear();
        m_statics.structSchema.clear();
        m_statics.m_foreignKeyMap.clear();
        m_statics.m_staticColumnVec.clear();
        throw;
    }
    m_statics.s_isInitialized.store(true, std::memory_order_release);
}

int SchemaObject::getSerialColNum() const {
    const auto& names = m_statics.m_staticColumnVec;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == m_serialColumn) return static_cast<int>(i);
    return -1;
}

std::string SchemaObject::getTableName() const { return m_statics.m_name; }

std::string SchemaObject::getPrimaryWhere() const {
    std::string where;
    for (std::size_t i = 0; i < m_primaryKeys.size(); ++i) {
        if (i > 0) where += "AND ";
        where += m_primaryKeys[i];
        where += " = ?";
    }
    return where;
}

std::vector<ZKDBDataTypeBase*> SchemaObject::getPrimaryData() const {
    std::vector<ZKDBDataTypeBase*> data;
    data.reserve(m_primaryKeys.size());
    for (const std::string& key : m_primaryKeys)
        if (ZKDBDataTypeBase* column = getColumn(key)) data.push_back(column);
    return data;
}

std::string SchemaObject::getStructDef() const { return m_statics.structSchema; }

void SchemaObject::setTableName(std::string name) { m_statics.m_name = std::move(name); }

const char* SchemaObject::getColumnName_t2(const int& position) const {
    const auto& names = m_statics.m_staticColumnVec;
    if (position < 0 || static_cast<std::size_t>(position) >= names.size()) return nullptr;
    return names[position].c_str();
}

void SchemaObject::pushColumnName(const char* name) { m_statics.m_staticColumnVec.emplace_back(name); }

int SchemaObject::getHeaderType() const { return m_statics.m_type; }

ZKDBRowBase::ForeignKeyMap SchemaObject::getForeignKeyMap() const { return m_statics.m_foreignKeyMap; }

}  // namespace mmdb::rowmodel
