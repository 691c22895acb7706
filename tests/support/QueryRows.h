#pragma once

// Reads rows of the open test database with a query in SQL Server's dialect (translated for the
// back end in force), outside any transaction, for assertions on tables that no binding describes.
//
//   EXPECT_EQ(queryRows("SELECT CoreId FROM JZ5SearchServerCoreInfo WHERE ClientId = ?", {std::int64_t{4}}).size(), 1u);

#include <string>
#include <vector>

#include "Platform/DB/StandIns.h"

namespace mmdb::test {

// The rows of the query; a failing query fails the running test and answers no rows.
std::vector<db::ResultRow> queryRows(const std::string& sql, const std::vector<db::SqlValue>& parameters = {});

// The rows a registered procedure answers for the inputs, called outside any transaction; a
// failing call fails the running test.
std::vector<db::ResultRow> callRows(const std::string& procedure, std::vector<db::SqlValue> inputs);

// One row as "a,b,c" (NULL as NULL), for compact comparisons.
std::string rowText(const db::ResultRow& row);

}  // namespace mmdb::test
