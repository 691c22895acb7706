/*
 * Runs schema statements on the calling thread's connection: each function asks the session in
 * force for the dialect's DDL and runs it natively. If no connection can be had, the return code
 * from forThread is passed back unchanged. Statement lists stop at the first failure, and the
 * statements already run stay in effect.
 */
#include "Platform/DB/Schema.h"

#include "Platform/DB/Connection.h"
#include "Platform/DB/Counters.h"
#include "Platform/DB/Dialect.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/TableDirectory.h"

namespace mmdb::db {

int createTable(const TableDesc& desc) {
    if (desc.kind != ObjectKind::Table) return kOk;
    // The table is noted before any connection is sought, so this happens even when the connection
    // then fails.
    noteTable(desc);
    int rc = kOk;
    Connection* connection = Connection::forThread(Connection::Target::Main, rc);
    // A counter table goes to the separate Counters connection only when the session keeps
    // counters apart; if that connection fails, its code is returned.
    if (connection != nullptr && isCounterTable(desc.name) && connection->session().countersApart())
        connection = Connection::forThread(Connection::Target::Counters, rc);
    if (connection == nullptr) return rc;
    for (const std::string& statement : connection->session().tableDdl(desc))
        if ((rc = connection->executeNative(SqlText{statement, {}}, nullptr)) != kOk) return rc;
    return kOk;
}

int executeSql(const std::string& sql) {
    int rc = kOk;
    Connection* connection = Connection::forThread(Connection::Target::Main, rc);
    if (connection == nullptr) return rc;
    // The text goes through toNative first; the other functions use DDL that the session has
    // already written.
    return connection->executeNative(toNative(sql), nullptr);
}

int createIndex(std::string_view table, int database, std::string_view columns) {
    int rc = kOk;
    Connection* connection = Connection::forThread(Connection::Target::Main, rc);
    if (connection == nullptr) return rc;
    return connection->executeNative(SqlText{connection->session().indexDdl(table, database, columns), {}}, nullptr);
}

int finishSchema() {
    int rc = kOk;
    Connection* connection = Connection::forThread(Connection::Target::Main, rc);
    if (connection == nullptr) return rc;
    for (const std::string& statement : connection->session().schemaEndDdl())
        if ((rc = connection->executeNative(SqlText{statement, {}}, nullptr)) != kOk) return rc;
    return kOk;
}

int executeSchemaSql(const std::string& embeddedDdl) {
    int rc = kOk;
    Connection* connection = Connection::forThread(Connection::Target::Main, rc);
    if (connection == nullptr) return rc;
    return connection->executeNative(SqlText{connection->session().schemaText(embeddedDdl), {}}, nullptr);
}

}  // namespace mmdb::db
