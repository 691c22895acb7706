#pragma once

// What a table, procedure or cursor header declares, as compile-time data, and the checks that
// run on it while the header compiles (RowDeclare.h puts both together):
// - the record's columns match the struct schema text letter by letter and width by width;
// - key, serial and foreign-key columns are columns of the record.
// A failed check stops the build with a message naming the object.

#include <cstddef>
#include <span>
#include <string_view>

#include "Db/RowModel/DB_DATETIME.h"
#include "Platform/DB/IndexColumns.h"
#include "Platform/DB/TableDesc.h"

namespace mmdb::rowmodel {

// One column of the record: name, letter of the struct schema text, width (0 for numbers,
// time stamps and owned texts) and the size of the record's field.
struct ColumnDecl {
    const char* name;
    char letter;
    int width;
    std::size_t fieldSize;
};

// One column of a foreign key: this object's column refers to column `refColumn` of `table`.
// Entries of one referenced table are declared next to each other, in key order. An entry that
// would repeat a column of the entries before it starts the next key into that table, unless it
// is declared as held with them (`withPrevious`: F(table, column, refColumn, with_previous)).
struct ForeignKeyDecl {
    const char* table;
    const char* column;
    const char* refColumn;
    bool withPrevious;
};

// Kinds of procedure and cursor input arguments, by their letter in the declaration, with the
// C++ type the binding takes and the argument's conversion in the old layer's value text:
//   i int "%d", b long long "%lld", s text "'%s'", u text "N'%8'", n text "N'%s'".
enum class InputKind : char { Int = 'i', BigInt = 'b', Text = 's', UnicodeText = 'u', UnicodeTextS = 'n' };

struct InputDecl {
    const char* name;
    InputKind kind;
};

// Room the old layer's value text needs for one argument (textLength for texts): 14 for an
// integer, 26 for a 64-bit integer, the length + 4 for '...' and the length + 5 for N'...'.
// A value text of several arguments needs the sum plus one per comma.
constexpr std::size_t inputRoom(InputKind kind, std::size_t textLength = 0) {
    switch (kind) {
        case InputKind::Int: return 14;
        case InputKind::BigInt: return 26;
        case InputKind::Text: return textLength + 4;
        case InputKind::UnicodeText:
        case InputKind::UnicodeTextS: return textLength + 5;
    }
    return 0;
}

// What a schema object needs to know of its class (see SchemaObject).
struct SchemaDecl {
    const char* name;                          // m_name: the class name
    mmdb::db::ObjectKind kind;
    const char* structSchema;                  // as declared ("x" not yet turned into "b")
    std::span<const ColumnDecl> columns;
    std::span<const char* const> keys;
    const char* serialColumn;                  // null or empty when none
    std::span<const ForeignKeyDecl> foreignKeys;
};

// ---- compile-time checks -------------------------------------------------------------------

// The field size a letter and width call for.
constexpr std::size_t expectedFieldSize(char letter, int width) {
    switch (letter) {
        case 'i': return 4;
        case 'f': return 4;
        case 'b':
        case 'x': return 8;
        case 't': return sizeof(DB_DATETIME);
        case 's':
        case 'u': return width > 0 ? static_cast<std::size_t>(width) : sizeof(char*);
    }
    return 0;
}

// Index of the first column that differs from the struct schema text (in letter, width or
// field size), the column count when the text has more fields or is malformed, or -1 when the
// two match.
consteval int schemaMismatch(std::string_view schema, std::span<const ColumnDecl> columns) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnDecl& c = columns[i];
        if (pos >= schema.size() || schema[pos] != c.letter) return static_cast<int>(i);
        ++pos;
        int width = 0;
        bool digits = false;
        while (pos < schema.size() && schema[pos] >= '0' && schema[pos] <= '9') {
            width = width * 10 + (schema[pos] - '0');
            digits = true;
            ++pos;
        }
        if (digits && width == 0) return static_cast<int>(i);  // "s0" is no width
        if (width != c.width) return static_cast<int>(i);
        if (pos >= schema.size() || schema[pos] != '|') return static_cast<int>(i);
        ++pos;
        if (c.fieldSize != expectedFieldSize(c.letter, c.width)) return static_cast<int>(i);
    }
    return pos == schema.size() ? -1 : static_cast<int>(columns.size());
}

// Position of the named column, or -1. (Positions, not pointers: a pointer compared with null
// in a constant expression is refused under the sanitizers.)
consteval int findColumn(std::span<const ColumnDecl> columns, std::string_view name) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (name == columns[i].name) return static_cast<int>(i);
    return -1;
}

consteval bool keysAreColumns(std::span<const ColumnDecl> columns, std::span<const char* const> keys) {
    for (const char* k : keys)
        if (findColumn(columns, k) < 0) return false;
    return true;
}

// Each index is a list of column names separated by commas (blanks around them allowed); the
// last of two or more may be the insertion order (IndexColumns.h).
consteval bool indexesAreColumns(std::span<const ColumnDecl> columns, std::span<const char* const> indexes) {
    for (const char* index : indexes) {
        const std::string_view list(index);
        if (list.empty()) return false;
        std::size_t at = 0;
        int position = 0;
        for (std::string_view column; db::nextIndexColumn(list, at, column); ++position) {
            const bool insertionOrder = column == db::kInsertionOrderColumn && position > 0 && at > list.size();
            if (findColumn(columns, column) < 0 && !insertionOrder) return false;
        }
    }
    return true;
}

// An empty serial, or an integer column (the database assigns it).
consteval bool serialIsIntegerColumn(std::span<const ColumnDecl> columns, const char* serial) {
    if (serial == nullptr || serial[0] == '\0') return true;
    const int at = findColumn(columns, serial);
    return at >= 0 && (columns[at].letter == 'i' || columns[at].letter == 'b');
}

// Foreign keys keep their columns as written, and the database matches names without regard
// to case, so a foreign-key column may differ in case from its column.
consteval bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

consteval bool foreignKeysAreColumns(std::span<const ColumnDecl> columns, std::span<const ForeignKeyDecl> keys) {
    for (const ForeignKeyDecl& k : keys) {
        bool found = false;
        for (const ColumnDecl& c : columns) found = found || sameNameIgnoringCase(k.column, c.name);
        if (!found) return false;
    }
    return true;
}

// Offset of the serial column's field in the record, or -1 when there is none.
consteval std::ptrdiff_t serialOffset(std::span<const mmdb::db::ColumnDesc> columns, const char* serial) {
    if (serial == nullptr || serial[0] == '\0') return -1;
    for (const mmdb::db::ColumnDesc& c : columns)
        if (std::string_view(serial) == c.name) return static_cast<std::ptrdiff_t>(c.offset);
    return -1;
}

constexpr std::size_t textLength(const char* text) { return text ? std::string_view(text).size() : 0; }

}  // namespace mmdb::rowmodel
