/*
 * Moves single fields between SQL values and a raw row record, locating each field at its column's
 * offset and reading it by the column's type. readRow wraps a result row in ValuesSource and hands
 * it to the shared fillRow template, which writes each field through storeText or clearField;
 * fieldValue and setSerialField go the other way or write one field. A text column of width 0
 * holds a heap array owned by the record, freed with delete[] whenever it is overwritten or
 * cleared, so such a field must start out null or hold an array from new[].
 */
#include "Platform/DB/RowCodec.h"

#include <cstring>
#include <string_view>

#include "Platform/DB/RowFill.h"
#include "Platform/Util/SafeString.h"

namespace mmdb::db {
namespace rowfill {

// A width of 0 means an owned heap copy; otherwise the text is cut to width - 1 bytes so the
// terminator fits, e.g. width 5 and "abcdefg" store "abcd".
void storeText(void* row, const ColumnDesc& column, std::string_view text, bool toFirstNul) {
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
        // Works on a NUL-terminated copy of the text, since the view need not end in one.
        n = utf8PrefixLength(whole.c_str(), room);
    }
    // Stops at a NUL inside the kept bytes; the bytes after the new terminator keep their old
    // values.
    if (toFirstNul)
        if (const void* nul = std::memchr(text.data(), '\0', n)) n = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

void clearField(void* row, const ColumnDesc& column) {
    switch (column.type) {
        case ColumnType::Int: field<int>(row, column) = 0; return;
        case ColumnType::BigInt:
        case ColumnType::Time64: field<long long>(row, column) = 0; return;
        case ColumnType::Float: field<float>(row, column) = 0; return;
        case ColumnType::Timestamp: field<tagTIMESTAMP_STRUCT>(row, column) = tagTIMESTAMP_STRUCT{}; return;
        case ColumnType::Text:
        case ColumnType::UnicodeText:
            // Owned text is freed and nulled, which fieldValue and bindRecordField then read as
            // NULL.
            if (column.width == 0) {
                char*& owned = field<char*>(row, column);
                delete[] owned;
                owned = nullptr;
            } else {
                // Only the first byte is zeroed; the old bytes after it stay.
                field<char>(row, column) = '\0';
            }
            return;
    }
}

}  // namespace rowfill

namespace {

using rowfill::field;

// A procedure's result row as a source of fillRow().
struct ValuesSource {
    struct Column {
        const SqlValue& value;
        std::string& scratch;
        bool isNull() const { return mmdb::db::isNull(value); }
        std::int64_t integer() const { return asInt(value); }
        double real() const { return asReal(value); }
        // Text values are viewed in place; any other value is converted into the source's single
        // scratch string, so the view holds only until the next text() call on any column.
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

}  // namespace

// The run-time flag picks one of fillRow's two instantiations.
void readRow(const ResultRow& values, const TableDesc& desc, void* row, long long* indicators, bool asCopied) {
    if (asCopied) rowfill::fillRow<true>(ValuesSource{values, {}}, desc, row, indicators);
    else rowfill::fillRow<false>(ValuesSource{values, {}}, desc, row, indicators);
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
            if (rowfill::isCleared(stamp)) return std::monostate{};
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
            // strnlen bounds the read to the field's width, so a fixed text that fills its field
            // with no NUL is not overrun.
            return std::string(text, strnlen(text, static_cast<std::size_t>(column.width)));
    }
    // Reached only for a type the switch does not name.
    return std::monostate{};
}

void setSerialField(const ColumnDesc& column, void* row, std::int64_t value) {
    // An Int column takes the low bits of the value after static_cast; every other column type is
    // written as 64 bits.
    if (column.type == ColumnType::Int) field<int>(row, column) = static_cast<int>(value);
    else field<long long>(row, column) = value;
}

}  // namespace mmdb::db
