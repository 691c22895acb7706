#pragma once

// The stand-in registry's SQL functions (StandIns.h) as a back end that runs them itself reads
// them: the embedded database makes them on each of its connections, and makes them again once
// the registry has changed. (A server keeps functions in the database: the registry hands it
// their SQL through BackendSession::functionDdl() instead.)
//
//   if (functionsVersion() != madeAt) {
//       forEachFunction([&](const std::string& name, const FunctionDefinitionPtr& f) { … });
//       forEachTableFunction([&](const std::string& name, const TableFunctionDefinitionPtr& f) { … });
//       madeAt = functionsVersion();
//   }

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/DB/StandIns.h"

namespace mmdb::db {

// A scalar function: a C++ body, or (the body empty) one query in SQL Server's dialect with
// ?1…?n for the arguments, whose first column of the first row is the value.
struct ScalarFunctionDefinition {
    int argumentCount;  // -1: any
    ScalarFunction body;
    std::string query;
};

// A table-valued function: the rows of a query with ?1…?n for the arguments, under `columns`.
struct TableFunctionDefinition {
    std::vector<std::string> columns;
    int argumentCount;
    std::string query;
};

// A definition stays as it is once registered: registering the name again puts in a new one,
// and the old one lives on as long as a holder keeps it.
using FunctionDefinitionPtr = std::shared_ptr<const ScalarFunctionDefinition>;
using TableFunctionDefinitionPtr = std::shared_ptr<const TableFunctionDefinition>;

// Counts the registry's changes of functions: a connection whose functions were made at an
// older count makes them again.
std::uint64_t functionsVersion();

// Visit every function (the built-in ones included) under the registry's lock: no registration
// changes it meanwhile, and `visit` registers nothing.
void forEachFunction(const std::function<void(const std::string&, const FunctionDefinitionPtr&)>& visit);
void forEachTableFunction(const std::function<void(const std::string&, const TableFunctionDefinitionPtr&)>& visit);

}  // namespace mmdb::db
