/*
 * Wraps one ODBC statement handle on an OdbcConnection and carries a statement through prepare,
 * bind, execute, fetch and read, then closeCursor. prepare() turns the SQL into UTF-16 and sizes
 * one Parameter slot per marker. The bind calls only record values in those slots; execute() hands
 * them to the driver through bindParameters() and opens the cursor. When asked to and when the
 * connection keeps result shapes, execute() also binds the result columns once into FixedColumn
 * rooms. readValue() takes a column from its room, or else reads it from the driver by its
 * described SQL type. The handle belongs to one connection generation, and a statement from an
 * earlier generation is reallocated by its next prepare().
 */
#include "Platform/DB/Odbc/OdbcStatement.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>

#include "Platform/DB/Dialect.h"
#include "Platform/DB/Odbc/OdbcApi.h"
#include "Platform/DB/Odbc/OdbcConnection.h"
#include "Platform/DB/Odbc/Utf16.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/TimeText.h"

namespace mmdb::db::odbc {

// One parameter's value, kept in storage whose address the driver keeps between runs; kind follows
// the last bind call, and Unbound makes bindParameters() refuse to run.
struct OdbcStatement::Parameter {
    enum class Kind { Unbound, Null, Int, Real, Text, Time };
    Kind kind = Kind::Unbound;
    std::int64_t integer = 0;
    double real = 0;
    SQL_TIMESTAMP_STRUCT time{};
    std::u16string text;
    // Handed to the driver by address: the text's length in bytes, the time's size, 0 for numbers,
    // or SQL_NULL_DATA.
    SQLLEN indicator = 0;
    // What the driver was given last: a binding that did not change is not given again.
    Kind boundKind = Kind::Unbound;
    // With boundKind and boundSize, compared in bindParameters() to skip a SQLBindParameter call
    // that would repeat itself.
    const void* boundAt = nullptr;
    SQLULEN boundSize = 0;
};

namespace {
// The driver's fraction counts nanoseconds and the layer's counts milliseconds, for example
// 250'000'000 ns is 250 ms.
constexpr std::uint32_t kNanosPerMilli = 1'000'000;
// The least size readText() grows fetched_ to, so short texts take one SQLGetData call.
constexpr std::size_t kFirstTextRoom = 256;  // characters, before a longer text is seen
// A bound text room holds 128 characters and a terminator: (128 + 1) * 2 = 258 bytes.
constexpr std::size_t kBoundTextRoom = 128;  // characters of a text the fetch converts

// How a result column of an SQL type is read.
enum class ReadAs { Integer, Real, Time, Decimal, Text };

// Types not listed here, character types and dates other than time stamps among them, are read as
// text; numeric and decimal types come as text and are parsed afterwards.
ReadAs readAs(short sqlType) {
    switch (sqlType) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: return ReadAs::Integer;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: return ReadAs::Real;
        case SQL_TYPE_TIMESTAMP: return ReadAs::Time;
        case SQL_DECIMAL:
        case SQL_NUMERIC: return ReadAs::Decimal;
        default: return ReadAs::Text;
    }
}

// The driver's time stamp as the layer's (milliseconds).
tagTIMESTAMP_STRUCT layerStamp(const SQL_TIMESTAMP_STRUCT& t) {
    // Whole milliseconds, rounded down: 123'456'789 ns becomes 123 ms.
    return {t.year, t.month, t.day, t.hour, t.minute, t.second, t.fraction / kNanosPerMilli};
}
}  // namespace

// A result column the fetch converts: its C type (0: read by the column's reader instead).
struct OdbcStatement::FixedColumn {
    // Left 0 for a text column when the driver cannot read a bound column again, so boundColumn()
    // skips it.
    SQLSMALLINT cType = 0;
    std::int64_t integer = 0;
    double real = 0;
    SQL_TIMESTAMP_STRUCT time{};
    std::unique_ptr<char16_t[]> text;  // kBoundTextRoom characters and a terminator
    SQLLEN indicator = 0;
};

// Allocates no handle: prepare() does, on first use.
OdbcStatement::OdbcStatement(OdbcConnection& connection) : connection_(connection) {}

OdbcStatement::~OdbcStatement() { freeHandle(); }

