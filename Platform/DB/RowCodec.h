#pragma once

// Moves values between SQL results and row records, by the record's column layout (letters,
// widths, offsets): no per-table fetch or insert code exists anywhere.

#include <sqlite3.h>

#include "Platform/DB/SqlValue.h"
#include "Platform/DB/StandIns.h"
#include "Platform/DB/TableDesc.h"

namespace mmdb::db {

// Fills the record from a result row whose columns are in the record's column order. A NULL
// column sets its indicator (when there is an indicator array) and leaves the field at the
// record's cleared value (0, empty text, null owned text, a time stamp of zeros).
void readRow(sqlite3_stmt* stmt, const TableDesc& desc, void* row, long long* indicators);
void readRow(const ResultRow& values, const TableDesc& desc, void* row, long long* indicators);

// The value of a record's field as the database stores it (a null owned text and a cleared
// time stamp are NULL).
SqlValue fieldValue(const ColumnDesc& column, const void* row);

// Writes a serial value into the record's field (32- or 64-bit).
void setSerialField(const ColumnDesc& column, void* row, std::int64_t value);

}  // namespace mmdb::db
