/*
 * Makes each registered table function an eponymous virtual table on an SQLite connection.
 * installTableFunctions creates one module per function, whose ModuleAux shares the function's
 * definition and its query translated for SQLite. tableConnect declares the function's columns
 * followed by hidden argument columns. tableBestIndex turns equality constraints on those hidden
 * columns into filter arguments. tableFilter runs the query once and keeps every row in the
 * cursor, which tableNext, tableEof, tableColumn and tableRowid then walk. installedModules,
 * guarded by modulesMutex, records which definition each connection holds, so an unchanged
 * function is not created again.
 */
#include "Platform/DB/Sqlite/SqliteTableFunctions.h"

#include <sqlite3.h>

#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Platform/DB/FunctionRegistry.h"
#include "Platform/DB/Sqlite/SqliteFunctionQuery.h"

namespace mmdb::db {
namespace {

std::mutex modulesMutex;
// The table functions created on each open connection; a connection's entries leave when SQLite
// destroys the module (connection closed, or the function replaced).
std::map<std::pair<sqlite3*, std::string>, const TableFunctionDefinition*> installedModules;

// A table function as a connection's module holds it: its definition, and its query in
// SQLite's dialect. Kept as long as a module or a table of it uses it.
struct TableOnConnection {
    TableFunctionDefinitionPtr definition;
    SqliteFunctionQuery query;
};

// The module's client data. The connection and the lowered name key its entry in installedModules,
// and each table connected from the module shares its function.
struct ModuleAux {
    sqlite3* db;
    std::string name;
    std::shared_ptr<const TableOnConnection> function;
};

struct FunctionTable : sqlite3_vtab {
    std::shared_ptr<const TableOnConnection> function;
    sqlite3* db = nullptr;
};

// rows holds the whole result, read before the first row is given. arguments keeps the given
// values for the hidden columns, with monostate (NULL) for those left out. at is the current row.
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

// With columns id and name and two arguments, this declares CREATE TABLE x("id", "name", arg1
// HIDDEN, arg2 HIDDEN); the resize cuts the last ", ".
int tableConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** vtab, char**) {
    const auto* module = static_cast<ModuleAux*>(aux);
    const TableFunctionDefinition& function = *module->function->definition;
    std::string ddl = "CREATE TABLE x(";
    for (const std::string& column : function.columns) ddl += "\"" + column + "\", ";
    for (int i = 0; i < function.argumentCount; ++i) ddl += "arg" + std::to_string(i + 1) + " HIDDEN, ";
    ddl.resize(ddl.size() - 2);
    ddl += ")";
    if (const int rc = sqlite3_declare_vtab(db, ddl.c_str()); rc != SQLITE_OK) return rc;
    auto table = std::make_unique<FunctionTable>();
    table->function = module->function;
    table->db = db;
    *vtab = table.release();
    return SQLITE_OK;
}

int tableDisconnect(sqlite3_vtab* vtab) {
    std::unique_ptr<FunctionTable>(static_cast<FunctionTable*>(vtab)).reset();
    return SQLITE_OK;
}

// Every argument given must be usable; arguments left out are NULL. idxNum holds which were given.
int tableBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const TableFunctionDefinition& function = *static_cast<FunctionTable*>(vtab)->function->definition;
    const int first = static_cast<int>(function.columns.size());
    std::vector<int> usable(static_cast<std::size_t>(function.argumentCount), -1);
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        // Constraints on the function's own columns give a negative argument and are left to
        // SQLite.
        const int argument = constraint.iColumn - first;
        if (argument < 0 || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        // An unusable equality on an argument rejects this plan, so SQLite tries an order in which
        // the argument's value is known.
        if (!constraint.usable) return SQLITE_CONSTRAINT;
        usable[static_cast<std::size_t>(argument)] = i;
    }
    int next = 1;
    info->idxNum = 0;
    // Given arguments are numbered in argument order, so tableFilter's argv lists them in that
    // order. For example, with arg1 and arg3 given they get argvIndex 1 and 2, and idxNum is
    // 0b101.
    for (std::size_t argument = 0; argument < usable.size(); ++argument) {
        if (usable[argument] < 0) continue;
        info->aConstraintUsage[usable[argument]].argvIndex = next++;
        // The filter applies the value itself, so SQLite need not check the constraint again.
        info->aConstraintUsage[usable[argument]].omit = 1;
        info->idxNum |= 1 << argument;
    }
    info->estimatedCost = 1000;
    return SQLITE_OK;
}

int tableOpen(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
    *cursor = std::make_unique<FunctionCursor>().release();
    return SQLITE_OK;
}