// A reconnect changes the connection's generation, so a handle allocated before it is no longer
// usable here even though stmt_ is still set.
bool OdbcStatement::usable() const {
    return stmt_ != nullptr && connection_.connected() && generation_ == connection_.generation();
}

// An unusable handle is only forgotten, never freed.
void OdbcStatement::freeHandle() {
    // A disconnect has freed the handles of its statements already.
    if (usable()) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    stmt_ = nullptr;
    cursorOpen_ = false;
}

// Keeps the driver's diagnostic for this statement's handle and text, then reports the failed
// statement to the connection.
int OdbcStatement::failed() {
    const int rc = connection_.failOn(SQL_HANDLE_STMT, stmt_, sql_);
    connection_.statementFailed(this);
    return rc;
}

// ---- Preparing

int OdbcStatement::prepare(std::string_view sql) {
    // Everything from the previous text is dropped, fixedBound_ included, so the next execute()
    // binds result columns afresh.
    sql_.assign(sql);
    parameters_.clear();
    columnTypes_.clear();
    fixed_.clear();
    fixedBound_ = false;
    // A missing handle, or one from an earlier connection, is replaced and stamped with the
    // current generation.
    if (!usable()) {
        freeHandle();
        if (!connection_.connected()) return connection_.fail(kConnectionFailed, "not connected to the database server");
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection_.handle(), &stmt_))) {
            stmt_ = nullptr;
            return connection_.failOn(SQL_HANDLE_DBC, connection_.handle(), sql_);
        }
        generation_ = connection_.generation();
    } else {
        // A kept handle still points at the cleared parameters_ and fixed_, so its cursor is
        // closed and its parameter and column bindings are dropped before preparing again.
        closeCursor();
        SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
        SQLFreeStmt(stmt_, SQL_UNBIND);
    }
    wideSql_.clear();
    appendUtf16(wideSql_, sql_);
    if (const int rc = connection_.beforeStatement(this); rc != kOk) return rc;
    const auto watch = connection_.watched();
    SQLSMALLINT count = 0;
    // The length counts UTF-16 code units, not bytes.
    if (!SQL_SUCCEEDED(SQLPrepareW(stmt_, wide(wideSql_), static_cast<SQLINTEGER>(wideSql_.size()))) ||
        !SQL_SUCCEEDED(SQLNumParams(stmt_, &count)))
        return failed();
    // Sized once: the driver keeps the addresses of the values bound.
    parameters_ = std::vector<Parameter>(static_cast<std::size_t>(count));
    return kOk;
}

// SQLNumParams' count, fixed at prepare().
int OdbcStatement::parameterCount() const { return static_cast<int>(parameters_.size()); }

// ---- Binding

OdbcStatement::Parameter* OdbcStatement::parameter(int index) {
    // Indices start at 1; one out of range returns null, so each bind call with it is ignored.
    if (index < 1 || index > static_cast<int>(parameters_.size())) return nullptr;
    return &parameters_[static_cast<std::size_t>(index - 1)];
}

void OdbcStatement::bindNull(int index) {
    if (Parameter* p = parameter(index)) p->kind = Parameter::Kind::Null;
}

void OdbcStatement::bindInt(int index, std::int64_t value) {
    if (Parameter* p = parameter(index)) p->kind = Parameter::Kind::Int, p->integer = value;
}

void OdbcStatement::bindReal(int index, double value) {
    if (Parameter* p = parameter(index)) p->kind = Parameter::Kind::Real, p->real = value;
}

// clear() keeps the string's capacity, so a later text that fits leaves the bound room, and with
// it the binding, unchanged.
void OdbcStatement::bindText(int index, std::string_view utf8) {
    Parameter* p = parameter(index);
    if (p == nullptr) return;
    p->kind = Parameter::Kind::Text;
    p->text.clear();
    appendUtf16(p->text, utf8);
}

void OdbcStatement::bindTime(int index, const tagTIMESTAMP_STRUCT& stamp) {
    Parameter* p = parameter(index);
    if (p == nullptr) return;
    p->kind = Parameter::Kind::Time;
    // The layer's fraction is milliseconds: % 1000 keeps it under a second, so 1250 becomes 250
    // and then 250'000'000 ns.
    p->time = {stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second,
               stamp.fraction % 1000 * kNanosPerMilli};
}

