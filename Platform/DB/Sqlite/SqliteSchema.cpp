#include "Platform/DB/Sqlite/SqliteSchema.h"

#include <string_view>

#include "Platform/DB/ColumnRules.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/SecondaryIndex.h"

namespace mmdb::db {
namespace {

// A text column's declared width, as a named check: a plain text counts bytes, a Unicode one
// characters (SQLite's length() of a text).
std::string widthCheck(const TableDesc& desc, const ColumnDesc& column) {
    const int width = declaredTextWidth(column);
    if (width == 0) return {};
    const std::string measured = column.type == ColumnType::UnicodeText
                                     ? std::string("length(") + column.name + ")"
                                     : std::string("length(CAST(") + column.name + " AS BLOB))";
    return " CONSTRAINT \"" + widthCheckName(desc, column) + "\" CHECK (" + measured + " <= " + std::to_string(width) + ")";
}

std::string columnDdl(const TableDesc& desc, const ColumnDesc& column) {
    std::string ddl = column.name;
    if (desc.isSerial(column))
        return ddl + " INTEGER PRIMARY KEY AUTOINCREMENT";
    switch (column.type) {
        case ColumnType::Int:
            return ddl + " INTEGER CHECK (" + column.name + " BETWEEN -2147483648 AND 2147483647)";
        case ColumnType::BigInt:
        case ColumnType::Time64: return ddl + " INTEGER";
        case ColumnType::Float: return ddl + " REAL";
        case ColumnType::Timestamp: return ddl + " TEXT";
        case ColumnType::Text:
        case ColumnType::UnicodeText: return ddl + " TEXT COLLATE MMTEXT" + widthCheck(desc, column);
    }
    return ddl;
}

// An integer written into a time-stamp column is read as the production server reads one: days
// from 1900-01-01 00:00:00 (negative before it), stored as the canonical time text. A day
// outside that type's range (1753-01-01 to 9999-12-31) fails the statement.
std::vector<std::string> timeStampTriggers(const TableDesc& desc) {
    std::vector<std::string> triggers;
    const std::string schema = desc.database == 5 ? "history." : "";
    for (const ColumnDesc& column : desc.columns) {
        if (column.type != ColumnType::Timestamp) continue;
        const std::string name = std::string(desc.name) + "_" + column.name + "_days";
        // The column's text affinity has stored the number as its decimal text.
        const std::string text = std::string("NEW.") + column.name;
        const std::string days = "CAST(" + text + " AS INTEGER)";
        const std::string body = " WHEN " + text + " <> '' AND CAST(" + days + " AS TEXT) = " + text +
                                 " BEGIN SELECT RAISE(ABORT, '" + column.name +
                                 ": day number out of the date-time range') WHERE " + days +
                                 " NOT BETWEEN -53690 AND 2958463; UPDATE " + desc.name + " SET " + column.name +
                                 " = strftime('%Y-%m-%d %H:%M:%f', '1900-01-01', " + days +
                                 " || ' days') WHERE rowid = NEW.rowid; END";
        triggers.push_back("CREATE TRIGGER IF NOT EXISTS " + schema + name + "_insert AFTER INSERT ON " + desc.name +
                           body);
        triggers.push_back("CREATE TRIGGER IF NOT EXISTS " + schema + name + "_update AFTER UPDATE OF " +
                           column.name + " ON " + desc.name + body);
    }
    return triggers;
}

bool keyIsSerial(const TableDesc& desc) {
    return desc.hasSerial() && desc.keys.size() == 1 && std::string_view(desc.keys[0]) == desc.serialColumn;
}


std::string createTableText(const TableDesc& desc) {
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

}  // namespace

std::string sqliteIndexDdl(std::string_view table, int database, std::string_view columns) {
    std::string ddl = "CREATE INDEX IF NOT EXISTS ";
    if (database == 5) ddl += "history.";
    ddl += "\"" + indexName(table, columns) + "\" ON " + std::string(table) + " (";
    std::vector<std::string> names = indexColumns(columns);
    // Every index of the embedded database ends with the row id already.
    if (names.back() == kInsertionOrderColumn) names.pop_back();
    for (std::size_t k = 0; k < names.size(); ++k) ddl += (k > 0 ? ", " : "") + names[k];
    return ddl + ")";
}

std::vector<std::string> sqliteTableDdl(const TableDesc& desc) {
    std::vector<std::string> statements{createTableText(desc)};
    for (const char* columns : desc.indexes) statements.push_back(sqliteIndexDdl(desc.name, desc.database, columns));
    for (std::string& trigger : timeStampTriggers(desc)) statements.push_back(std::move(trigger));
    return statements;
}

// Schema.h promises the embedded database's statement: this back end's.
std::string tableDdl(const TableDesc& desc) { return sqliteTableDdl(desc).front(); }

}  // namespace mmdb::db
