#pragma once

// The row codec by column layout, written once for every back end: a back end's statement fills a
// record from its current row through fillRow() with a source of its own, and binds a record's
// fields through bindRecordField() with a binder of its own. No per-table code exists anywhere.
//
// A source gives size() and at(i); the column at(i) answers isNull(), integer(), real() and
// text() (a view valid while the row stands).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Platform/DB/TableDesc.h"
#include "Platform/DB/TimeStamp.h"
#include "Platform/DB/TimeText.h"

namespace mmdb::db::rowfill {

template <class T>
inline T& field(void* row, const ColumnDesc& column) {
    return *reinterpret_cast<T*>(static_cast<char*>(row) + column.offset);
}

template <class T>
inline const T& field(const void* row, const ColumnDesc& column) {
    return *reinterpret_cast<const T*>(static_cast<const char*>(row) + column.offset);
}

// `toFirstNul`: a fixed text keeps only what precedes a NUL in the value, as copying the
// record would keep it (the bytes after it stay as they were).
void storeText(void* row, const ColumnDesc& column, std::string_view text, bool toFirstNul = false);
// The record's cleared value of a field: 0, an empty text, a null owned text, a time stamp with
// every field 0. A NULL column leaves it there, so no fetch keeps a value of an earlier row.
void clearField(void* row, const ColumnDesc& column);

inline bool isCleared(const tagTIMESTAMP_STRUCT& s) {
    return s.year == 0 && s.month == 0 && s.day == 0 && s.hour == 0 && s.minute == 0 && s.second == 0 &&
           s.fraction == 0;
}

// Fills the record from a row whose columns are in the record's column order. A NULL column
// sets its indicator (when there is an indicator array) and leaves the field at the record's
// cleared value. `AsCopied`: see readRowAsCopied() (RowCodec.h).
template <bool AsCopied, class Source>
void fillRow(const Source& source, const TableDesc& desc, void* row, long long* indicators) {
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


// Binds one of the record's fields to the parameter at `index`, through a back end's binder:
// bindNull, bindInteger, bindReal, bindText(index, text, stable) and bindTimeStamp(index, stamp).
// Kept inline in the column loop of a back end's bindFields(): a call per column would cost as
// much as the loop itself.
template <class Binder>
[[gnu::always_inline]] inline void bindRecordField(Binder& binder, int index, const ColumnDesc& column, const void* row) {
    switch (column.type) {
        case ColumnType::Int: binder.bindInteger(index, field<int>(row, column)); break;
        case ColumnType::BigInt:
        case ColumnType::Time64: binder.bindInteger(index, field<long long>(row, column)); break;
        case ColumnType::Float: binder.bindReal(index, double{field<float>(row, column)}); break;
        case ColumnType::Timestamp: {
            // A cleared time stamp is no date (there is no year 0): it is stored as NULL.
            const auto& stamp = field<tagTIMESTAMP_STRUCT>(row, column);
            if (isCleared(stamp)) binder.bindNull(index);
            else binder.bindTimeStamp(index, stamp);
            break;
        }
        case ColumnType::Text:
        case ColumnType::UnicodeText: {
            // Bound where they are: the record outlives the statement's run, and every use
            // of a statement binds all its parameters anew before it steps.
            if (column.width == 0) {
                const char* owned = field<char*>(row, column);
                if (owned == nullptr) binder.bindNull(index);
                else binder.bindText(index, std::string_view(owned), true);
                break;
            }
            const char* text = &field<char>(row, column);
            binder.bindText(index, std::string_view(text, strnlen(text, static_cast<std::size_t>(column.width))), true);
            break;
        }
    }
}

// The record's fields in column order from `first` on, leaving out `skip`: the index after the
// last one bound.
template <class Binder>
int bindRecordFields(Binder& binder, int first, const TableDesc& desc, const void* row, const ColumnDesc* skip) {
    int index = first;
    for (const ColumnDesc& column : desc.columns)
        if (&column != skip) bindRecordField(binder, index++, column, row);
    return index;
}

}  // namespace mmdb::db::rowfill