// Any value that is neither integer, real nor text is bound as null.
void OdbcStatement::bind(int index, const SqlValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) bindInt(index, *i);
    else if (const auto* d = std::get_if<double>(&value)) bindReal(index, *d);
    else if (const auto* s = std::get_if<std::string>(&value)) bindText(index, *s);
    else bindNull(index);
}

// Chooses each parameter's C type, SQL type, size and address from its kind, and calls
// SQLBindParameter only when kind, address or size differ from the last binding. The driver reads
// the value at that address at each execute, so a changed value of the same kind needs no new
// call.
int OdbcStatement::bindParameters() {
    using Kind = Parameter::Kind;
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        Parameter& p = parameters_[i];
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLSMALLINT sqlType = SQL_WVARCHAR;
        // The defaults describe text; a null keeps them, with SQL_NULL_DATA as its indicator and
        // size 1.
        SQLULEN size = 1;
        SQLSMALLINT digits = 0;
        void* at = p.text.data();
        switch (p.kind) {
            case Kind::Unbound:
                return connection_.fail(kMisuse, "parameter " + std::to_string(i + 1) + " is not bound [" +
                                                     redactForLog(sql_) + "]");
            case Kind::Null: p.indicator = SQL_NULL_DATA; break;
            case Kind::Int:
                // The column sizes are the digits of a 64-bit integer, the precision of a double,
                // and the characters of a time stamp with three fraction digits.
                cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, size = 19, at = &p.integer;
                p.indicator = 0;
                break;
            case Kind::Real:
                cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, size = 15, at = &p.real;
                p.indicator = 0;
                break;
            case Kind::Text:
                // The driver would cut the text at a NUL; the server refuses one (as its 22021).
                if (p.text.find(u'\0') != std::u16string::npos)
                    return connection_.fail(kInvalidText,
                                            "parameter " + std::to_string(i + 1) +
                                                " holds a NUL character, which a text cannot hold [" +
                                                redactForLog(sql_) + "]",
                                            "22021");
                // The room, not the length: the binding stays while texts fit in it.
                size = std::max<SQLULEN>(p.text.capacity(), 1);
                // Bytes, not characters: a five-character text gives 10.
                p.indicator = static_cast<SQLLEN>(p.text.size() * sizeof(char16_t));
                break;
            case Kind::Time:
                cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP, size = 23, digits = 3, at = &p.time;
                p.indicator = sizeof p.time;
                break;
        }
        if (p.boundKind == p.kind && p.boundAt == at && p.boundSize == size) continue;
        const SQLRETURN rc = SQLBindParameter(stmt_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, cType, sqlType,
                                              size, digits, at, 0, &p.indicator);
        if (!SQL_SUCCEEDED(rc)) return connection_.failOn(SQL_HANDLE_STMT, stmt_, sql_);
        p.boundKind = p.kind, p.boundAt = at, p.boundSize = size;
    }
    return kOk;
}

// ---- Running

int OdbcStatement::execute() {
    // A statement whose handle is missing or from an earlier connection answers kMisuse.
    if (!usable()) return connection_.fail(kMisuse, "the statement is not prepared on this connection");
    closeCursor();
    // Unless result shapes are kept, the types described for the previous run are forgotten and
    // columnType() asks the driver again.
    if (!connection_.resultsKeepTheirShape()) columnTypes_.clear();
    if (const int rc = bindParameters(); rc != kOk) return rc;
    if (const int rc = connection_.beforeStatement(this); rc != kOk) return rc;
    const auto watch = connection_.watched();
    const SQLRETURN rc = SQLExecute(stmt_);
    // No data: an update or delete that matched no row.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) return failed();
    // SQL_NO_DATA reaches here too and still counts as a run with an open cursor.
    connection_.statementRan(this);
    cursorOpen_ = true;
    // Result columns are bound at most once per prepare, and only when fetchFixedColumns() was
    // asked for and the shape of each run's result is fixed.
    return fetchFixed_ && !fixedBound_ && connection_.resultsKeepTheirShape() ? bindFixedColumns() : kOk;
}

