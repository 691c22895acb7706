#pragma once

// Moves values between SQL results and row records, by the record's column layout (letters,
// widths, offsets): no per-table fetch or insert code exists anywhere. A back end's statement
// reads its rows through the same codec (RowFill.h, BackendStatement::readRow()).

#include <cstdint>

#include "Platform/DB/SqlValue.h"
#include "Platform/DB/StandIns.h"
#include "Platform/DB/TableDesc.h"

namespace mmdb::db {

// Fills the record from a result row whose columns are in the record's column order. A NULL
// column sets its indicator (when there is an indicator array) and leaves the field at the
// record's cleared value (0, empty text, null owned text, a time stamp of zeros).
// `asCopied`: the same into a record that already holds a row, leaving it as reading into a
// cleared record and copying that over it would (fixed texts up to a NUL in the value, columns
// the row lacks cleared); time stamps' text and flag bytes are the caller's to settle. A back
// end's statement reads its current row the same way (BackendStatement::readRow()).
void readRow(const ResultRow& values, const TableDesc& desc, void* row, long long* indicators, bool asCopied = false);

// The value of a record's field as the database stores it (a null owned text and a cleared
// time stamp are NULL).
SqlValue fieldValue(const ColumnDesc& column, const void* row);

// Writes a serial value into the record's field (32- or 64-bit).
void setSerialField(const ColumnDesc& column, void* row, std::int64_t value);

}  // namespace mmdb::db