int tableClose(sqlite3_vtab_cursor* cursor) {
    std::unique_ptr<FunctionCursor>(static_cast<FunctionCursor*>(cursor)).reset();
    return SQLITE_OK;
}

int tableFilter(sqlite3_vtab_cursor* base, int given, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = static_cast<FunctionCursor*>(base);
    auto* table = static_cast<FunctionTable*>(base->pVtab);
    const TableFunctionDefinition& function = *table->function->definition;
    const SqliteFunctionQuery& query = table->function->query;
    cursor->rows.clear();
    cursor->at = 0;
    cursor->arguments.assign(static_cast<std::size_t>(function.argumentCount), std::monostate{});
    std::vector<sqlite3_value*> ordered(static_cast<std::size_t>(function.argumentCount), nullptr);
    // Walks the bits of idxNum in the same order tableBestIndex numbered them, so argv[next] is
    // always the next given argument.
    for (int argument = 0, next = 0; argument < function.argumentCount && next < argc; ++argument) {
        if ((given & (1 << argument)) == 0) continue;
        ordered[static_cast<std::size_t>(argument)] = argv[next];
        cursor->arguments[static_cast<std::size_t>(argument)] = readArgument(argv[next++]);
    }
    // Arguments left out bind as NULL.
    sqlite3_stmt* stmt = nullptr;
    // Prepared anew on each filter, on the connection the table was connected through.
    int rc = sqlite3_prepare_v2(table->db, query.sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = bindArguments(stmt, query, function.argumentCount, ordered.data());
    const int columns = static_cast<int>(function.columns.size());
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ResultRow row;
        // Each column read through its value: one look-up of the column instead of one per question.
        for (int i = 0; i < columns; ++i) row.push_back(readArgument(sqlite3_column_value(stmt, i)));
        cursor->rows.push_back(std::move(row));
        // Reset so the loop keeps stepping; only a non-row result (SQLITE_DONE or an error) leaves
        // it.
        rc = SQLITE_OK;
    }
    // SQLite reads a virtual table's error text from zErrMsg; any earlier message is freed first.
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
    // Indexes past the function's own columns are hidden argument columns. With 2 columns, i = 3
    // gives arguments[1].
    const std::size_t columns = cursor->rows[cursor->at].size();
    const auto index = static_cast<std::size_t>(i);
    resultValue(context, index < columns ? cursor->rows[cursor->at][index] : cursor->arguments[index - columns]);
    return SQLITE_OK;
}

// The row's position in this filter's result, so it starts again at 0 on each filter.
int tableRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
    *rowid = static_cast<sqlite3_int64>(static_cast<FunctionCursor*>(cursor)->at);
    return SQLITE_OK;
}

// Frees the client data. The map entry is erased only while it still names this module's
// definition, so a newer module's entry under the same key is kept.
void destroyModule(void* aux) {
    std::unique_ptr<ModuleAux> module(static_cast<ModuleAux*>(aux));
    std::lock_guard lock(modulesMutex);
    const auto found = installedModules.find({module->db, module->name});
    if (found != installedModules.end() && found->second == module->function->definition.get())
        installedModules.erase(found);
}

const sqlite3_module functionTableModule = [] {
    sqlite3_module module{};
    module.xConnect = tableConnect;  // no xCreate: the table exists only under the function's name
    module.xBestIndex = tableBestIndex;
    module.xDisconnect = tableDisconnect;
    // Destroy is the same as disconnect, because a table keeps nothing outside its own object.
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

}  // namespace

void installTableFunctions(sqlite3* db) {
    forEachTableFunction([db](const std::string& name, const TableFunctionDefinitionPtr& definition) {
        // Lowered so that spellings differing only in case share one entry.
        const std::pair<sqlite3*, std::string> key{db, lowerName(name)};
        {
            std::lock_guard lock(modulesMutex);
            const auto found = installedModules.find(key);
            // The lock is released before the module is created, because replacing a module runs
            // destroyModule, which takes modulesMutex.
            if (found != installedModules.end() && found->second == definition.get()) return;
        }
        auto function = std::make_shared<const TableOnConnection>(
            TableOnConnection{definition, SqliteFunctionQuery(definition->query)});
        // SQLite frees the module's data through destroyModule(), also when it cannot make it.
        auto aux = std::make_unique<ModuleAux>(ModuleAux{db, key.second, std::move(function)});
        // On failure nothing is recorded, so the next call tries again.
        if (sqlite3_create_module_v2(db, name.c_str(), &functionTableModule, aux.release(), destroyModule) != SQLITE_OK)
            return;
        std::lock_guard lock(modulesMutex);
        installedModules[key] = definition.get();
    });
}

}  // namespace mmdb::db