// Binds the result's columns once: the bindings stay for every later run, whose columns have the
// same types.
int OdbcStatement::bindFixedColumns() {
    // When the driver cannot read a bound column again, text columns stay unbound, since an
    // over-long text could not then be fetched whole by readText().
    const int count = columnCount();
    const bool texts = connection_.readsBoundColumnsAgain();
    fixed_ = std::vector<FixedColumn>(static_cast<std::size_t>(count));  // sized once: the driver keeps the addresses
    for (int column = 1; column <= count; ++column) {
        short type = 0, scale = 0;
        if (const int rc = columnType(column, type, scale); rc != kOk) return rc;
        FixedColumn& fixed = fixed_[static_cast<std::size_t>(column - 1)];
        void* at = nullptr;
        SQLLEN room = 0;
        switch (readAs(type)) {
            case ReadAs::Integer: fixed.cType = SQL_C_SBIGINT, at = &fixed.integer; break;
            case ReadAs::Real: fixed.cType = SQL_C_DOUBLE, at = &fixed.real; break;
            case ReadAs::Time: fixed.cType = SQL_C_TYPE_TIMESTAMP, at = &fixed.time; break;
            case ReadAs::Decimal:
            case ReadAs::Text:
                // Texts (and what reads as text) in room of their own; one that does not fit is
                // read again, whole, where the driver allows it.
                if (!texts) continue;
                fixed.text = std::make_unique<char16_t[]>(kBoundTextRoom + 1);
                fixed.cType = SQL_C_WCHAR, at = fixed.text.get();
                // A room in bytes, the terminator's two included: 258.
                room = (kBoundTextRoom + 1) * sizeof(char16_t);
                break;
        }
        if (!SQL_SUCCEEDED(SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(column), fixed.cType, at, room, &fixed.indicator)))
            return connection_.failOn(SQL_HANDLE_STMT, stmt_, sql_);
    }
    fixedBound_ = true;
    return kOk;
}

// Answers 0 when the handle is unusable or the driver cannot count.
std::int64_t OdbcStatement::rowsAffected() {
    SQLLEN rows = 0;
    if (!usable() || !SQL_SUCCEEDED(SQLRowCount(stmt_, &rows))) return 0;
    return rows;
}

// ---- Retrieving

int OdbcStatement::fetch() {
    // kNoData past the last row; a fetch with no open cursor is kMisuse.
    if (!usable() || !cursorOpen_) return connection_.fail(kMisuse, "fetch before the statement ran");
    const auto watch = connection_.watched();
    const SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA) return kNoData;
    if (!SQL_SUCCEEDED(rc)) return failed();
    return kOk;
}

// The driver's answer is not checked: a failing call, or an unusable handle, gives 0 columns.
int OdbcStatement::columnCount() {
    SQLSMALLINT count = 0;
    const auto watch = connection_.watched();
    if (usable()) SQLNumResultCols(stmt_, &count);
    return count;
}

// The target is written by the driver; on a null it is left as the caller set it.
int OdbcStatement::readFixed(int column, short cType, void* target, long size, bool& null) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt_, static_cast<SQLUSMALLINT>(column), cType, target, size, &indicator);
    if (!SQL_SUCCEEDED(rc)) return connection_.failOn(SQL_HANDLE_STMT, stmt_, sql_);
    null = indicator == SQL_NULL_DATA;
    return kOk;
}

// value keeps its old contents when the column is null or the read fails.
int OdbcStatement::readInt(int column, std::int64_t& value, bool& null) {
    std::int64_t read = 0;
    const int rc = readFixed(column, SQL_C_SBIGINT, &read, sizeof read, null);
    if (rc == kOk && !null) value = read;
    return rc;
}

int OdbcStatement::readReal(int column, double& value, bool& null) {
    double read = 0;
    const int rc = readFixed(column, SQL_C_DOUBLE, &read, sizeof read, null);
    if (rc == kOk && !null) value = read;
    return rc;
}

