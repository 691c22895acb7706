#pragma once

// A prepared statement of an OdbcConnection: prepared once, run many times with new values.
// Parameters are '?' marks, numbered from 1; columns are numbered from 1.
//
//   OdbcStatement insert(connection);
//   insert.prepare("INSERT INTO t (name, made) VALUES (?, ?)");
//   for (const Row& row : rows) {
//       insert.bindText(1, row.name);
//       insert.bindTime(2, row.made);
//       if (const int rc = insert.execute(); rc != kOk) return rc;   // text: connection.lastError()
//   }
//
//   OdbcStatement select(connection);
//   select.prepare("SELECT id, name FROM t WHERE id > ?");
//   select.bindInt(1, 10);
//   select.execute();
//   while (select.fetch() == kOk) { select.readInt(1, id, null); select.readText(2, name, null); }
//
// Answers are the table layer's return codes; the failure's text is the connection's
// lastError(). Not thread-safe; the statement must not outlive its connection, and it cannot
// run again after its connection disconnects (kMisuse).
//
// Values: texts are UTF-8 and cross the driver as UTF-16 (SQL_C_WCHAR), which round-trips every
// character exactly whatever the process's locale; the server refuses a NUL inside a text.
// Time stamps are the layer's record with the fraction in milliseconds. Buffers are kept and
// reused from one run to the next: running again allocates only for a longer text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/DB/SqlValue.h"
#include "Platform/DB/TimeStamp.h"

namespace mmdb::db::odbc {

class OdbcConnection;

class OdbcStatement {
public:
    explicit OdbcStatement(OdbcConnection& connection);
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    // ---- Preparing
    // Prepares `sql` (the server's dialect); the bindings of a previous text are dropped.
    int prepare(std::string_view sql);
    const std::string& sql() const { return sql_; }
    int parameterCount() const;

    // ---- Binding: a value stays bound for the next runs until bound again.
    // A NULL is untyped, so it fits a column of any type.
    void bindNull(int index);
    void bindInt(int index, std::int64_t value);
    void bindReal(int index, double value);
    void bindText(int index, std::string_view utf8);
    void bindTime(int index, const tagTIMESTAMP_STRUCT& stamp);
    void bind(int index, const SqlValue& value);

    // ---- Running
    // Runs with the values bound (closing the rows of the previous run). kMisuse when a
    // parameter was never bound.
    int execute();
    // Rows the last run inserted, updated or deleted.
    std::int64_t rowsAffected();

    // ---- Retrieving
    // Moves to the next row: kOk, or kNoData after the last.
    int fetch();
    int columnCount();
    // Read a column of the current row; `null` tells whether it is NULL (then `value` is left
    // alone). A column is read once per row.
    int readInt(int column, std::int64_t& value, bool& null);
    int readReal(int column, double& value, bool& null);
    int readText(int column, std::string& value, bool& null);  // reuses value's room
    int readTime(int column, tagTIMESTAMP_STRUCT& value, bool& null);
    // Reads a column by its type: integers as int64, floating and decimal numbers as double
    // (a decimal without fraction as int64), time stamps as the layer's time text (TimeText.h),
    // anything else as text; NULL as an empty value.
    int readValue(int column, SqlValue& value);
    // For a statement whose rows are read with readValue(): its columns are converted by the
    // fetch itself into room of the statement's (a call per row instead of one per column),
    // where the result columns keep their types from run to run (see
    // OdbcConnection::resultsKeepTheirShape()); a text longer than its room is read on its own.
    // The other readers still read every column.
    void fetchFixedColumns() { fetchFixed_ = true; }
    // Gives up the rest of the rows (the next execute() does it too).
    void closeCursor();

private:
    struct Parameter;
    struct FixedColumn;
    bool usable() const;
    // Records the failure of the last call on the handle and, inside a transaction, undoes the
    // statement (OdbcConnection::statementFailed()); answers its return code.
    int failed();
    int bindFixedColumns();
    Parameter* parameter(int index);
    int bindParameters();
    int readFixed(int column, short cType, void* target, long size, bool& null);
    int readWhole(int column, std::string& value, bool& null);
    // The current row's column `column` as the fetch converted it; null where it did not.
    const FixedColumn* boundColumn(int column) const;
    int columnType(int column, short& type, short& scale);
    void freeHandle();

    OdbcConnection& connection_;
    void* stmt_ = nullptr;
    std::uint64_t generation_ = 0;  // the connection's generation the handle belongs to
    std::string sql_;
    std::u16string wideSql_;
    std::vector<Parameter> parameters_;
    std::u16string fetched_;  // a text column as the driver gives it, its room reused
    bool cursorOpen_ = false;
    std::vector<short> columnTypes_;  // the result's column types and scales, read on first need
    std::vector<short> columnScales_;
    bool fetchFixed_ = false;
    bool fixedBound_ = false;                 // the result's fixed columns are bound (fixed_)
    std::vector<FixedColumn> fixed_;          // by column, the room a fetch converts into
};

}  // namespace mmdb::db::odbc
