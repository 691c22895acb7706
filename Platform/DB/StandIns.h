#pragma once

// Stand-ins for the database's stored procedures, its cursor and its SQL functions. Their
// bodies belong to the database, not to this library; the embedded database takes stand-ins
// registered by name (without regard to case): C++ callables or SQL bodies that receive the
// inputs and run on the caller's connection, inside the caller's transaction. Programs and
// tests register what they need; a test can replace one for a case.
//
//   mmdb::db::registerProcedure("MMGetSetMMTask", [](mmdb::db::ProcedureCall& call) {
//       call.exec("INSERT INTO MMTask (…) VALUES (?, ?)", {call.input(0), call.input(1)});
//       return mmdb::db::ProcedureResult{.rc = 0, .rows = {}};
//   });
//
// Calling a procedure that is not registered fails with kNotRegistered and a text naming it.

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/DB/SqlValue.h"

class DBtran;

namespace mmdb::db {

class Connection;

using ResultRow = std::vector<SqlValue>;
extern const SqlValue kNoInput;  // NULL
struct ProcedureResult;
struct CallRoom;

// What a procedure body sees: its inputs and a session on the caller's connection. Statements
// run through the session belong to the caller's transaction (or to none), exactly as if the
// caller had run them, so their writes are recorded and re-run as the transaction model says.
class ProcedureCall {
public:
    ProcedureCall(std::string name, std::vector<SqlValue> inputs, Connection& connection, DBtran* tran)
        : owned_(std::make_unique<Owned>(Owned{std::move(name), std::move(inputs)})), name_(owned_->name),
          inputs_(&owned_->inputs), connection_(connection), tran_(tran) {}
    ProcedureCall(const ProcedureCall&) = delete;
    ProcedureCall& operator=(const ProcedureCall&) = delete;

    std::string_view name() const { return name_; }
    const std::vector<SqlValue>& inputs() const { return *inputs_; }
    // NULL when the caller gave fewer.
    const SqlValue& input(std::size_t i) const { return i < inputs_->size() ? (*inputs_)[i] : kNoInput; }

    // Runs a statement in SQL Server's dialect (translated like the library's texts) with its
    // values as `?` or ?1…?n, the inputs numbered from 1; answers a table-layer code.
    int exec(std::string_view sql, const std::vector<SqlValue>& parameters = {});
    // Runs a query and appends its rows; answers 0 (also when no row matched) or a failure code.
    int query(std::string_view sql, const std::vector<SqlValue>& parameters, std::vector<ResultRow>& rows);
    // The same with the parameters written in the call, `call.query(sql, {call.input(0)}, rows)`,
    // without building a vector of them.
    int query(std::string_view sql, std::initializer_list<SqlValue> parameters, std::vector<ResultRow>& rows);

    // Rows the last write changed, and the serial value the last insert into a table with a
    // serial column drew (@@ROWCOUNT and SCOPE_IDENTITY() of the production server).
    int changes() const;
    std::int64_t lastInsertId() const;

private:
    int queryValues(std::string_view sql, std::span<const SqlValue> parameters, std::vector<ResultRow>& rows);

    friend ProcedureResult callProcedure(std::string_view, const std::vector<SqlValue>&, Connection&, DBtran*);
    // A call of the table layer: the name and inputs are the caller's, alive for the whole call.
    struct Borrowed {};
    ProcedureCall(Borrowed, std::string_view name, const std::vector<SqlValue>& inputs, Connection& connection,
                  DBtran* tran, CallRoom* room)
        : name_(name), inputs_(&inputs), connection_(connection), tran_(tran), room_(room) {}

    struct Owned {
        std::string name;
        std::vector<SqlValue> inputs;
    };
    std::unique_ptr<Owned> owned_;  // the copies of a call made with its own name and inputs
    std::string_view name_;
    const std::vector<SqlValue>* inputs_;
    Connection& connection_;
    DBtran* tran_;
    CallRoom* room_ = nullptr;  // the calling thread's room for result rows
};

struct ProcedureResult {
    int rc = 0;                   // 0, or a failure code of the table layer
    std::vector<ResultRow> rows;  // result rows, columns in the binding's result-column order
    std::string error;            // text for a failure
};

using ProcedureBody = std::function<ProcedureResult(ProcedureCall&)>;
using ScalarFunction = std::function<SqlValue(const std::vector<SqlValue>&)>;

// Procedures and the cursor. Registering a name again replaces the earlier stand-in.
void registerProcedure(std::string_view name, ProcedureBody body);
// An SQL body: statements in SQL Server's dialect separated by ';' with ?1…?n for the inputs;
// the rows of the last statement that yields rows are the result.
void registerProcedureSql(std::string_view name, std::string sqlBody);
void unregisterProcedure(std::string_view name);
// The stand-in registered under the name (empty when none), so a replacement can watch and
// pass calls on, and put it back afterwards.
ProcedureBody registeredProcedure(std::string_view name);

// Scalar SQL functions, by bare name (the dialect drops "dbo."); argument count -1 = any.
// GetUTCDate() and NEWID() are built in. A function with a C++ body runs in this process, so
// only the embedded database can call it; the server back end takes functions whose body is SQL.
void registerFunction(std::string_view name, int argumentCount, ScalarFunction body);
// A scalar function whose body is one query (SQL Server's dialect, translated like the
// library's texts) with ?1…?n for the arguments: the first column of its first row, NULL
// without a row. On the server its arguments are whole numbers and its value a number.
void registerFunctionSql(std::string_view name, int argumentCount, std::string query);
// A table-valued function, used as "SELECT … FROM name(a, b, …)": the rows of a query with
// ?1…?n for the arguments, under the given column names (whole numbers on the server).
// Registering the same name, columns and query again changes nothing. A program's registration
// also makes the function in the open database where the back end keeps functions there (the
// server); the shipped ones are made by the schema call.
void registerTableFunctionSql(std::string_view name, std::vector<std::string> columns, int argumentCount,
                              std::string query);
// A function of the registry whose body is SQL, as createSqlFunctions() makes it: a scalar
// one (no columns) or a table function (its columns).
struct SqlFunctionDefinition {
    std::string name;
    int argumentCount;
    std::string query;
    std::vector<std::string> columns;
};
// Every function with an SQL body, the shipped ones included.
std::vector<SqlFunctionDefinition> sqlFunctionDefinitions();
// Makes every function with an SQL body in the open database, where the back end keeps them
// there (the server; the embedded database makes them on each connection): the schema call
// runs it. 0 or a return code.
int createSqlFunctions();

// Runs a registered procedure on the caller's connection; used by the table layer.
ProcedureResult callProcedure(std::string_view name, const std::vector<SqlValue>& inputs,
                              Connection& connection, DBtran* tran);

// Room for calls' inputs and result rows, kept by each thread from one call to the next, so a
// repeated call allocates none (used by the table layer). takeInputRoom() leaves `inputs` with
// `count` values for the caller to set, each of them (what they held is undefined);
// keepCallRoom() takes over the room of the vectors given.
std::vector<SqlValue>& takeInputRoom(std::vector<SqlValue>& inputs, std::size_t count);
void keepCallRoom(std::vector<SqlValue>& inputs, std::vector<ResultRow>& rows);

// The embedded database's own procedures, cursor and functions: each installer registers its
// stand-ins, and every installer runs whenever a database is opened, so the shipped stand-ins are
// in force on every fresh database even after a program or test replaced one.
using BuiltInInstaller = void (*)();
void addBuiltInInstaller(BuiltInInstaller install);
void installBuiltIns();

}  // namespace mmdb::db
