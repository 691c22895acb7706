#include "Platform/DB/Schema.h"

#include <string_view>

#include "Platform/DB/Connection.h"
#include "Platform/DB/Counters.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/TableDirectory.h"

namespace mmdb::db {
namespace {

std::string columnDdl(const TableDesc& desc, const ColumnDesc& column) {
    std::string ddl = column.name;
    if (desc.hasSerial() && std::string_view(column.name) == desc.serialColumn)
        return ddl + " INTEGER PRIMARY KEY AUTOINCREMENT";
    switch (column.type) {
        case ColumnType::Int:
            return ddl + " INTEGER CHECK (" + column.name + " BETWEEN -2147483648 AND 2147483647)";
        case ColumnType::BigInt:
        case ColumnType::Time64: return ddl + " INTEGER";
        case ColumnType::Float: return ddl + " REAL";
        case ColumnType::Timestamp: return ddl + " TEXT";
        case ColumnType::Text:
        case ColumnType::UnicodeText: return ddl + " TEXT COLLATE MMTEXT";
    }
    return ddl;
}

bool keyIsSerial(const TableDesc& desc) {
    return desc.hasSerial() && desc.keys.size() == 1 && std::string_view(desc.keys[0]) == desc.serialColumn;
}

}  // namespace

std::string tableDdl(const TableDesc& desc) {
    std::string ddl = "CREATE TABLE IF NOT EXISTS ";
    if (desc.database == 5) ddl += "history.";
    ddl += desc.name;
    ddl += " (";
    bool first = true;
    for (const ColumnDesc& column : desc.columns) {
        if (!first) ddl += ", ";
        first = false;
        ddl += columnDdl(desc, column);
    }
    if (!desc.keys.empty() && !keyIsSerial(desc)) {
        ddl += desc.hasSerial() ? ", UNIQUE (" : ", PRIMARY KEY (";
        for (std::size_t k = 0; k < desc.keys.size(); ++k) {
            if (k > 0) ddl += ", ";
            ddl += desc.keys[k];
        }
        ddl += ")";
    }
    ddl += ")";
    return ddl;
}

int createTable(const TableDesc& desc) {
    if (desc.kind != ObjectKind::Table) return kOk;
    noteTable(desc);
    if (!isCounterTable(desc.name)) return executeSql(tableDdl(desc));
    int rc = kOk;
    Connection* connection = Connection::forThread(Connection::Target::Counters, rc);
    return connection ? connection->executeNative(SqlText{tableDdl(desc), {}}, nullptr) : rc;
}

int executeSql(const std::string& sql) {
    int rc = kOk;
    Connection* connection = Connection::forThread(Connection::Target::Main, rc);
    if (connection == nullptr) return rc;
    return connection->executeNative(SqlText{sql, {}}, nullptr);
}

}  // namespace mmdb::db
