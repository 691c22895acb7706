/*
 * Runs SQL and registered procedures on the calling thread's main connection and reports failures
 * to gtest instead of throwing. queryRows runs its query through a ProcedureCall named "query".
 * callRows goes through callProcedure and reads rc and error from its result. rowText joins a
 * row's values for compact comparison.
 */
#include "tests/support/QueryRows.h"

#include <gtest/gtest.h>

#include "Platform/DB/Connection.h"

namespace mmdb::test {

std::vector<db::ResultRow> queryRows(const std::string& sql, const std::vector<db::SqlValue>& parameters) {
    std::vector<db::ResultRow> rows;
    int rc = 0;
    db::Connection* connection = db::Connection::forThread(db::Connection::Target::Main, rc);
    // A null connection leaves its reason in rc; after a non-fatal failure the function answers
    // empty rows, so the test keeps running.
    if (connection == nullptr) {
        ADD_FAILURE() << "no open database: " << rc;
        return rows;
    }
    db::ProcedureCall call("query", {}, *connection, nullptr);
    rc = call.query(sql, parameters, rows);
    if (rc != 0) ADD_FAILURE() << sql << " answered " << rc;
    return rows;
}

std::vector<db::ResultRow> callRows(const std::string& procedure, std::vector<db::SqlValue> inputs) {
    int rc = 0;
    db::Connection* connection = db::Connection::forThread(db::Connection::Target::Main, rc);
    if (connection == nullptr) {
        ADD_FAILURE() << "no open database: " << rc;
        return {};
    }
    db::ProcedureResult result = db::callProcedure(procedure, std::move(inputs), *connection, nullptr);
    if (result.rc != 0) ADD_FAILURE() << procedure << " answered " << result.rc << ": " << result.error;
    return result.rows;
}

std::string rowText(const db::ResultRow& row) {
    std::string text;
    // Two NULL values, for example, give "NULL,NULL".
    for (const db::SqlValue& value : row) text += (text.empty() ? "" : ",") + (db::isNull(value) ? "NULL" : db::asText(value));
    return text;
}

}  // namespace mmdb::test
