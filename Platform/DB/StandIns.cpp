#include "Platform/DB/StandIns.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

#include "Platform/DB/Connection.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/TimeText.h"
#include "Platform/Util/TimeSource.h"

namespace mmdb::db {
namespace {

struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const int x = std::tolower(static_cast<unsigned char>(a[i]));
            const int y = std::tolower(static_cast<unsigned char>(b[i]));
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};

struct Function {
    int argumentCount;
    ScalarFunction body;
};

std::mutex registryMutex;
std::map<std::string, ProcedureBody, CaseInsensitiveLess> procedures;
std::map<std::string, std::shared_ptr<Function>, CaseInsensitiveLess> functions;
// Replaced functions stay alive: a connection may still hold them until it re-installs.
std::vector<std::shared_ptr<Function>> retiredFunctions;
std::atomic<std::uint64_t> functionsGeneration{1};

SqlValue readColumn(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER: return std::int64_t{sqlite3_column_int64(stmt, i)};
        case SQLITE_FLOAT: return sqlite3_column_double(stmt, i);
        case SQLITE_NULL: return std::monostate{};
        default: {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
        }
    }
}

SqlValue readArgument(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: return std::int64_t{sqlite3_value_int64(value)};
        case SQLITE_FLOAT: return sqlite3_value_double(value);
        case SQLITE_NULL: return std::monostate{};
        default: {
            auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            return std::string(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
        }
    }
}

void resultValue(sqlite3_context* context, const SqlValue& value) {
    std::visit([&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) sqlite3_result_null(context);
        else if constexpr (std::is_same_v<T, std::int64_t>) sqlite3_result_int64(context, v);
        else if constexpr (std::is_same_v<T, double>) sqlite3_result_double(context, v);
        else sqlite3_result_text(context, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }, value);
}

void callFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* function = static_cast<Function*>(sqlite3_user_data(context));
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
        return timeText(timeSource().now());
    }}));
    functions.emplace("NEWID", std::make_shared<Function>(Function{0, [](const std::vector<SqlValue>&) -> SqlValue {
        char text[37];
        auto word = [] { return static_cast<unsigned>(timeSource().random()) & 0xFFFFu; };
        std::snprintf(text, sizeof text, "%04X%04X-%04X-4%03X-%04X-%04X%04X%04X", word(), word(), word(),
                      word() & 0xFFFu, (word() & 0x3FFFu) | 0x8000u, word(), word(), word());
        return std::string(text);
    }}));
}

std::once_flag builtInsOnce;

void ensureBuiltIns() {
    std::call_once(builtInsOnce, [] {
        std::lock_guard lock(registryMutex);
        registerBuiltIns();
    });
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

const SqlValue& ProcedureCall::input(std::size_t i) const {
    static const SqlValue null;
    return i < inputs_.size() ? inputs_[i] : null;
}

int ProcedureCall::exec(std::string_view sql, const std::vector<SqlValue>& parameters) {
    return connection_.executeNative(SqlText{std::string(sql), parameters}, tran_);
}

int ProcedureCall::query(std::string_view sql, const std::vector<SqlValue>& parameters, std::vector<ResultRow>& rows) {
    // Parameters beyond those the statement names are ignored, so an SQL body can use a subset.
    StatementLease statement;
    const SqlText text{std::string(sql), parameters};
    int rc = connection_.prepareNative(text, statement);
    if (rc != kOk) return rc;
    const int columns = sqlite3_column_count(statement.get());
    while ((rc = connection_.step(statement)) == kOk) {
        ResultRow row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) row.push_back(readColumn(statement.get(), i));
        rows.push_back(std::move(row));
    }
    if (rc != kNoData) return rc;
    if (!sqlite3_stmt_readonly(statement.get())) connection_.recordWrite(text, tran_);
    return kOk;
}

void registerProcedure(std::string_view name, ProcedureBody body) {
    std::lock_guard lock(registryMutex);
    procedures.insert_or_assign(std::string(name), std::move(body));
}

void registerProcedureSql(std::string_view name, std::string sqlBody) {
    registerProcedure(name, [body = std::move(sqlBody)](ProcedureCall& call) { return runSqlBody(body, call); });
}

void unregisterProcedure(std::string_view name) {
    std::lock_guard lock(registryMutex);
    if (auto found = procedures.find(name); found != procedures.end()) procedures.erase(found);
}

void registerFunction(std::string_view name, int argumentCount, ScalarFunction body) {
    ensureBuiltIns();
    std::lock_guard lock(registryMutex);
    auto& slot = functions[std::string(name)];
    if (slot) retiredFunctions.push_back(std::move(slot));
    slot = std::make_shared<Function>(Function{argumentCount, std::move(body)});
    functionsGeneration.fetch_add(1, std::memory_order_acq_rel);
}

ProcedureResult callProcedure(std::string_view name, std::vector<SqlValue> inputs, Connection& connection, DBtran* tran) {
    ProcedureBody body;
    {
        std::lock_guard lock(registryMutex);
        auto found = procedures.find(name);
        if (found != procedures.end()) body = found->second;
    }
    if (!body) {
        ProcedureResult missing;
        missing.rc = kNotRegistered;
        missing.error = "no stand-in is registered for the procedure " + std::string(name);
        return missing;
    }
    ProcedureCall call(std::string(name), std::move(inputs), connection, tran);
    return body(call);
}

std::uint64_t functionsVersion() {
    ensureBuiltIns();
    return functionsGeneration.load(std::memory_order_acquire);
}

void installFunctions(Connection& connection) {
    std::lock_guard lock(registryMutex);
    for (const auto& [name, function] : functions) {
        // The registry keeps the function alive for the life of the process.
        sqlite3_create_function_v2(connection.handle(), name.c_str(), function->argumentCount,
                                   SQLITE_UTF8, function.get(), callFunction, nullptr, nullptr, nullptr);
    }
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
    for (BuiltInInstaller install : installers) install();
}

}  // namespace mmdb::db
