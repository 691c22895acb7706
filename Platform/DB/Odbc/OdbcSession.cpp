#include "Platform/DB/Odbc/OdbcSession.h"

#include <chrono>
#include <string_view>

#include "Platform/DB/Odbc/ConnectBackoff.h"
#include "Platform/DB/Odbc/ConnectionString.h"
#include "Platform/DB/Odbc/OdbcConnection.h"
#include "Platform/DB/Odbc/OdbcStatement.h"
#include "Platform/DB/Odbc/ServerSettings.h"
#include "Platform/DB/Postgres/PostgresSchema.h"
#include "Platform/DB/Postgres/PostgresStatements.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/RowCodec.h"
#include "Platform/DB/RowFill.h"
#include "Platform/DB/Sql/SqlTokenizer.h"
#include "Platform/DB/TableDirectory.h"

namespace mmdb::db {
namespace {

thread_local std::string openFailure;

// Whether a statement only reads: its first word. (A write hidden in a function call would be
// taken for a read; no text of the library does that.)
bool readsOnly(std::string_view sql) {
    for (const sql::Token& token : sql::tokenize(sql)) {
        if (sql::isTrivia(token)) continue;
        if (token.kind == sql::TokenKind::Operator && token.text == "(") continue;
        return token.kind == sql::TokenKind::Identifier &&
               (sql::equalsIgnoreCase(token.text, "SELECT") || sql::equalsIgnoreCase(token.text, "VALUES") ||
                sql::equalsIgnoreCase(token.text, "SHOW"));
    }
    return true;
}

class OdbcSession;

class OdbcBackendStatement final : public BackendStatement {
public:
    OdbcBackendStatement(OdbcSession& session, odbc::OdbcConnection& connection);
    int prepare(std::string_view sql);

    std::string_view sql() const override { return statement_.sql(); }
    int parameterCount() const override { return parameters_; }
    bool readOnly() const override { return readOnly_; }

    void bindNull(int index) override { statement_.bindNull(index); }
    void bindInteger(int index, std::int64_t value) override { statement_.bindInt(index, value); }
    void bindReal(int index, double value) override { statement_.bindReal(index, value); }
    void bindText(int index, std::string_view text, bool) override { statement_.bindText(index, admitText(index, text)); }
    void bindTimeStamp(int index, const tagTIMESTAMP_STRUCT& stamp) { statement_.bindTime(index, stamp); }
    int bindFields(int first, const TableDesc& desc, const void* row, const ColumnDesc* skip) override {
        return rowfill::bindRecordFields(*this, first, desc, row, skip);
    }
    void bindField(int index, const ColumnDesc& column, const void* row) override {
        rowfill::bindRecordField(*this, index, column, row);
    }

    int step() override;
    void reset() override {
        clearRefusal();
        statement_.closeCursor();
        running_ = false;
    }

    int columnCount() const override { return columns_; }
    std::int64_t columnInteger(int column) const override { return asInt(row_[static_cast<std::size_t>(column)]); }
    void readValue(int column, SqlValue& into) const override { into = row_[static_cast<std::size_t>(column)]; }
    void readRow(const TableDesc& desc, void* row, long long* indicators, bool asCopied) const override {
        mmdb::db::readRow(row_, desc, row, indicators, asCopied);
    }

private:
    int fetchRow();

    OdbcSession& session_;
    // The driver's statement: mutable since reading a column moves its cursor.
    mutable odbc::OdbcStatement statement_;
    int parameters_ = 0;
    int columns_ = 0;
    bool readOnly_ = true;
    bool running_ = false;
    // The current row, read whole when fetched: the driver gives each column once.
    ResultRow row_;
};

class OdbcSession final : public BackendSession {
public:
    OdbcSession(ServerDatabase server, DatabaseTarget target) : server_(std::move(server)), target_(target) {}

    int open();
    int learnPreparation();

