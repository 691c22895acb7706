#include "Platform/DB/StandIns.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "Platform/DB/Connection.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/Sql/SqlTranslator.h"
#include "Platform/DB/Sqlite/SqliteSession.h"
#include "Platform/DB/Sqlite/TextCollation.h"
#include "Platform/DB/TextMemo.h"
#include "Platform/DB/TimeText.h"
#include "Platform/Util/TimeSource.h"

namespace mmdb::db {

// The room a thread keeps for its calls' inputs and result rows (see takeInputRoom()).
struct CallRoom {
    std::vector<ResultRow> rows;   // empty
    ResultRow row;                 // values of an earlier call, set anew by the next
    std::vector<SqlValue> inputs;  // the same
};

namespace {

struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const int x = foldCase(static_cast<unsigned char>(a[i]));
            const int y = foldCase(static_cast<unsigned char>(b[i]));
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};

// Hashing and equality of names without regard to case, for the procedure registry.
struct CaseInsensitiveHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        std::size_t hash = 14695981039346656037ull;  // FNV-1a over the folded bytes
        for (const char c : name) {
            hash ^= static_cast<std::size_t>(foldCase(static_cast<unsigned char>(c)));
            hash *= 1099511628211ull;
        }
        return hash;
    }
};

struct CaseInsensitiveEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (foldCase(static_cast<unsigned char>(a[i])) != foldCase(static_cast<unsigned char>(b[i]))) return false;
        return true;
    }
};

// A function's query in SQLite's dialect, translated once from the text registered.
struct SqliteQuery {
    explicit SqliteQuery(std::string_view registered)
        : sql(sql::translateStatement(registered, order, sql::Target::Sqlite)) {}
    std::vector<int> order;  // for each `?` of sql, the argument it takes
    std::string sql;
};

struct Function {
    int argumentCount;
    ScalarFunction body;  // or, when empty, the query
    std::string query;
    std::optional<SqliteQuery> sqlite;
};

struct TableFunction {
    std::vector<std::string> columns;
    int argumentCount;
    std::string query;
    SqliteQuery sqlite{query};
};

std::mutex registryMutex;
// Shared, so a call holds its stand-in without copying it while a replacement goes in.
std::unordered_map<std::string, std::shared_ptr<const ProcedureBody>, CaseInsensitiveHash, CaseInsensitiveEqual>
    procedures;
// Counts the registry's changes, so a thread's own memory of the stand-ins it called (see
// callProcedure) knows when to ask the registry again.
std::atomic<std::uint64_t> proceduresGeneration{1};
std::map<std::string, std::shared_ptr<Function>, CaseInsensitiveLess> functions;
// Replaced functions stay alive: a connection may still hold them until it re-installs.
std::vector<std::shared_ptr<Function>> retiredFunctions;
std::atomic<std::uint64_t> functionsGeneration{1};
std::map<std::string, std::shared_ptr<TableFunction>, CaseInsensitiveLess> tableFunctions;

SqlValue readArgument(sqlite3_value* value) {
    SqlValue read;
    readSqliteValue(read, value);
    return read;
}

// A column of the row the statement stands on, read through its value: one look-up of the
// column instead of one per question.
SqlValue readColumn(sqlite3_stmt* stmt, int i) { return readArgument(sqlite3_column_value(stmt, i)); }

void resultValue(sqlite3_context* context, const SqlValue& value) {
    std::visit([&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) sqlite3_result_null(context);
        else if constexpr (std::is_same_v<T, std::int64_t>) sqlite3_result_int64(context, v);
        else if constexpr (std::is_same_v<T, double>) sqlite3_result_double(context, v);
        else sqlite3_result_text(context, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }, value);
}

// Binds a function query's parameters to the arguments they name (NULL for one not given).
int bindArguments(sqlite3_stmt* stmt, const SqliteQuery& query, int argc, sqlite3_value* const* argv) {
    int rc = SQLITE_OK;
    for (std::size_t i = 0; rc == SQLITE_OK && i < query.order.size(); ++i) {
        const int argument = query.order[i];
        const int index = static_cast<int>(i) + 1;
        rc = argument < argc && argv[argument] != nullptr ? sqlite3_bind_value(stmt, index, argv[argument])
                                                          : sqlite3_bind_null(stmt, index);
    }
    return rc;
}

