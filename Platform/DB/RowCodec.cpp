#include "Platform/DB/RowCodec.h"

#include <cstring>
#include <string_view>

#include "Platform/DB/TimeStamp.h"
#include "Platform/DB/TimeText.h"
#include "Platform/Util/SafeString.h"

namespace mmdb::db {
namespace {

template <class T>
T& field(void* row, const ColumnDesc& column) {
    return *reinterpret_cast<T*>(static_cast<char*>(row) + column.offset);
}

template <class T>
const T& field(const void* row, const ColumnDesc& column) {
    return *reinterpret_cast<const T*>(static_cast<const char*>(row) + column.offset);
}

// `toFirstNul`: a fixed text keeps only what precedes a NUL in the value, as copying the
// record would keep it (the bytes after it stay as they were).
void storeText(void* row, const ColumnDesc& column, std::string_view text, bool toFirstNul = false) {
    if (column.width == 0) {
        char*& owned = field<char*>(row, column);
        delete[] owned;
        owned = new char[text.size() + 1];
        std::memcpy(owned, text.data(), text.size());
        owned[text.size()] = '\0';
        return;
    }
    char* target = &field<char>(row, column);
    const std::size_t room = static_cast<std::size_t>(column.width) - 1;
    std::size_t n = text.size() < room ? text.size() : room;
    if (n < text.size() && column.type == ColumnType::UnicodeText) {
        // Never cut a UTF-8 character in two.
        const std::string whole(text);
        n = utf8PrefixLength(whole.c_str(), room);
    }
    if (toFirstNul)
        if (const void* nul = std::memchr(text.data(), '\0', n)) n = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

// The record's cleared value of a field: 0, an empty text, a null owned text, a time stamp with
// every field 0. A NULL column leaves it there, so no fetch keeps a value of an earlier row.
void clearField(void* row, const ColumnDesc& column) {
    switch (column.type) {
        case ColumnType::Int: field<int>(row, column) = 0; return;
        case ColumnType::BigInt:
        case ColumnType::Time64: field<long long>(row, column) = 0; return;
        case ColumnType::Float: field<float>(row, column) = 0; return;
        case ColumnType::Timestamp: field<tagTIMESTAMP_STRUCT>(row, column) = tagTIMESTAMP_STRUCT{}; return;
        case ColumnType::Text:
        case ColumnType::UnicodeText:
            if (column.width == 0) {
                char*& owned = field<char*>(row, column);
                delete[] owned;
                owned = nullptr;
            } else {
                field<char>(row, column) = '\0';
            }
            return;
    }
}

bool isCleared(const tagTIMESTAMP_STRUCT& s) {
    return s.year == 0 && s.month == 0 && s.day == 0 && s.hour == 0 && s.minute == 0 && s.second == 0 &&
           s.fraction == 0;
}

// One reader for both sources of rows: a SQLite statement and a stand-in's result row. A
// source gives each column as a value that answers whether it is NULL and reads it.
struct StatementSource {
    // A column of the row the statement stands on. Read through its value: one look-up of the
    // column instead of one per question. (The value is unprotected, which only matters for a
    // connection shared between threads; a connection of this layer belongs to one thread.)
    struct Column {
        sqlite3_value* value;
        bool isNull() const { return sqlite3_value_type(value) == SQLITE_NULL; }
        std::int64_t integer() const { return sqlite3_value_int64(value); }
        double real() const { return sqlite3_value_double(value); }
        std::string_view text() const {
            auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
            return {p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(value))};
        }
    };
    sqlite3_stmt* stmt;
    Column at(int i) const { return Column{sqlite3_column_value(stmt, i)}; }
    int size() const { return sqlite3_column_count(stmt); }
};

struct ValuesSource {
    struct Column {
        const SqlValue& value;
        std::string& scratch;
        bool isNull() const { return mmdb::db::isNull(value); }
        std::int64_t integer() const { return asInt(value); }
        double real() const { return asReal(value); }
        std::string_view text() const {
            if (auto* s = std::get_if<std::string>(&value)) return *s;
            scratch = asText(value);
            return scratch;
        }
    };
    const ResultRow& values;
    mutable std::string scratch;
    Column at(int i) const { return Column{values[static_cast<std::size_t>(i)], scratch}; }
    int size() const { return static_cast<int>(values.size()); }
};

template <class Source, bool AsCopied = false>
void fill(const Source& source, const TableDesc& desc, void* row, long long* indicators) {
    const int columns = std::min(static_cast<int>(desc.columns.size()), source.size());
    if constexpr (AsCopied)
        for (std::size_t i = static_cast<std::size_t>(columns); i < desc.columns.size(); ++i) clearField(row, desc.columns[i]);
    for (int i = 0; i < columns; ++i) {
        const ColumnDesc& column = desc.columns[static_cast<std::size_t>(i)];
        const auto value = source.at(i);
        if (value.isNull()) {
            clearField(row, column);
            if (indicators) indicators[i] = kNullIndicator;
            continue;
        }
        long long length = 0;
        switch (column.type) {
            case ColumnType::Int:
                field<int>(row, column) = static_cast<int>(value.integer());
                length = sizeof(int);
                break;
            case ColumnType::BigInt:
            case ColumnType::Time64:
                field<long long>(row, column) = value.integer();
                length = sizeof(long long);
                break;
            case ColumnType::Float:
                field<float>(row, column) = static_cast<float>(value.real());
                length = sizeof(float);
                break;
            case ColumnType::Timestamp:
                // A text that is no time clears the field: it never keeps an earlier row's value.
                if (!parseTimeText(value.text(), field<tagTIMESTAMP_STRUCT>(row, column)))
                    field<tagTIMESTAMP_STRUCT>(row, column) = tagTIMESTAMP_STRUCT{};
                length = sizeof(tagTIMESTAMP_STRUCT);
                break;
            case ColumnType::Text:
            case ColumnType::UnicodeText: {
                const std::string_view text = value.text();
                storeText(row, column, text, AsCopied);
                length = static_cast<long long>(text.size());
                break;
            }
        }
        if (indicators) indicators[i] = length;
    }
}

}  // namespace

void readRow(sqlite3_stmt* stmt, const TableDesc& desc, void* row, long long* indicators) {
    fill(StatementSource{stmt}, desc, row, indicators);
}

void readRowAsCopied(sqlite3_stmt* stmt, const TableDesc& desc, void* row, long long* indicators) {
    fill<StatementSource, true>(StatementSource{stmt}, desc, row, indicators);
}

void readRow(const ResultRow& values, const TableDesc& desc, void* row, long long* indicators) {
    fill(ValuesSource{values, {}}, desc, row, indicators);
}

SqlValue fieldValue(const ColumnDesc& column, const void* row) {
    switch (column.type) {
        case ColumnType::Int: return std::int64_t{field<int>(row, column)};
        case ColumnType::BigInt:
        case ColumnType::Time64: return std::int64_t{field<long long>(row, column)};
        case ColumnType::Float: return double{field<float>(row, column)};
        case ColumnType::Timestamp: {
            // A cleared time stamp is no date (there is no year 0): it is stored as NULL.
            const auto& stamp = field<tagTIMESTAMP_STRUCT>(row, column);
            if (isCleared(stamp)) return std::monostate{};
            return timeText(stamp);
        }
        case ColumnType::Text:
        case ColumnType::UnicodeText:
            if (column.width == 0) {
                const char* owned = field<char*>(row, column);
                if (owned == nullptr) return std::monostate{};
                return std::string(owned);
            }
            const char* text = &field<char>(row, column);
            return std::string(text, strnlen(text, static_cast<std::size_t>(column.width)));
    }
    return std::monostate{};
}

namespace {

// One field's bind, kept inline in the column loop of bindFields(): a call per column would
// cost as much as the loop itself.
[[gnu::always_inline]] inline void bindColumn(sqlite3_stmt* stmt, int index, const ColumnDesc& column, const void* row) {
    switch (column.type) {
        case ColumnType::Int: sqlite3_bind_int64(stmt, index, field<int>(row, column)); break;
        case ColumnType::BigInt:
        case ColumnType::Time64: sqlite3_bind_int64(stmt, index, field<long long>(row, column)); break;
        case ColumnType::Float: sqlite3_bind_double(stmt, index, double{field<float>(row, column)}); break;
        case ColumnType::Timestamp: {
            const auto& stamp = field<tagTIMESTAMP_STRUCT>(row, column);
            if (isCleared(stamp)) {
                sqlite3_bind_null(stmt, index);
            } else {
                const std::string text = timeText(stamp);
                sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
            break;
        }
        case ColumnType::Text:
        case ColumnType::UnicodeText: {
            // Bound where they are: the record outlives the statement's run, and every use
            // of a statement binds all its parameters anew before it steps.
            if (column.width == 0) {
                const char* owned = field<char*>(row, column);
                if (owned == nullptr) sqlite3_bind_null(stmt, index);
                else sqlite3_bind_text(stmt, index, owned, static_cast<int>(std::strlen(owned)), SQLITE_STATIC);
                break;
            }
            const char* text = &field<char>(row, column);
            sqlite3_bind_text(stmt, index, text, static_cast<int>(strnlen(text, static_cast<std::size_t>(column.width))),
                              SQLITE_STATIC);
            break;
        }
    }
}

}  // namespace

void bindField(sqlite3_stmt* stmt, int index, const ColumnDesc& column, const void* row) {
    bindColumn(stmt, index, column, row);
}

int bindFields(sqlite3_stmt* stmt, int first, const TableDesc& desc, const void* row, const ColumnDesc* skip) {
    int index = first;
    for (const ColumnDesc& column : desc.columns)
        if (&column != skip) bindColumn(stmt, index++, column, row);
    return index;
}

void setSerialField(const ColumnDesc& column, void* row, std::int64_t value) {
    if (column.type == ColumnType::Int) field<int>(row, column) = static_cast<int>(value);
    else field<long long>(row, column) = value;
}

}  // namespace mmdb::db