int OdbcStatement::readTime(int column, tagTIMESTAMP_STRUCT& value, bool& null) {
    SQL_TIMESTAMP_STRUCT read{};
    const int rc = readFixed(column, SQL_C_TYPE_TIMESTAMP, &read, sizeof read, null);
    if (rc == kOk && !null) value = layerStamp(read);
    return rc;
}

int OdbcStatement::readText(int column, std::string& value, bool& null) {
    // The buffer persists between calls and only grows.
    if (fetched_.size() < kFirstTextRoom) fetched_.resize(kFirstTextRoom);
    // The driver gives a long text in parts, each terminated: read until the last part.
    std::size_t have = 0;
    // For example, 300 characters in 256: the first part leaves have at 255 and grows the buffer
    // to 255 + 300 + 1 = 556. The second call then has 301 of room and reports the remaining 45
    // characters, which fit, so have ends at 300.
    for (;;) {
        const std::size_t room = fetched_.size() - have;  // characters, the terminator's included
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt_, static_cast<SQLUSMALLINT>(column), SQL_C_WCHAR, fetched_.data() + have,
                                        static_cast<SQLLEN>(room * sizeof(char16_t)), &indicator);
        // A later part finding nothing left means the previous one ended the text exactly.
        if (rc == SQL_NO_DATA) break;  // the whole text was read by the previous part
        if (!SQL_SUCCEEDED(rc)) return connection_.failOn(SQL_HANDLE_STMT, stmt_, sql_);
        if (indicator == SQL_NULL_DATA) {
            null = true;
            return kOk;
        }
        // The reported length fits only if it is strictly under the room, one place being the
        // terminator's; SQL_NO_TOTAL never counts as whole.
        const bool whole = indicator != SQL_NO_TOTAL && static_cast<std::size_t>(indicator) / sizeof(char16_t) < room;
        if (whole) {
            have += static_cast<std::size_t>(indicator) / sizeof(char16_t);
            break;
        }
        // A part fills the room but for its terminator (the server's texts hold no NUL).
        const std::u16string_view part(fetched_.data() + have, room - 1);
        // A part is taken up to its first NUL, if it has one, else all room - 1 characters.
        have += std::min(part.find(u'\0'), part.size());
        // The indicator counts the bytes still unread, so rest is in characters; without a total
        // the buffer at least doubles.
        const std::size_t rest = indicator == SQL_NO_TOTAL ? fetched_.size() : indicator / sizeof(char16_t);
        fetched_.resize(have + std::max(rest, fetched_.size()) + 1);
    }
    null = false;
    value.clear();
    appendUtf8(value, std::u16string_view(fetched_.data(), have));
    return kOk;
}

// The type and scale of each column, described once and kept until prepare() clears them, or
// execute() does when shapes are not kept; SQL_UNKNOWN_TYPE marks a column not yet described.
int OdbcStatement::columnType(int column, short& type, short& scale) {
    if (columnTypes_.empty()) {
        const int count = columnCount();
        columnTypes_.assign(static_cast<std::size_t>(count), SQL_UNKNOWN_TYPE);
        columnScales_.assign(static_cast<std::size_t>(count), 0);
    }
    // Columns start at 1; any other number answers kMisuse.
    if (column < 1 || column > static_cast<int>(columnTypes_.size()))
        return connection_.fail(kMisuse, "no column " + std::to_string(column) + " [" + redactForLog(sql_) + "]");
    const auto at = static_cast<std::size_t>(column - 1);
    if (columnTypes_[at] == SQL_UNKNOWN_TYPE) {
        SQLSMALLINT nameLength = 0, dataType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        const auto watch = connection_.watched();
        // The column's name is not asked for: only its type and decimal digits are kept.
        if (!SQL_SUCCEEDED(SQLDescribeColW(stmt_, static_cast<SQLUSMALLINT>(column), nullptr, 0, &nameLength,
                                           &dataType, &size, &digits, &nullable)))
            return connection_.failOn(SQL_HANDLE_STMT, stmt_, sql_);
        columnTypes_[at] = dataType;
        columnScales_[at] = digits;
    }
    type = columnTypes_[at];
    scale = columnScales_[at];
    return kOk;
}