// Runs a query of a function body on the connection that called it, with the arguments as ?1…?n;
// onRow sees each row. Answers an SQLite code; the connection keeps the error text.
template <class OnRow>
int runFunctionQuery(sqlite3* db, const SqliteQuery& query, int argc, sqlite3_value** argv, OnRow onRow) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, query.sql.c_str(), static_cast<int>(query.sql.size()), &stmt, nullptr);
    if (rc == SQLITE_OK) rc = bindArguments(stmt, query, argc, argv);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) rc = onRow(stmt) ? SQLITE_OK : SQLITE_DONE;
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void callFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* function = static_cast<Function*>(sqlite3_user_data(context));
    if (!function->body) {
        sqlite3_result_null(context);
        sqlite3* db = sqlite3_context_db_handle(context);
        const int rc = runFunctionQuery(db, *function->sqlite, argc, argv, [&](sqlite3_stmt* stmt) {
            sqlite3_result_value(context, sqlite3_column_value(stmt, 0));
            return false;  // the first row is the answer
        });
        if (rc != SQLITE_OK) sqlite3_result_error(context, sqlite3_errmsg(db), -1);
        return;
    }
    std::vector<SqlValue> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) arguments.push_back(readArgument(argv[i]));
    try {
        resultValue(context, function->body(arguments));
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

// The database's own functions that the SQL texts call.
void registerBuiltIns() {
    functions.emplace("GetUTCDate", std::make_shared<Function>(Function{0, [](const std::vector<SqlValue>&) -> SqlValue {
        return clockText();
    }, {}, {}}));
    functions.emplace("NEWID", std::make_shared<Function>(Function{0, [](const std::vector<SqlValue>&) -> SqlValue {
        char text[37];
        auto word = [] { return static_cast<unsigned>(timeSource().random()) & 0xFFFFu; };
        std::snprintf(text, sizeof text, "%04X%04X-%04X-4%03X-%04X-%04X%04X%04X", word(), word(), word(),
                      word() & 0xFFFu, (word() & 0x3FFFu) | 0x8000u, word(), word(), word());
        return std::string(text);
    }, {}, {}}));
}

// Every statement asks (through functionsVersion()); after the first, asking is one load.
void ensureBuiltIns() {
    static const bool registered = [] {
        std::lock_guard lock(registryMutex);
        registerBuiltIns();
        return true;
    }();
    (void)registered;
}

// Set while this thread installs the shipped stand-ins: the schema call makes their functions.
thread_local bool installingBuiltIns = false;

// Makes an SQL function of the registry in the open database, where the back end keeps
// functions in the database (the server); the embedded database makes them per connection.
int makeInDatabase(std::string_view name, int argumentCount, std::string_view query,
                   const std::vector<std::string>& columns) {
    int rc = kOk;
    Connection* connection = Connection::forThread(Connection::Target::Main, rc);
    if (connection == nullptr) return rc;
    for (const std::string& ddl : connection->session().functionDdl(name, argumentCount, query, columns))
        if ((rc = connection->executeNative(SqlText{ddl, {}}, nullptr)) != kOk) return rc;
    return kOk;
}

ProcedureResult runSqlBody(const std::string& body, ProcedureCall& call) {
    ProcedureResult result;
    std::string_view rest = body;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string statement(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (statement.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        std::vector<ResultRow> rows;
        result.rc = call.query(statement, call.inputs(), rows);
        if (result.rc != kOk) return result;
        if (!rows.empty()) result.rows = std::move(rows);
    }
    return result;
}

// ---- Table-valued functions: an eponymous virtual table per function and connection -----------
// The table has the function's columns followed by one hidden column per argument; SQLite hands
// the arguments of "name(a, b, …)" to xFilter as equality constraints on the hidden columns.

std::mutex modulesMutex;
// The table functions created on each open connection; a connection's entries leave when SQLite
// destroys the module (connection closed, or the function replaced).
std::map<std::pair<sqlite3*, std::string>, const TableFunction*> installedModules;

struct ModuleAux {
    sqlite3* db;
    std::string name;
    std::shared_ptr<TableFunction> function;
};

struct FunctionTable : sqlite3_vtab {
    std::shared_ptr<TableFunction> function;
    sqlite3* db = nullptr;
};

struct FunctionCursor : sqlite3_vtab_cursor {
    std::vector<ResultRow> rows;
    std::vector<SqlValue> arguments;
    std::size_t at = 0;
};

std::string lowerName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

int tableConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** vtab, char**) {
    const auto* module = static_cast<ModuleAux*>(aux);
    std::string ddl = "CREATE TABLE x(";
    for (const std::string& column : module->function->columns) ddl += "\"" + column + "\", ";
    for (int i = 0; i < module->function->argumentCount; ++i) ddl += "arg" + std::to_string(i + 1) + " HIDDEN, ";
    ddl.resize(ddl.size() - 2);
    ddl += ")";
    if (const int rc = sqlite3_declare_vtab(db, ddl.c_str()); rc != SQLITE_OK) return rc;
    auto* table = new FunctionTable{};
    table->function = module->function;
    table->db = db;
    *vtab = table;
    return SQLITE_OK;
}

int tableDisconnect(sqlite3_vtab* vtab) {
    delete static_cast<FunctionTable*>(vtab);
    return SQLITE_OK;
}

// Every argument given must be usable; arguments left out are NULL. idxNum holds which were given.
int tableBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const auto& function = *static_cast<FunctionTable*>(vtab)->function;
    const int first = static_cast<int>(function.columns.size());
    std::vector<int> usable(static_cast<std::size_t>(function.argumentCount), -1);
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        const int argument = constraint.iColumn - first;
        if (argument < 0 || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        if (!constraint.usable) return SQLITE_CONSTRAINT;
        usable[static_cast<std::size_t>(argument)] = i;
    }
    int next = 1;
    info->idxNum = 0;
    for (std::size_t argument = 0; argument < usable.size(); ++argument) {
        if (usable[argument] < 0) continue;
        info->aConstraintUsage[usable[argument]].argvIndex = next++;
        info->aConstraintUsage[usable[argument]].omit = 1;
        info->idxNum |= 1 << argument;
    }
    info->estimatedCost = 1000;
    return SQLITE_OK;
}

