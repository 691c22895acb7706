#include "Platform/DB/Connection.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <span>

#include "Platform/DB/BackendFactory.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/Dialect.h"
#include "Platform/DB/ServerDatabase.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/StandIns.h"
#include "Platform/DB/TableDirectory.h"
#include "Platform/DB/TimeText.h"

namespace mmdb::db {
namespace {

constexpr std::size_t kMaxCachedStatements = 512;
constexpr std::size_t kMaxPlans = 1024;

// ---- The files in force -------------------------------------------------------------------

std::mutex filesMutex;
std::optional<DatabaseFiles> files;
std::optional<ServerDatabase> server;  // in place of the files when set
std::atomic<std::uint64_t> filesGeneration{1};

std::filesystem::path beside(const std::filesystem::path& main, const char* suffix) {
    return main.parent_path() / (main.stem().string() + suffix + main.extension().string());
}

// Binds one value (a SqlValue, or a literal's value) to the parameter at `index`.
template <class Value>
void bindValue(BackendStatement& stmt, int index, const Value& value) {
    std::visit([&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) stmt.bindNull(index);
        else if constexpr (std::is_same_v<T, std::int64_t>) stmt.bindInteger(index, v);
        else if constexpr (std::is_same_v<T, double>) stmt.bindReal(index, v);
        else stmt.bindText(index, v, false);
    }, value);
}

// Binds the values from `index` on, as far as the statement's `wanted` parameters go; answers
// the index after the last one bound.
int bindValues(BackendStatement& stmt, std::span<const SqlValue> values, int index, int wanted) {
    for (const SqlValue& value : values) {
        if (index > wanted) break;
        bindValue(stmt, index++, value);
    }
    return index;
}

// Binds NULL to the parameters from `index` to `wanted`. Every parameter is bound on every use,
// so a statement given back keeps its bindings until the next use replaces them all.
void bindNullsFrom(BackendStatement& stmt, int index, int wanted) {
    for (; index <= wanted; ++index) stmt.bindNull(index);
}

// The thread's connection to the main database, also reached through a plain pointer: a
// thread-local object with a destructor costs a guard check and a second look-up on every use.
thread_local Connection* mainOfThread = nullptr;

struct ThreadConnections {
    std::unique_ptr<Connection> main;
    std::unique_ptr<Connection> counters;
    ~ThreadConnections() { mainOfThread = nullptr; }
};
thread_local ThreadConnections threadConnections;

// The database in force and the generation it was opened as, read together.
struct DatabaseInForce {
    std::optional<DatabaseFiles> files;
    std::optional<ServerDatabase> server;
    std::uint64_t generation = 0;
};

// Set while this thread reads the settings: the open may run statements of its own (stand-ins'
// DDL), which find the database already open.
thread_local bool readingSettings = false;

// When no database was opened before the first connection, the settings name it: read once for
// the process, by the first thread that gets here while the others wait for it, so that no
// thread's connection is made stale by the open.
DatabaseInForce databaseInForce() {
    static std::once_flag settingsRead;
    if (!readingSettings)
        std::call_once(settingsRead, [] {
            bool opened = false;
            {
                std::lock_guard lock(filesMutex);
                opened = files || server;
            }
            readingSettings = true;
            if (!opened) openDatabaseFromSettings();
            readingSettings = false;
        });
    std::lock_guard lock(filesMutex);
    return {files, server, filesGeneration.load(std::memory_order_acquire)};
}

// A session of the database in force: the server's, or the files'.
std::unique_ptr<BackendSession> openSession(const DatabaseInForce& database, Connection::Target target, int& rc) {
    if (database.server) return openBackendSession(*database.server, target, rc);
    if (database.files) return openBackendSession(*database.files, target, rc);
    rc = kNotOpen;
    return nullptr;
}

}  // namespace

void bindParameters(BackendStatement& stmt, std::span<const SqlValue> parameters, int index) {
    const int wanted = stmt.parameterCount();
    bindNullsFrom(stmt, bindValues(stmt, parameters, index, wanted), wanted);
}

// ---- Database files -------------------------------------------------------------------------

void openDatabase(DatabaseFiles requested) {
    if (requested.history.empty()) requested.history = beside(requested.main, "-history");
    if (requested.counters.empty()) requested.counters = beside(requested.main, "-counters");
    {
        std::lock_guard lock(filesMutex);
        files = std::move(requested);
        server.reset();
        useDialect(sql::Target::Sqlite);
        filesGeneration.fetch_add(1, std::memory_order_acq_rel);
    }
    installBuiltIns();
}