    sql::Target dialect() const override { return sql::Target::Postgres; }
    int prepare(std::string_view sql, std::unique_ptr<BackendStatement>& out) override;
    int beginTransaction() override;
    int command(std::string_view sql) override { return noted(connection_.transactionCommand(sql)); }
    int commitTransaction() override;
    void rollbackTransaction() override;
    int changes() const override { return changes_; }
    std::int64_t lastInsertId() const override;
    // The serial value comes back with the insert's own answer instead of a query after it.
    std::string insertGivingSerial(std::string_view insert, const ColumnDesc& serial) const override {
        return postgres::insertGivingSerialSql(insert, serial.name);
    }
    std::string pinInsertedRow(std::string_view table) const override;
    std::vector<std::string> tableDdl(const TableDesc& desc) override;
    std::string indexDdl(std::string_view table, int, std::string_view columns) const override {
        return postgres::postgresIndexDdl(table, columns);
    }
    std::string schemaText(std::string_view embeddedDdl) const override { return postgres::postgresFromEmbeddedDdl(embeddedDdl); }
    std::vector<std::string> schemaEndDdl() const override { return {postgres::postgresFollowExplicitIdsSql()}; }
    std::vector<std::string> functionDdl(std::string_view name, int argumentCount, std::string_view query,
                                         const std::vector<std::string>& columns) const override {
        return {postgres::postgresFunctionDdl(name, argumentCount, query, columns)};
    }
    int drawCounter(const std::string& name, const long long* restartAbove, long long& value) override;
    // The named locks are the server's advisory locks (PostgresNamedLocks.cpp).
    bool drawsCheckNamedLocks() const override { return true; }
    int drawCounterUnlessLocked(const std::string& name, std::uint64_t lockKey, long long& value) override {
        return draw(name, &lockKey, value);
    }
    std::unique_ptr<BackendSession> openAnother(std::string& failure) const override;
    std::string_view transactionLockSql() const override { return postgres::kTransactionLockSql; }
    std::string_view transactionUnlockSql() const override { return postgres::kTransactionUnlockSql; }
    std::optional<std::int64_t> transactionMark() override;
    bool committed(std::int64_t mark) override;