int tableOpen(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
    *cursor = new FunctionCursor{};
    return SQLITE_OK;
}

int tableClose(sqlite3_vtab_cursor* cursor) {
    delete static_cast<FunctionCursor*>(cursor);
    return SQLITE_OK;
}

int tableFilter(sqlite3_vtab_cursor* base, int given, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = static_cast<FunctionCursor*>(base);
    auto* table = static_cast<FunctionTable*>(base->pVtab);
    const TableFunction& function = *table->function;
    cursor->rows.clear();
    cursor->at = 0;
    cursor->arguments.assign(static_cast<std::size_t>(function.argumentCount), std::monostate{});
    std::vector<sqlite3_value*> ordered(static_cast<std::size_t>(function.argumentCount), nullptr);
    for (int argument = 0, next = 0; argument < function.argumentCount && next < argc; ++argument) {
        if ((given & (1 << argument)) == 0) continue;
        ordered[static_cast<std::size_t>(argument)] = argv[next];
        cursor->arguments[static_cast<std::size_t>(argument)] = readArgument(argv[next++]);
    }
    // Arguments left out bind as NULL.
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(table->db, function.sqlite.sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = bindArguments(stmt, function.sqlite, function.argumentCount, ordered.data());
    const int columns = static_cast<int>(function.columns.size());
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ResultRow row;
        for (int i = 0; i < columns; ++i) row.push_back(readColumn(stmt, i));
        cursor->rows.push_back(std::move(row));
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
        sqlite3_free(table->zErrMsg);
        table->zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(table->db));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_OK ? SQLITE_OK : rc;
}

int tableNext(sqlite3_vtab_cursor* cursor) {
    ++static_cast<FunctionCursor*>(cursor)->at;
    return SQLITE_OK;
}

int tableEof(sqlite3_vtab_cursor* cursor) {
    const auto* c = static_cast<FunctionCursor*>(cursor);
    return c->at >= c->rows.size() ? 1 : 0;
}

int tableColumn(sqlite3_vtab_cursor* base, sqlite3_context* context, int i) {
    const auto* cursor = static_cast<FunctionCursor*>(base);
    const std::size_t columns = cursor->rows[cursor->at].size();
    const auto index = static_cast<std::size_t>(i);
    resultValue(context, index < columns ? cursor->rows[cursor->at][index] : cursor->arguments[index - columns]);
    return SQLITE_OK;
}

int tableRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
    *rowid = static_cast<sqlite3_int64>(static_cast<FunctionCursor*>(cursor)->at);
    return SQLITE_OK;
}

void destroyModule(void* aux) {
    auto* module = static_cast<ModuleAux*>(aux);
    {
        std::lock_guard lock(modulesMutex);
        const auto found = installedModules.find({module->db, module->name});
        if (found != installedModules.end() && found->second == module->function.get()) installedModules.erase(found);
    }
    delete module;
}

