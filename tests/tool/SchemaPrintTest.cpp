// `mmdb schema print` is what the schema call makes: its statements, run outside the library on
// a new database, make the same tables, views, indexes, triggers and functions as
// `mmdb schema create` does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/PostgresTestServer.h"
#include "tests/support/ServerTestDatabase.h"
#include "tests/support/TempDir.h"
#include "tests/tool/RunTool.h"

namespace mmdb::test {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// ---- The embedded database -------------------------------------------------------------------

// An SQLite connection of the test's own, closed with the object.
class SqliteFile {
public:
    explicit SqliteFile(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
    ~SqliteFile() { sqlite3_close(db_); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Runs statements; the error message, or empty.
    std::string run(const std::string& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
        std::string text = rc == SQLITE_OK ? "" : error != nullptr ? error : "error " + std::to_string(rc);
        sqlite3_free(error);
        return text;
    }
    // "type name" of everything the schema `schema` of the connection holds.
    void objects(const char* schema, std::vector<std::string>& into) {
        const std::string sql = std::string("SELECT type || ' ' || name FROM ") + schema + ".sqlite_master";
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            into.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// The names in order, without SQLite's own table of serial values (one per file that needs it).
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::erase(names, "table sqlite_sequence");
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SchemaPrint, TheEmbeddedStatementsMakeWhatTheSchemaCallMakes) {
    if (onServerBackend()) GTEST_SKIP() << "the embedded database's form";
    TempDir dir;
    std::ofstream(dir / "mmdb.ini") << "[Database]\nMainDB=" << (dir / "main.db").string() << "\n";
    const ToolRun created = runTool("schema create", dir / "mmdb.ini");
    ASSERT_EQ(created.status, 0) << created.err;
    std::vector<std::string> made;
    for (const char* file : {"main.db", "main-history.db", "main-counters.db"}) SqliteFile(dir / file).objects("main", made);

    const ToolRun printed = runTool("schema print embedded", {});
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_THAT(printed.out, HasSubstr("collation MMTEXT"));
    // Another client of the files: the collation defined (as any order), the history file
    // attached as the head of the text says.
    SqliteFile client(dir / "printed.db");
    sqlite3_create_collation(client.handle(), "MMTEXT", SQLITE_UTF8, nullptr,
                             [](void*, int a, const void* x, int b, const void* y) {
                                 const int common = std::min(a, b);
                                 const int order = std::memcmp(x, y, static_cast<std::size_t>(common));
                                 return order != 0 ? order : a - b;
                             });
    ASSERT_EQ(client.run("ATTACH DATABASE '" + (dir / "printed-history.db").string() + "' AS history"), "");
    ASSERT_EQ(client.run(printed.out), "");
    std::vector<std::string> fromText;
    client.objects("main", fromText);
    client.objects("history", fromText);
    EXPECT_EQ(sorted(fromText), sorted(made));
}

// ---- The server --------------------------------------------------------------------------------

// The test server's KEY=value settings.
std::map<std::string, std::string> serverEnv() {
    std::map<std::string, std::string> values;
    std::ifstream in(std::getenv("MMDB_TEST_POSTGRESQL_ENV"));
    for (std::string line; std::getline(in, line);)
        if (const auto equals = line.find('='); equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    return values;
}

// What a database holds of its own, by kind: how many, and a digest of their names.
std::string fingerprint(const std::string& database) {
    OdbcConnection connection(PostgresTestServer::shared().connectionString(database));
    return connection.queryText(
        "WITH made(kind, name) AS ("
        " SELECT 'relation ' || relkind::text, relname::text FROM pg_class WHERE relnamespace = 'public'::regnamespace"
        " UNION ALL SELECT 'trigger', tgname || ' on ' || tgrelid::regclass::text FROM pg_trigger WHERE NOT tgisinternal"
        " UNION ALL SELECT 'function', proname || '(' || pg_get_function_identity_arguments(oid) || ')' FROM pg_proc"
        "  WHERE pronamespace = 'public'::regnamespace"
        " UNION ALL SELECT 'operator', oprname || '(' || oprleft::regtype::text || ',' || oprright::regtype::text || ')'"
        "  FROM pg_operator WHERE oprnamespace = 'public'::regnamespace"
        " UNION ALL SELECT 'constraint', conname || ' on ' || conrelid::regclass::text FROM pg_constraint"
        "  WHERE connamespace = 'public'::regnamespace"
        " UNION ALL SELECT 'collation', collname::text FROM pg_collation WHERE collnamespace = 'public'::regnamespace)"
        " SELECT string_agg(kind || ': ' || n || ' ' || digest, ', ' ORDER BY kind) FROM"
        " (SELECT kind, count(*) AS n, md5(string_agg(name, ',' ORDER BY name)) AS digest FROM made GROUP BY kind) AS k");
}

TEST(SchemaPrint, TheServerStatementsRunByThemselvesAndMakeWhatTheSchemaCallMakes) {
    if (!onServerBackend()) GTEST_SKIP() << "the server's form";
    PostgresTestServer& server = PostgresTestServer::shared();
    TempDir dir;
    const std::string byCall = server.createDatabase();
    const std::string byText = server.createDatabase();
    std::ofstream(dir / "mmdb.ini") << databaseSettings(dir.path(), byCall);
    const ToolRun created = runTool("schema create", dir / "mmdb.ini");
    EXPECT_EQ(created.status, 0) << created.err;

    // The settings name the server: the print is its form.
    const ToolRun printed = runTool("schema print", dir / "mmdb.ini");
    ASSERT_EQ(printed.status, 0) << printed.err;
    std::ofstream(dir / "schema.sql") << printed.out;
    const auto env = serverEnv();
    const std::string psql = "/usr/lib/postgresql/15/bin/psql -X -q -v ON_ERROR_STOP=1 -h '" + env.at("SOCKET_DIR") +
                             "' -p " + env.at("PORT") + " -U " + env.at("USER") + " -d " + byText + " -f '" +
                             (dir / "schema.sql").string() + "' >'" + (dir / "psql.out").string() + "' 2>&1";
    const int psqlStatus = std::system(psql.c_str());
    std::ifstream psqlOutput(dir / "psql.out");
    const std::string said((std::istreambuf_iterator<char>(psqlOutput)), std::istreambuf_iterator<char>());
    EXPECT_EQ(psqlStatus, 0) << said;
    if (psqlStatus == 0) {
        EXPECT_EQ(fingerprint(byText), fingerprint(byCall));
    }
    server.dropDatabase(byCall);
    server.dropDatabase(byText);
}

}  // namespace
}  // namespace mmdb::test