    // Keeps the text of a failure (the connection's) and notes a lost connection.
    int noted(int rc) {
        if (rc == kOk || rc == kNoData) return rc;
        lastError_ = connection_.lastError();
        if (connection_.lost()) lost_ = true;
        return rc;
    }
    void setChanges(int changes) { changes_ = changes; }

private:
    ServerDatabase server_;
    DatabaseTarget target_;
    mutable odbc::OdbcConnection connection_;
    int changes_ = 0;
    bool setUp_ = false;  // the database's one-time setup ran on this connection
    mutable std::unique_ptr<odbc::OdbcStatement> lastValue_;  // SELECT lastval(), prepared once
    mutable std::unordered_map<std::string, std::string> identityColumns_;  // see identityColumn()
    std::string identityColumn(std::string_view table) const;
    // The counter draw (with the lock's check, and without), the step that makes draws durable
    // and the restart: each prepared on first use and kept.
    std::unique_ptr<odbc::OdbcStatement> drawCounter_;
    std::unique_ptr<odbc::OdbcStatement> drawCounterUnlessLocked_;
    std::unique_ptr<odbc::OdbcStatement> makeDrawsDurable_;
    std::unique_ptr<odbc::OdbcStatement> restartCounter_;
    odbc::OdbcStatement* keptStatement(std::unique_ptr<odbc::OdbcStatement>& kept, std::string_view sql, int& rc);
    int draw(const std::string& name, const std::uint64_t* lockKey, long long& value);
    int restart(const std::string& name, long long above, long long& value);
};

// ---- OdbcBackendStatement -----------------------------------------------------------------------

OdbcBackendStatement::OdbcBackendStatement(OdbcSession& session, odbc::OdbcConnection& connection)
    : session_(session), statement_(connection) {
    statement_.fetchFixedColumns();  // its rows are read whole, by readValue()
}

int OdbcBackendStatement::prepare(std::string_view sql) {
    if (const int rc = session_.noted(statement_.prepare(sql)); rc != kOk) return rc;
    parameters_ = statement_.parameterCount();
    readOnly_ = readsOnly(sql);
    return kOk;
}

int OdbcBackendStatement::fetchRow() {
    const int rc = session_.noted(statement_.fetch());
    if (rc != kOk) {
        running_ = false;
        return rc;
    }
    if (row_.size() != static_cast<std::size_t>(columns_)) row_.resize(static_cast<std::size_t>(columns_));
    for (int i = 0; i < columns_; ++i)
        if (const int read = session_.noted(statement_.readValue(i + 1, row_[static_cast<std::size_t>(i)])); read != kOk)
            return read;
    return kOk;
}

int OdbcBackendStatement::step() {
    if (running_) return fetchRow();
    if (const int refused = refusal(session_); refused != kOk) return refused;
    const int rc = session_.noted(statement_.execute());
    if (rc != kOk) return rc;
    session_.setChanges(static_cast<int>(statement_.rowsAffected()));
    columns_ = statement_.columnCount();
    if (columns_ == 0) return kNoData;  // a write: done
    running_ = true;
    return fetchRow();
}

// ---- OdbcSession --------------------------------------------------------------------------------

int OdbcSession::open() {
    std::string password;
    std::string error;
    if (!server_.passwordFile.empty() && !odbc::readPasswordFile(server_.passwordFile, password, error)) {
        lastError_ = error;
        return kConnectionFailed;
    }
    // A server that is full or starting up is asked again after a while, within the caller's
    // busy time-out; any other refusal answers at once.
    odbc::ConnectBackoff backoff{std::chrono::milliseconds(server_.busyTimeoutMs)};
    int rc = kOk;
    while ((rc = connection_.connect(server_.connectionString, password)) != kOk &&
           odbc::isPassingRefusal(connection_.lastSqlState(), connection_.lastError()) && backoff.wait()) {
    }
    odbc::wipeSecret(password);
    for (const std::string& sql : postgres::sessionStartSql(server_.busyTimeoutMs, server_.answerTimeoutMs))
        if (rc == kOk) rc = connection_.execute(sql);
    // The server's own limit ends a statement that runs too long; this one, a little later, a
    // server that no longer answers at all.
    if (server_.answerTimeoutMs > 0)
        connection_.setAnswerTimeout(std::chrono::milliseconds(server_.answerTimeoutMs) + std::chrono::seconds(2));
    if (rc == kOk) rc = learnPreparation();
    if (rc != kOk) lastError_ = connection_.lastError();
    return rc;
}

// Whether the driver prepares statements on the server (its default; a data source may turn it
// off): then a statement sees itself among the session's prepared statements, and the server
// refuses to run a prepared statement whose result columns would change, so their types are
// described once per statement instead of after every run.
int OdbcSession::learnPreparation() {
    odbc::OdbcStatement probe(connection_);
    int rc = probe.prepare(postgres::kPreparedOnServerSql);
    if (rc == kOk) rc = probe.execute();
    if (rc == kOk) rc = probe.fetch();
    std::int64_t seen = 0;
    bool null = true;
    if (rc == kOk) rc = probe.readInt(1, seen, null);
    if (rc != kOk) return rc;
    connection_.setResultsKeepTheirShape(!null && seen > 0);
    return kOk;
}

int OdbcSession::prepare(std::string_view sql, std::unique_ptr<BackendStatement>& out) {
    if (const int refused = refusedStatement(sql); refused != kOk) return refused;
    auto statement = std::make_unique<OdbcBackendStatement>(*this, connection_);
    if (const int rc = statement->prepare(sql); rc != kOk) return rc;
    out = std::move(statement);
    return kOk;
}

int OdbcSession::beginTransaction() { return noted(connection_.setAutocommit(false)); }

int OdbcSession::commitTransaction() {
    int rc = noted(connection_.commit());
    if (rc != kOk) connection_.rollback();
    const int autocommit = noted(connection_.setAutocommit(true));
    return rc != kOk ? rc : autocommit;
}

void OdbcSession::rollbackTransaction() {
    connection_.rollback();
    connection_.setAutocommit(true);
}

std::int64_t OdbcSession::lastInsertId() const {
    if (lastValue_ == nullptr) {
        lastValue_ = std::make_unique<odbc::OdbcStatement>(connection_);
        if (lastValue_->prepare(postgres::kLastSerialSql) != kOk) {
            lastValue_.reset();
            return 0;
        }
    }
    std::int64_t value = 0;
    bool null = true;
    if (lastValue_->execute() == kOk && lastValue_->fetch() == kOk) lastValue_->readInt(1, value, null);
    lastValue_->closeCursor();
    return null ? 0 : value;
}

std::string OdbcSession::pinInsertedRow(std::string_view table) const {
    // The insertion-order column of a table is its serial column, or the rowid it has without one.
    const TableDesc* desc = findTable(table);
    const std::string column = desc != nullptr ? (desc->hasSerial() ? postgres::postgresIdentifier(desc->serialColumn) : "rowid")
                                               : identityColumn(table);
    return postgres::pinInsertedRowSql(table, column);
}

// A table no record describes may have a serial column of its own (its rowid is then computed
// from it and cannot be set): the server's catalogue names it. Asked once per table.
std::string OdbcSession::identityColumn(std::string_view table) const {
    const auto known = identityColumns_.find(std::string(table));
    if (known != identityColumns_.end()) return known->second;
    odbc::OdbcStatement query(connection_);
    std::string column = "rowid";
    if (query.prepare(postgres::kIdentityColumnSql) == kOk) {
        query.bindText(1, table);
        bool null = true;
        std::string name;
        if (query.execute() == kOk && query.fetch() == kOk && query.readText(1, name, null) == kOk && !null)
            column = postgres::postgresIdentifier(name);
    }
    identityColumns_.emplace(std::string(table), column);
    return column;
}

std::vector<std::string> OdbcSession::tableDdl(const TableDesc& desc) {
    std::vector<std::string> statements;
    if (!setUp_) statements = postgres::postgresSetupSql();
    setUp_ = true;
    for (std::string& sql : postgres::postgresTableDdl(desc)) statements.push_back(std::move(sql));
    if (desc.hasSerial()) statements.push_back(postgres::postgresFollowExplicitIdsSql(desc.name));
    return statements;
}

odbc::OdbcStatement* OdbcSession::keptStatement(std::unique_ptr<odbc::OdbcStatement>& kept, std::string_view sql,
                                               int& rc) {
    if (kept == nullptr) {
        auto made = std::make_unique<odbc::OdbcStatement>(connection_);
        if ((rc = noted(made->prepare(sql))) != kOk) return nullptr;
        kept = std::move(made);
    }
    return kept.get();
}

int OdbcSession::drawCounter(const std::string& name, const long long* restartAbove, long long& value) {
    return restartAbove != nullptr ? restart(name, *restartAbove, value) : draw(name, nullptr, value);
}

// One round trip for the draw (and the lock's check), and a second one, where the session commits
// synchronously, that makes it durable before the value is handed out (PostgresStatements.h says
// why the draw itself does not wait for the disk).
int OdbcSession::draw(const std::string& name, const std::uint64_t* lockKey, long long& value) {
    int rc = kOk;
    odbc::OdbcStatement* draw = lockKey != nullptr
                                    ? keptStatement(drawCounterUnlessLocked_, postgres::drawCounterSql(true), rc)
                                    : keptStatement(drawCounter_, postgres::drawCounterSql(false), rc);
    if (draw == nullptr) return rc;
    int parameter = 1;
    if (lockKey != nullptr) draw->bindInt(parameter++, static_cast<std::int64_t>(*lockKey));
    draw->bindText(parameter, name);
    std::int64_t durable = 0;
    std::int64_t drawn = 0;
    bool durableNull = true;
    bool drawnNull = true;
    if ((rc = noted(draw->execute())) == kOk && (rc = noted(draw->fetch())) == kOk &&
        (rc = noted(draw->readInt(1, durable, durableNull))) == kOk)
        rc = noted(draw->readInt(2, drawn, drawnNull));
    draw->closeCursor();
    if (rc == kNoData) {
        setLastError("the counter draw gave no row");
        rc = kServerError;
    }
    if (rc != kOk) return rc;
    if (drawnNull) return kNoData;  // the lock is held exclusively: nothing was drawn
    if (durable == 1) {
        // A failure here hands the value out to no one: it is lost if the draw was, or skipped.
        odbc::OdbcStatement* durability = keptStatement(makeDrawsDurable_, postgres::kMakeDrawsDurableSql, rc);
        if (durability == nullptr) return rc;
        rc = noted(durability->execute());
        durability->closeCursor();
        if (rc != kOk) return rc;
    }
    value = drawn;
    return kOk;
}

int OdbcSession::restart(const std::string& name, long long above, long long& value) {
    int rc = kOk;
    odbc::OdbcStatement* restart = keptStatement(restartCounter_, postgres::kRestartCounterSql, rc);
    if (restart == nullptr) return rc;
    restart->bindText(1, name);
    restart->bindInt(2, above);
    if ((rc = noted(restart->execute())) != kOk) return rc;
    // A restart that changed no row gives no rows at all (the driver opens no result for it).
    if (restart->rowsAffected() == 0) return kNoData;
    std::int64_t drawn = 0;
    bool null = false;
    if ((rc = noted(restart->fetch())) == kOk) rc = noted(restart->readInt(1, drawn, null));
    restart->closeCursor();
    if (rc != kOk) return rc;
    value = drawn;
    return kOk;
}

std::unique_ptr<BackendSession> OdbcSession::openAnother(std::string& failure) const {
    auto session = std::make_unique<OdbcSession>(server_, target_);
    if (session->open() == kOk) return session;
    failure = session->lastError();
    return nullptr;
}

// The server's id of the transaction, which outlives the session: its status is asked of the
// server afterwards.
std::optional<std::int64_t> OdbcSession::transactionMark() {
    odbc::OdbcStatement query(connection_);
    std::int64_t id = 0;
    bool null = true;
    if (query.prepare(postgres::kTransactionIdSql) != kOk || query.execute() != kOk || query.fetch() != kOk ||
        query.readInt(1, id, null) != kOk || null)
        return std::nullopt;
    return id;
}

bool OdbcSession::committed(std::int64_t mark) {
    odbc::OdbcStatement query(connection_);
    std::int64_t done = 0;
    bool null = true;
    if (query.prepare(postgres::kTransactionCommittedSql) != kOk) return false;
    query.bindInt(1, mark);
    return query.execute() == kOk && query.fetch() == kOk && query.readInt(1, done, null) == kOk && !null && done == 1;
}

}  // namespace

std::unique_ptr<BackendSession> openOdbcSession(const ServerDatabase& server, DatabaseTarget target, int& rc) {
    auto session = std::make_unique<OdbcSession>(server, target);
    rc = session->open();
    if (rc != kOk) {
        openFailure = session->lastError();
        return nullptr;
    }
    return session;
}

const std::string& lastOpenFailure() { return openFailure; }

}  // namespace mmdb::db