const sqlite3_module functionTableModule = [] {
    sqlite3_module module{};
    module.xConnect = tableConnect;  // no xCreate: the table exists only under the function's name
    module.xBestIndex = tableBestIndex;
    module.xDisconnect = tableDisconnect;
    module.xDestroy = tableDisconnect;
    module.xOpen = tableOpen;
    module.xClose = tableClose;
    module.xFilter = tableFilter;
    module.xNext = tableNext;
    module.xEof = tableEof;
    module.xColumn = tableColumn;
    module.xRowid = tableRowid;
    return module;
}();

// Creates the table functions that the connection lacks, or whose definition changed.
void installTableFunctions(sqlite3* db) {
    for (const auto& [name, function] : tableFunctions) {
        const std::pair<sqlite3*, std::string> key{db, lowerName(name)};
        {
            std::lock_guard lock(modulesMutex);
            const auto found = installedModules.find(key);
            if (found != installedModules.end() && found->second == function.get()) continue;
        }
        if (sqlite3_create_module_v2(db, name.c_str(), &functionTableModule, new ModuleAux{db, key.second, function},
                                     destroyModule) != SQLITE_OK)
            continue;
        std::lock_guard lock(modulesMutex);
        installedModules[key] = function.get();
    }
}

}  // namespace

constinit const SqlValue kNoInput;

int ProcedureCall::exec(std::string_view sql, const std::vector<SqlValue>& parameters) {
    return connection_.executeStatement(sql, parameters, tran_);
}

int ProcedureCall::query(std::string_view sql, const std::vector<SqlValue>& parameters, std::vector<ResultRow>& rows) {
    return queryValues(sql, parameters, rows);
}

int ProcedureCall::query(std::string_view sql, std::initializer_list<SqlValue> parameters, std::vector<ResultRow>& rows) {
    return queryValues(sql, std::span<const SqlValue>(parameters.begin(), parameters.size()), rows);
}

int ProcedureCall::queryValues(std::string_view sql, std::span<const SqlValue> parameters, std::vector<ResultRow>& rows) {
    // Parameters beyond those the statement names are ignored, so an SQL body can use a subset.
    StatementLease statement;
    int rc = connection_.prepareStatement(sql, parameters, statement);
    if (rc != kOk) return rc;
    std::size_t columns = 0;
    CallRoom* room = room_;
    if (room != nullptr && rows.capacity() == 0) rows.swap(room->rows);
    while ((rc = connection_.step(statement)) == kOk) {
        // A server's statement knows its columns once it has run.
        if (columns == 0) columns = static_cast<std::size_t>(statement->columnCount());
        // The thread's kept row still holds the values of an earlier call: each is set anew.
        ResultRow& row = rows.emplace_back();
        if (room != nullptr && room->row.capacity() >= columns) row.swap(room->row);
        else row.reserve(columns);
        if (row.size() != columns) row.resize(columns);
        for (std::size_t i = 0; i < columns; ++i) statement->readValue(static_cast<int>(i), row[i]);
        // A read that can give no further row is not stepped to its end: giving it back ends it.
        if (connection_.endsAfterRow(statement)) return kOk;
    }
    if (rc != kNoData) return rc;
    if (!statement->readOnly() && connection_.wouldRecord(tran_))
        connection_.recordWrite(connection_.statementAsRun(sql, parameters), tran_);
    return kOk;
}

int ProcedureCall::changes() const { return connection_.changes(); }

std::int64_t ProcedureCall::lastInsertId() const { return connection_.lastInsertRowId(); }