void openServerDatabase(ServerDatabase requested) {
    {
        std::lock_guard lock(filesMutex);
        server = std::move(requested);
        files.reset();
        useDialect(sql::Target::Postgres);
        filesGeneration.fetch_add(1, std::memory_order_acq_rel);
    }
    installBuiltIns();
}

std::optional<ServerDatabase> currentServerDatabase() {
    std::lock_guard lock(filesMutex);
    return server;
}

std::optional<DatabaseFiles> currentDatabase() {
    std::lock_guard lock(filesMutex);
    return files;
}

void closeDatabase() {
    std::lock_guard lock(filesMutex);
    files.reset();
    server.reset();
    filesGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// ---- Statement leases -----------------------------------------------------------------------

StatementLease::StatementLease(StatementLease&& other) noexcept
    : owner_(other.owner_), stmt_(other.stmt_), cached_(other.cached_), oneUse_(std::move(other.oneUse_)) {
    other.stmt_ = nullptr;
}

StatementLease& StatementLease::operator=(StatementLease&& other) noexcept {
    if (this != &other) {
        release();
        owner_ = other.owner_;
        stmt_ = other.stmt_;
        cached_ = other.cached_;
        oneUse_ = std::move(other.oneUse_);
        other.stmt_ = nullptr;
    }
    return *this;
}

StatementLease::~StatementLease() { release(); }

void StatementLease::release() {
    if (stmt_ != nullptr) owner_->giveBack(*this);
    stmt_ = nullptr;
    oneUse_.reset();
}

// ---- Connection -----------------------------------------------------------------------------

Connection::Connection(std::unique_ptr<BackendSession> session, std::uint64_t generation)
    : session_(std::move(session)), generation_(generation) {
    static std::atomic<std::uint64_t> serials{0};
    serial_ = serials.fetch_add(1, std::memory_order_relaxed) + 1;
}

Connection* Connection::forThread(Target target, int& rc) {
    const std::uint64_t generation = filesGeneration.load(std::memory_order_acquire);
    if (Connection* known = mainOfThread;
        target == Target::Main && known != nullptr && known->generation_ == generation && !known->session_->lost())
        return known;
    std::unique_ptr<Connection>& slot = target == Target::Main ? threadConnections.main : threadConnections.counters;
    if (target == Target::Main) mainOfThread = nullptr;
    // A connection of a database opened since, or to a server that was lost, is made anew, but
    // only once no statement of it is leased and no transaction is open on it.
    if (slot && (slot->busy() || (slot->generation_ == generation && !slot->session_->lost()))) {
        if (target == Target::Main && slot->generation_ == generation) mainOfThread = slot.get();
        return slot.get();
    }
    slot.reset();

    const DatabaseInForce database = databaseInForce();
    std::unique_ptr<BackendSession> session = openSession(database, target, rc);
    if (session == nullptr) return nullptr;
    slot.reset(new Connection(std::move(session), database.generation));
    if (target == Target::Main) mainOfThread = slot.get();
    return slot.get();
}

Connection* Connection::current(Target target) {
    return (target == Target::Main ? threadConnections.main : threadConnections.counters).get();
}

// ---- After fork() -------------------------------------------------------------------------------

// A forked child has one thread, the one that forked, with that thread's connections: sessions of
// the parent, which the parent goes on using (a server's session on its socket, the embedded
// database's connection and its locks). Using one would speak on the parent's session; closing
// one would end it, or clean up files under the parent. So the child sets them aside, kept
// reachable and never freed, and the thread's next statement opens a connection of the child's
// own. Other threads' connections are not the child's to reach: no thread of the child runs them.
void Connection::setAsideInForkedChild() {
    static auto* const setAside = new std::vector<std::unique_ptr<Connection>>;
    mainOfThread = nullptr;
    for (std::unique_ptr<Connection>* slot : {&threadConnections.main, &threadConnections.counters}) {
        if (*slot == nullptr) continue;
        (*slot)->inherited_ = true;
        setAside->push_back(std::move(*slot));
    }
}

// The files in force are held while the process forks, so that the child's copy is whole.
const bool Connection::followsForks_ =
    ::pthread_atfork([] { filesMutex.lock(); }, [] { filesMutex.unlock(); },
                     [] {
                         filesMutex.unlock();
                         setAsideInForkedChild();
                     }) == 0;

Connection::~Connection() {
    // The statements go before the session they belong to.
    recentTexts_ = {};
    cache_.clear();
}

int Connection::prepareNative(const SqlText& text, StatementLease& out) {
    return prepareNative(text.sql, text.parameters, out);
}

int Connection::prepareNative(std::string_view sql, std::span<const SqlValue> parameters, StatementLease& out) {
    CachedStatement* entry = nullptr;
    const int rc = lease(sql, entry, out);
    if (rc == kOk) bindParameters(*out.get(), parameters);
    return rc;
}

int Connection::lease(std::string_view sql, CachedStatement*& entry, StatementLease& out) {
    session_->beforeStatement();
    if (out) out.release();
    const bool lookedUp = entry == nullptr;
    if (lookedUp) {
        if (auto* known = recentTexts_.find(sql)) {
            entry = &known->second;
        } else if (const auto found = cache_.find(sql); found != cache_.end()) {
            entry = &found->second;
            recentTexts_.remember(sql, &*found);
        }
    }
    // `out` was released above: it takes the statement as it is.
    out.owner_ = this;
    out.cached_ = nullptr;
    if (entry != nullptr && !entry->inUse) {
        entry->inUse = true;
        out.cached_ = entry;
        out.stmt_ = entry->stmt.get();
        ++leases_;
        return kOk;
    }
    std::unique_ptr<BackendStatement> stmt;
    if (const int rc = session_->prepare(sql, stmt); rc != kOk) return noteFailure(rc);
    ++leases_;
    if (entry == nullptr && cache_.size() < kMaxCachedStatements) {
        auto& cached = *cache_.emplace(std::string(sql), CachedStatement{std::move(stmt), true, {}}).first;
        entry = &cached.second;
        if (lookedUp) recentTexts_.remember(sql, &cached);
        out.cached_ = entry;
        out.stmt_ = entry->stmt.get();
        return kOk;
    }
    out.oneUse_ = std::move(stmt);
    out.stmt_ = out.oneUse_.get();
    return kOk;
}

void Connection::giveBack(StatementLease& lease) {
    if (lease.cached_ != nullptr) lease.cached_->inUse = false;
    --leases_;
    if (inherited_) [[unlikely]] {
        // A statement of the parent's session: neither reset nor freed.
        static_cast<void>(lease.oneUse_.release());
        return;
    }
    lease.stmt_->reset();
}

// ---- Planned statements -----------------------------------------------------------------------

Connection::Plan* Connection::plan(const PlannedText& text) {
    if (!text.plannable_) return nullptr;
    // A plan knows which literals meet time-stamp columns, as the table directory says.
    const std::uint64_t version = tableDirectoryVersion();
    if (version != plansVersion_) {
        plans_.clear();
        plansVersion_ = version;
    }
    const PlannedText::Room& room = *text.room_;
    auto found = plans_.find(room.key);
    if (found == plans_.end()) {
        if (plans_.size() >= kMaxPlans) return nullptr;
        Plan made;
        const sql::Target dialect = session_->dialect();
        for (const PlannedText::Piece& piece : room.pieces) {
            if (!piece.fragment) {
                // The layer's own text is SQLite's, which a server takes once its names are
                // quoted as the server's schema writes them.
                made.sql += dialect == sql::Target::Sqlite ? std::string(piece.text)
                                                           : sql::translate(piece.text, {}, dialect);
                continue;
            }
            made.fragments.push_back(sql::planLiterals(piece.text, sql::TimeColumns{text.own_, &findTable}, dialect));
            made.sql += made.fragments.back().sql;
        }
        found = plans_.emplace(room.key, std::move(made)).first;
    }
    Plan& made = found->second;
    const std::span<const sql::Token> literals(room.literals);
    std::size_t f = 0;
    for (const PlannedText::Piece& piece : room.pieces)
        if (piece.fragment &&
            !made.fragments[f++].fits(literals.subspan(piece.firstLiteral, piece.endLiteral - piece.firstLiteral)))
            return nullptr;
    return &made;
}

template <class Take>
void Connection::forEachPlannedLiteral(const PlannedText& text, const Plan& plan, Take&& take) {
    const PlannedText::Room& room = *text.room_;
    std::size_t f = 0;
    for (const PlannedText::Piece& piece : room.pieces) {
        if (!piece.fragment) continue;
        for (const sql::LiteralPlan::Source& source : plan.fragments[f++].sources)
            take(source.layerValue != 0 ? nullptr : &room.literals[piece.firstLiteral + source.literal], source.stamp,
                 source.layerValue);
    }
}

std::vector<SqlValue> Connection::plannedValues(const PlannedText& text, const Plan& plan) {
    std::vector<SqlValue> values = text.values_;
    forEachPlannedLiteral(text, plan, [&](const sql::Token* literal, bool stamp, int which) {
        if (literal == nullptr) return values.push_back(layerValue(which)), void();
        std::visit([&](auto&& v) { values.emplace_back(std::move(v)); }, sql::literalParameter(*literal, stamp).value);
    });
    return values;
}

void Connection::bindPlanned(const StatementLease& statement, const PlannedText& text, const Plan& plan) {
    BackendStatement& stmt = *statement.get();
    const int wanted = stmt.parameterCount();
    int index = bindValues(stmt, text.values_, 1, wanted);
    // The cached statement's literal texts are kept with it and bound where they are (its room
    // made ready at the first text); a statement prepared for one use has SQLite copy them.
    std::string* kept = plan.entry != nullptr && statement.cached_ == plan.entry ? &plan.entry->boundTexts : nullptr;
    auto keep = [&, ready = false](std::string_view plain) mutable {
        if (!ready) {
            std::size_t room = 0;  // the literals are parts of the fragments: no copy moves once made
            for (const PlannedText::Piece& piece : text.room_->pieces)
                if (piece.fragment) room += piece.text.size();
            kept->clear();
            kept->reserve(room);
            ready = true;
        }
        const char* at = kept->data() + kept->size();
        kept->append(plain);
        return at;
    };
    // The literals bound as toSqlite() gives them; a text that needs no change is not copied first.
    forEachPlannedLiteral(text, plan, [&](const sql::Token* layerOrLiteral, bool stamp, int which) {
        if (index > wanted) return;
        if (layerOrLiteral == nullptr) {
            bindValue(stmt, index++, layerValue(which));
            return;
        }
        const sql::Token& literal = *layerOrLiteral;
        if (const auto integer = sql::plainLiteralInteger(literal)) {
            stmt.bindInteger(index, *integer);
        } else if (const auto plain = sql::plainLiteralText(literal, stamp)) {
            if (kept != nullptr) stmt.bindText(index, std::string_view(keep(*plain), plain->size()), true);
            else stmt.bindText(index, *plain, false);
        } else {
            bindValue(stmt, index, sql::literalParameter(literal, stamp).value);
        }
        ++index;
    });
    bindNullsFrom(stmt, index, wanted);
}

int Connection::preparePlanned(PlannedText& text, StatementLease& out) {
    Plan* planned = plan(text);
    if (planned == nullptr) return prepareNative(text.build(), out);
    const int rc = lease(planned->sql, planned->entry, out);
    if (rc == kOk) bindPlanned(out, text, *planned);
    return rc;
}

int Connection::executePlanned(PlannedText& text, DBtran* tran, const SqlText* replay) {
    Plan* planned = plan(text);
    if (planned == nullptr) return executeNative(text.build(), tran, replay);
    lastRecorded_ = nullptr;
    StatementLease statement;
    int rc = lease(planned->sql, planned->entry, statement);
    if (rc != kOk) return rc;
    bindPlanned(statement, text, *planned);
    rc = stepToEnd(statement);
    if (rc != kNoData) return rc;
    // Only a write that record() keeps is copied into a record of its own.
    if (wouldRecord(tran) && !statement->readOnly())
        record(replay != nullptr ? *replay : SqlText{planned->sql, plannedValues(text, *planned)}, tran,
               replay == nullptr);
    return kOk;
}

int Connection::executeFields(std::string_view sql, EntryMemo& memo, const TableDesc& desc, const void* row,
                              const ColumnDesc* skip, std::span<const ColumnDesc* const> then, std::int64_t* given) {
    lastRecorded_ = nullptr;
    CachedStatement* entry = memo.connection_ == serial_ ? memo.entry_ : nullptr;
    StatementLease statement;
    int rc = lease(sql, entry, statement);
    if (rc != kOk) return rc;
    if (entry != nullptr) {
        memo.connection_ = serial_;
        memo.entry_ = entry;
    }
    BackendStatement& stmt = *statement.get();
    const int wanted = stmt.parameterCount();
    int index = stmt.bindFields(1, desc, row, skip);
    for (const ColumnDesc* column : then)
        if (index <= wanted) stmt.bindField(index++, *column, row);
    bindNullsFrom(stmt, index, wanted);
    if (given != nullptr) {
        rc = step(statement);
        if (rc == kNoData) return kMisuse;  // the write gave no row
        if (rc != kOk) return rc;
        *given = stmt.columnInteger(0);
    }
    rc = stepToEnd(statement);
    return rc == kNoData ? kOk : rc;
}

int Connection::step(StatementLease& statement) {
    if (inherited_) [[unlikely]] {
        session_->setLastError("the statement was begun before fork(): its connection is the parent process's");
        return kConnectionFailed;
    }
    const int rc = statement->step();
    return rc == kOk || rc == kNoData ? rc : noteFailure(rc);
}

int Connection::stepToEnd(StatementLease& statement) {
    int rc = kOk;
    do {
        rc = step(statement);
    } while (rc == kOk);
    return rc;
}

bool Connection::endsAfterRow(const StatementLease& statement) {
    // Only a cached statement is asked: its answer is read once and kept with it.
    return statement.cached_ != nullptr && statement->endsAfterRow();
}

// ---- Statements in SQL Server's dialect ---------------------------------------------------------

namespace {

// The kind of an input for the server's parameter types (see sql::typedPlaceholders()).
char inputKind(const SqlValue& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return *integer >= std::numeric_limits<std::int32_t>::min() && *integer <= std::numeric_limits<std::int32_t>::max()
                   ? 'i'
                   : 'l';
    if (std::holds_alternative<double>(value)) return 'r';
    return std::holds_alternative<std::string>(value) ? 's' : 'n';
}

}  // namespace

// The embedded database takes a statement as the text gives it. The server receives parameters
// untyped and would read a number bound where nothing types it as a text: there a statement is
// translated per kinds of its inputs, each number's `?` typed.
Connection::Translated& Connection::translated(std::string_view sql, std::span<const SqlValue> inputs) {
    const sql::Target dialect = session_->dialect();
    std::string_view key = sql;
    if (dialect == sql::Target::Sqlite) {
        if (auto* known = recentTranslations_.find(sql)) return known->second;
    } else {
        translationKey_.assign(sql);
        translationKey_ += '\0';
        for (const SqlValue& input : inputs) translationKey_ += inputKind(input);
        key = translationKey_;
    }
    auto found = translations_.find(key);
    if (found == translations_.end()) {
        Translated made;
        made.sql = sql::translateStatement(sql, made.order, dialect);
        if (dialect == sql::Target::Postgres && !sql::isUnsupported(made.sql))
            made.sql = sql::typedPlaceholders(made.sql, made.order, key.substr(sql.size() + 1));
        if (translations_.size() >= kMaxCachedStatements) {
            oneUseTranslation_ = std::move(made);
            return oneUseTranslation_;
        }
        found = translations_.emplace(std::string(key), std::move(made)).first;
    }
    if (dialect == sql::Target::Sqlite) recentTranslations_.remember(sql, &*found);
    return found->second;
}

void Connection::bindInputs(BackendStatement& stmt, const Translated& t, std::span<const SqlValue> inputs) {
    const int wanted = stmt.parameterCount();
    int index = 1;
    for (const int input : t.order) {
        if (index > wanted) return;
        if (sql::isLayerValue(input)) bindValue(stmt, index, layerValue(input));
        else if (static_cast<std::size_t>(input) < inputs.size()) bindValue(stmt, index, inputs[static_cast<std::size_t>(input)]);
        else stmt.bindNull(index);
        ++index;
    }
    bindNullsFrom(stmt, index, wanted);
}

int Connection::prepareStatement(std::string_view sql, std::span<const SqlValue> inputs, StatementLease& out) {
    Translated& t = translated(sql, inputs);
    const int rc = lease(t.sql, t.entry, out);
    if (rc == kOk) bindInputs(*out.get(), t, inputs);
    return rc;
}

SqlText Connection::statementAsRun(std::string_view sql, std::span<const SqlValue> inputs) {
    const Translated& t = translated(sql, inputs);
    SqlText text{t.sql, {}};
    text.parameters.reserve(t.order.size());
    for (const int input : t.order) {
        if (sql::isLayerValue(input)) text.parameters.push_back(layerValue(input));
        else if (static_cast<std::size_t>(input) < inputs.size()) text.parameters.push_back(inputs[static_cast<std::size_t>(input)]);
        else text.parameters.emplace_back();
    }
    return text;
}

int Connection::executeStatement(std::string_view sql, std::span<const SqlValue> inputs, DBtran* tran) {
    lastRecorded_ = nullptr;
    StatementLease statement;
    int rc = prepareStatement(sql, inputs, statement);
    if (rc != kOk) return rc;
    rc = stepToEnd(statement);
    if (rc != kNoData) return rc;
    if (wouldRecord(tran) && !statement->readOnly()) record(statementAsRun(sql, inputs), tran, true);
    return kOk;
}

int Connection::executeNative(const SqlText& text, DBtran* tran, const SqlText* replay) {
    lastRecorded_ = nullptr;
    StatementLease statement;
    int rc = prepareNative(text, statement);
    if (rc != kOk) return rc;
    rc = stepToEnd(statement);
    if (rc != kNoData) return rc;
    if (!statement->readOnly()) record(replay ? *replay : text, tran, replay == nullptr);
    return kOk;
}

}  // namespace mmdb::db
