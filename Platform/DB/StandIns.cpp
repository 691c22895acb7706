#include "Platform/DB/StandIns.h"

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
#include "Platform/DB/FoldCase.h"
#include "Platform/DB/FunctionRegistry.h"
#include "Platform/DB/ReturnCodes.h"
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

std::mutex registryMutex;
// Shared, so a call holds its stand-in without copying it while a replacement goes in.
std::unordered_map<std::string, std::shared_ptr<const ProcedureBody>, CaseInsensitiveHash, CaseInsensitiveEqual>
    procedures;
// Counts the registry's changes, so a thread's own memory of the stand-ins it called (see
// callProcedure) knows when to ask the registry again.
std::atomic<std::uint64_t> proceduresGeneration{1};
// Replaced functions stay alive as long as a connection holds them (FunctionRegistry.h).
std::map<std::string, FunctionDefinitionPtr, CaseInsensitiveLess> functions;
std::atomic<std::uint64_t> functionsGeneration{1};
std::map<std::string, TableFunctionDefinitionPtr, CaseInsensitiveLess> tableFunctions;

// The database's own functions that the SQL texts call.
void registerBuiltIn(const char* name, ScalarFunction body) {
    functions.emplace(name,
                      std::make_shared<const ScalarFunctionDefinition>(ScalarFunctionDefinition{0, std::move(body), {}}));
}

void registerBuiltIns() {
    registerBuiltIn("GetUTCDate", [](const std::vector<SqlValue>&) -> SqlValue { return clockText(); });
    registerBuiltIn("NEWID", [](const std::vector<SqlValue>&) -> SqlValue {
        char text[37];
        auto word = [] { return static_cast<unsigned>(timeSource().random()) & 0xFFFFu; };
        std::snprintf(text, sizeof text, "%04X%04X-%04X-4%03X-%04X-%04X%04X%04X", word(), word(), word(),
                      word() & 0xFFFu, (word() & 0x3FFFu) | 0x8000u, word(), word(), word());
        return std::string(text);
    });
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
    functions[std::string(name)] =
        std::make_shared<const ScalarFunctionDefinition>(ScalarFunctionDefinition{argumentCount, std::move(body), {}});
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
        slot = std::make_shared<const ScalarFunctionDefinition>(ScalarFunctionDefinition{argumentCount, {}, query});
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
        slot = std::make_shared<const TableFunctionDefinition>(TableFunctionDefinition{columns, argumentCount, query});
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

void forEachFunction(const std::function<void(const std::string&, const FunctionDefinitionPtr&)>& visit) {
    ensureBuiltIns();
    std::lock_guard lock(registryMutex);
    for (const auto& [name, function] : functions) visit(name, function);
}

void forEachTableFunction(const std::function<void(const std::string&, const TableFunctionDefinitionPtr&)>& visit) {
    std::lock_guard lock(registryMutex);
    for (const auto& [name, function] : tableFunctions) visit(name, function);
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