void registerProcedure(std::string_view name, ProcedureBody body) {
    std::lock_guard lock(registryMutex);
    procedures.insert_or_assign(std::string(name), std::make_shared<const ProcedureBody>(std::move(body)));
    proceduresGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void registerProcedureSql(std::string_view name, std::string sqlBody) {
    registerProcedure(name, [body = std::move(sqlBody)](ProcedureCall& call) { return runSqlBody(body, call); });
}

void unregisterProcedure(std::string_view name) {
    std::lock_guard lock(registryMutex);
    if (auto found = procedures.find(name); found != procedures.end()) procedures.erase(found);
    proceduresGeneration.fetch_add(1, std::memory_order_acq_rel);
}

ProcedureBody registeredProcedure(std::string_view name) {
    std::lock_guard lock(registryMutex);
    const auto found = procedures.find(name);
    return found == procedures.end() ? ProcedureBody{} : *found->second;
}

void registerFunction(std::string_view name, int argumentCount, ScalarFunction body) {
    ensureBuiltIns();
    std::lock_guard lock(registryMutex);
    auto& slot = functions[std::string(name)];
    if (slot) retiredFunctions.push_back(std::move(slot));
    slot = std::make_shared<Function>(Function{argumentCount, std::move(body), {}, {}});
    functionsGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void registerFunctionSql(std::string_view name, int argumentCount, std::string query) {
    ensureBuiltIns();
    bool changed = false;
    {
        std::lock_guard lock(registryMutex);
        auto& slot = functions[std::string(name)];
        if (slot && !slot->body && slot->argumentCount == argumentCount && slot->query == query) return;
        changed = !installingBuiltIns || slot != nullptr;
        if (slot) retiredFunctions.push_back(std::move(slot));
        slot = std::make_shared<Function>(Function{argumentCount, {}, query, SqliteQuery(query)});
        functionsGeneration.fetch_add(1, std::memory_order_acq_rel);
    }
    if (changed) makeInDatabase(name, argumentCount, query, {});
}

void registerTableFunctionSql(std::string_view name, std::vector<std::string> columns, int argumentCount,
                              std::string query) {
    ensureBuiltIns();
    bool changed = false;
    {
        std::lock_guard lock(registryMutex);
        auto& slot = tableFunctions[std::string(name)];
        if (slot && slot->columns == columns && slot->argumentCount == argumentCount && slot->query == query) return;
        changed = !installingBuiltIns || slot != nullptr;
        // The old definition stays alive with the connections' modules that hold it.
        slot = std::make_shared<TableFunction>(TableFunction{columns, argumentCount, query});
        functionsGeneration.fetch_add(1, std::memory_order_acq_rel);
    }
    if (changed) makeInDatabase(name, argumentCount, query, columns);
}

std::vector<SqlFunctionDefinition> sqlFunctionDefinitions() {
    std::vector<SqlFunctionDefinition> definitions;
    ensureBuiltIns();
    std::lock_guard lock(registryMutex);
    for (const auto& [name, function] : functions)
        if (!function->body) definitions.push_back({name, function->argumentCount, function->query, {}});
    for (const auto& [name, function] : tableFunctions)
        definitions.push_back({name, function->argumentCount, function->query, function->columns});
    return definitions;
}

int createSqlFunctions() {
    for (const SqlFunctionDefinition& d : sqlFunctionDefinitions())
        if (const int rc = makeInDatabase(d.name, d.argumentCount, d.query, d.columns); rc != kOk) return rc;
    return kOk;
}

namespace {

// Rooms larger than this (values or rows) are not kept.
constexpr std::size_t kKeptRoom = 64;

// The stand-ins this thread called, as it last found them in the registry, with the registry's
// change count at that time: a call finds its stand-in without the registry's lock while
// nothing was registered since. Keyed by the name as the caller spells it; the few most recent
// names are also found by their address (most callers name a procedure by a constant), checked
// against the name's bytes.
struct KnownStandIn {
    std::uint64_t generation = 0;
    std::shared_ptr<const ProcedureBody> body;
};

struct StandInNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct ThreadStandIns {
    std::unordered_map<std::string, KnownStandIn, StandInNameHash, std::equal_to<>> known;
    TextMemo<std::pair<const std::string, KnownStandIn>, 64> recent;
    int depth = 0;  // calls of this thread under way
    CallRoom room;
};

// Reached through a plain pointer: a thread-local object with a destructor costs a guard check
// on every use.
thread_local ThreadStandIns* standInsOfThread = nullptr;

[[gnu::noinline]] ThreadStandIns& firstStandInsOfThread() {
    // Freed when the thread ends; bindings that go away after that keep nothing.
    struct Owner {
        std::unique_ptr<ThreadStandIns> standIns;
        ~Owner() { standInsOfThread = nullptr; }
    };
    thread_local Owner owned;
    owned.standIns = std::make_unique<ThreadStandIns>();
    standInsOfThread = owned.standIns.get();
    return *owned.standIns;
}

ThreadStandIns& threadStandIns() {
    ThreadStandIns* standIns = standInsOfThread;
    return standIns != nullptr ? *standIns : firstStandInsOfThread();
}

std::shared_ptr<const ProcedureBody> registeredBody(std::string_view name) {
    std::lock_guard lock(registryMutex);
    const auto found = procedures.find(name);
    return found == procedures.end() ? nullptr : found->second;
}

// The stand-in of this thread's outermost call (null when none is registered). The body stays
// where it is until the call returns: only an outermost call changes the thread's memory.
const ProcedureBody* knownStandIn(ThreadStandIns& standIns, std::string_view name) {
    const std::uint64_t generation = proceduresGeneration.load(std::memory_order_acquire);
    if (const auto* recent = standIns.recent.find(name); recent != nullptr && recent->second.generation == generation)
        return recent->second.body.get();
    auto seen = standIns.known.find(name);
    if (seen == standIns.known.end() || seen->second.generation != generation) {
        std::shared_ptr<const ProcedureBody> body = registeredBody(name);
        if (!body) return nullptr;  // nothing to remember: the registry is asked again next time
        if (seen == standIns.known.end()) seen = standIns.known.try_emplace(std::string(name)).first;
        seen->second.generation = generation;
        seen->second.body = std::move(body);
    }
    standIns.recent.remember(name, &*seen);
    return seen->second.body.get();
}

ProcedureResult notRegistered(std::string_view name) {
    ProcedureResult missing;
    missing.rc = kNotRegistered;
    missing.error = "no stand-in is registered for the procedure " + std::string(name);
    return missing;
}

}  // namespace

ProcedureResult callProcedure(std::string_view name, const std::vector<SqlValue>& inputs, Connection& connection,
                              DBtran* tran) {
    ThreadStandIns& standIns = threadStandIns();
    ProcedureCall call(ProcedureCall::Borrowed{}, name, inputs, connection, tran, &standIns.room);
    if (standIns.depth > 0) {
        // A call from within a stand-in holds its own reference: the body may replace itself.
        const std::shared_ptr<const ProcedureBody> body = registeredBody(name);
        if (!body || !*body) return notRegistered(name);
        return (*body)(call);
    }
    const ProcedureBody* body = knownStandIn(standIns, name);
    if (body == nullptr || !*body) return notRegistered(name);
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } under(standIns.depth);
    return (*body)(call);
}

std::vector<SqlValue>& takeInputRoom(std::vector<SqlValue>& inputs, std::size_t count) {
    if (inputs.capacity() < count) {
        ThreadStandIns* standIns = standInsOfThread;
        if (standIns != nullptr && standIns->room.inputs.capacity() >= count) inputs.swap(standIns->room.inputs);
    }
    if (inputs.size() != count) inputs.resize(count);
    return inputs;
}

void keepCallRoom(std::vector<SqlValue>& inputs, std::vector<ResultRow>& rows) {
    ThreadStandIns* standIns = standInsOfThread;
    if (standIns == nullptr) return;
    // The values go along: the next call sets them anew where they are.
    CallRoom& room = standIns->room;
    if (inputs.size() <= kKeptRoom && room.inputs.capacity() < inputs.capacity()) inputs.swap(room.inputs);
    if (rows.empty()) return;
    if (ResultRow& first = rows.front(); first.size() <= kKeptRoom && room.row.capacity() < first.capacity())
        first.swap(room.row);
    rows.clear();
    if (rows.capacity() <= kKeptRoom && room.rows.capacity() < rows.capacity()) rows.swap(room.rows);
}

std::uint64_t functionsVersion() {
    ensureBuiltIns();
    return functionsGeneration.load(std::memory_order_acquire);
}

void installFunctions(sqlite3* db) {
    std::lock_guard lock(registryMutex);
    for (const auto& [name, function] : functions) {
        // The registry keeps the function alive for the life of the process.
        sqlite3_create_function_v2(db, name.c_str(), function->argumentCount, SQLITE_UTF8, function.get(),
                                   callFunction, nullptr, nullptr, nullptr);
    }
    installTableFunctions(db);
}

namespace {

std::vector<BuiltInInstaller>& builtInInstallers() {
    static std::vector<BuiltInInstaller> installers;  // filled during static initialisation
    return installers;
}

}  // namespace

void addBuiltInInstaller(BuiltInInstaller install) {
    std::lock_guard lock(registryMutex);
    builtInInstallers().push_back(install);
}

void installBuiltIns() {
    std::vector<BuiltInInstaller> installers;
    {
        std::lock_guard lock(registryMutex);
        installers = builtInInstallers();
    }
    installingBuiltIns = true;
    for (BuiltInInstaller install : installers) install();
    installingBuiltIns = false;
}

}  // namespace mmdb::db
