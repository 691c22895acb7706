#pragma once

// What the table layer knows of a table, procedure or cursor: its name, database, kind and the
// layout of its row record. The row model builds one description per declared object; the layer
// uses it to create the table, to fill the bound row on a fetch and to write it on an insert or
// a whole-row update. No per-table code exists in the layer.

#include <cstddef>
#include <span>
#include <string_view>

namespace mmdb::db {

// The letters of the struct schema text.
enum class ColumnType : char {
    Int = 'i',          // 32-bit signed integer
    BigInt = 'b',       // 64-bit signed integer
    Time64 = 'x',       // 64-bit integer holding a time; stored as 'b'
    Float = 'f',        // 32-bit float
    Timestamp = 't',    // time stamp; the field starts with a tagTIMESTAMP_STRUCT
    Text = 's',         // plain text
    UnicodeText = 'u',  // national text (UTF-8)
};

struct ColumnDesc {
    const char* name;
    ColumnType type;
    int width;           // text array of width bytes; 0 for an owned pointer (char*, new[]/delete[])
    std::size_t offset;  // of the field in the row record
};

enum class ObjectKind { Table = 1, Procedure = 2, Cursor = 3 };

struct TableDesc {
    const char* name;                   // name in the database
    int database;                       // 0 main, 5 history
    ObjectKind kind;
    std::span<const ColumnDesc> columns;
    std::span<const char* const> keys;  // primary-key column names, trimmed, in key order
    const char* serialColumn;           // null or empty when the table has none
    std::size_t recordSize;
    // The table's secondary indexes, one column list each ("MediaId, SideNumber"), in the order
    // the selections compare the columns. The schema call makes them on either back end.
    std::span<const char* const> indexes = {};

    bool hasSerial() const { return serialColumn != nullptr && serialColumn[0] != '\0'; }
    // The column the database assigns (the serial one).
    bool isSerial(const ColumnDesc& column) const { return hasSerial() && std::string_view(column.name) == serialColumn; }
};

// Indicator values of the bound row's indicator array (one 64-bit entry per column).
inline constexpr long long kNullIndicator = -1;

}  // namespace mmdb::db