// Null when no columns are bound, when the number is out of range, or when this column was left
// for SQLGetData.
const OdbcStatement::FixedColumn* OdbcStatement::boundColumn(int column) const {
    if (!fixedBound_ || column < 1 || column > static_cast<int>(fixed_.size())) return nullptr;
    const FixedColumn& fixed = fixed_[static_cast<std::size_t>(column - 1)];
    return fixed.cType != 0 ? &fixed : nullptr;
}

// Bound integers, reals and time stamps come from their rooms; a bound text, and any unbound
// column, go by the column's described type. A time stamp becomes its text.
int OdbcStatement::readValue(int column, SqlValue& value) {
    if (const FixedColumn* fixed = boundColumn(column)) {
        if (fixed->indicator == SQL_NULL_DATA) {
            value = std::monostate{};
            return kOk;
        }
        switch (fixed->cType) {
            case SQL_C_SBIGINT: value = fixed->integer; return kOk;
            case SQL_C_DOUBLE: value = fixed->real; return kOk;
            case SQL_C_TYPE_TIMESTAMP: value = timeText(layerStamp(fixed->time)); return kOk;
            default: break;  // a text: readWhole() below takes it from its room
        }
    }
    short type = 0, scale = 0;
    if (const int rc = columnType(column, type, scale); rc != kOk) return rc;
    bool null = false;
    int rc = kOk;
    switch (readAs(type)) {
        case ReadAs::Integer: {
            std::int64_t read = 0;
            rc = readInt(column, read, null);
            if (rc == kOk && !null) value = read;
            break;
        }
        case ReadAs::Real: {
            double read = 0;
            rc = readReal(column, read, null);
            if (rc == kOk && !null) value = read;
            break;
        }
        case ReadAs::Time: {
            // Written by readTime() whenever the column is not null.
            tagTIMESTAMP_STRUCT read;
            rc = readTime(column, read, null);
            if (rc == kOk && !null) value = timeText(read);
            break;
        }
        // A decimal whose whole text is an integer that fits 64 bits becomes an integer, else a
        // double: "42" gives 42, "42.50" gives 42.5, and twenty nines overflow into a double.
        case ReadAs::Decimal: {
            std::string read;
            rc = readWhole(column, read, null);
            if (rc != kOk || null) break;
            std::int64_t whole = 0;
            const auto [end, error] = std::from_chars(read.data(), read.data() + read.size(), whole);
            if (error == std::errc{} && end == read.data() + read.size()) value = whole;
            else value = std::strtod(read.c_str(), nullptr);
            break;
        }
        case ReadAs::Text: {
            // Reusing a string already held there lets the read keep its storage.
            if (!std::holds_alternative<std::string>(value)) value.emplace<std::string>();
            rc = readWhole(column, std::get<std::string>(value), null);
            break;
        }
    }
    // Each type's branch leaves a null to this line.
    if (rc == kOk && null) value = std::monostate{};
    return rc;
}

// A text column of the current row: from the room the fetch converted it into when it fitted
// there, else as readText() reads it.
int OdbcStatement::readWhole(int column, std::string& value, bool& null) {
    // A bound room answers only when its text fit; otherwise readText() reads it through
    // SQLGetData.
    const FixedColumn* fixed = boundColumn(column);
    if (fixed != nullptr && fixed->cType == SQL_C_WCHAR) {
        if (fixed->indicator == SQL_NULL_DATA) {
            null = true;
            return kOk;
        }
        // The whole text fits in 128 characters, 256 bytes; a longer text, or a negative
        // SQL_NO_TOTAL, is read again.
        if (fixed->indicator >= 0 && static_cast<std::size_t>(fixed->indicator) <= kBoundTextRoom * sizeof(char16_t)) {
            null = false;
            value.clear();
            appendUtf8(value, std::u16string_view(fixed->text.get(), static_cast<std::size_t>(fixed->indicator) / sizeof(char16_t)));
            return kOk;
        }
    }
    return readText(column, value, null);
}

// The driver's cursor is closed only when open on a usable handle, but the flag is cleared either
// way, so fetch() refuses until the next execute().
void OdbcStatement::closeCursor() {
    if (cursorOpen_ && usable()) SQLFreeStmt(stmt_, SQL_CLOSE);
    cursorOpen_ = false;
}

}  // namespace mmdb::db::odbc
