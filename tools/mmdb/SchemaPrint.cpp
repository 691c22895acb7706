// `mmdb schema print`: the statements the schema call runs, made offline by the same functions
// the back ends' sessions make them with, so the text follows every table, key, index and
// trigger they add.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Db/Embedded/UnownedTables.h"
#include "Db/RowModel/Catalogue.h"
#include "Platform/DB/Postgres/PostgresSchema.h"
#include "Platform/DB/ServerDatabase.h"
#include "Platform/DB/Sqlite/SqliteSchema.h"
#include "Platform/DB/StandIns.h"
#include "tools/mmdb/Commands.h"
#include "tools/mmdb/Failures.h"
#include "tools/mmdb/SettingsDatabase.h"

namespace mmdb::tool {
namespace {

constexpr const char* kPrintCommand = "schema print";

// The embedded head names the collation, the functions and the attached history and counters files
// that any other SQLite client of these statements must provide.
constexpr const char* kEmbeddedHead =
    "-- The embedded database's schema, as `mmdb schema create` makes it (SQLite).\n"
    "-- Text columns use the collation MMTEXT (case and trailing blanks ignored) and the SQL texts\n"
    "-- call functions (GetUTCDate, NEWID, ...) that the library registers on each of its\n"
    "-- connections: another SQLite client must define them before it can run these statements.\n"
    "-- Tables of the history database are made as history.<table>, in the history file the library\n"
    "-- attaches to every connection (ATTACH DATABASE '<main>-history.db' AS history); ZTCounter is\n"
    "-- made in the counters file, on a connection of its own.\n";

// The server head is followed by the session SQL and a single transaction, so the printed script
// can be piped straight into psql.
constexpr const char* kServerHead =
    "-- The server's schema, as `mmdb schema create` makes it with Backend=odbc (PostgreSQL 15),\n"
    "-- for an empty database the role may create tables in. Run as it stands, for example\n"
    "--   mmdb schema print odbc | psql -v ON_ERROR_STOP=1 -d mmdb\n"
    "-- Every session of the library first sets the search path below. The setup makes the text\n"
    "-- collation and the operators and functions the SQL texts rely on; the functions of the\n"
    "-- stand-in registry with SQL bodies follow the tables. The DO blocks make operators, and the\n"
    "-- triggers that move a serial column on past an id written by hand; the count below leaves\n"
    "-- them out.\n";

// What the summary counts, in its order: singular and plural.
constexpr std::pair<const char*, const char*> kKinds[] = {
    {"table", "tables"}, {"view", "views"}, {"index", "indexes"}, {"trigger", "triggers"},
    {"function", "functions"}, {"collation", "collations"},
};

// Keeps statements in the order they are added. Printing writes the head, one summary line and
// then each statement followed by ";".
class Script {
public:
    void add(std::string statement) { statements_.push_back(std::move(statement)); }
    void add(const std::vector<std::string>& statements) {
        for (const std::string& statement : statements) add(statement);
    }

    void print(const char* head) const {
        std::printf("%s-- It makes %s.\n\n", head, summary().c_str());
        for (const std::string& statement : statements_) std::printf("%s;\n", statement.c_str());
    }

private:
    // "189 tables, 3 views, ..." from what the statements create.
    std::string summary() const {
        // Counts are keyed by the singular kind. Statements that create nothing listed in kKinds
        // add no entry.
        std::map<std::string, int> made;
        for (const std::string& statement : statements_)
            if (const std::string kind = createdKind(statement); !kind.empty()) ++made[kind];
        std::string text;
        // The walk follows kKinds rather than the map, so the order is fixed and absent kinds are
        // skipped; for example, 3 tables and 1 index give "3 tables, 1 index".
        for (const auto& [kind, plural] : kKinds) {
            const auto found = made.find(kind);
            if (found == made.end()) continue;
            if (!text.empty()) text += ", ";
            text += std::to_string(found->second) + " " + (found->second == 1 ? kind : plural);
        }
        // "nothing" is shown when no statement creates a counted kind.
        return text.empty() ? "nothing" : text;
    }

    // What a CREATE statement makes ("table", "index", ...), or nothing.
    static std::string createdKind(std::string_view statement) {
        std::vector<std::string_view> words;
        // Splits on blanks and "(", keeping at most six words. For example, "CREATE UNIQUE INDEX
        // ix ON t(a)" gives CREATE, UNIQUE, INDEX, ix, ON, t. Setting at to end + 1 steps past the
        // delimiter.
        for (std::size_t at = 0; words.size() < 6 && at < statement.size();) {
            const std::size_t start = statement.find_first_not_of(" \t\r\n", at);
            if (start == std::string_view::npos) break;
            // find_first_of answers npos when no delimiter follows, and min caps that at the
            // statement's end.
            const std::size_t end = std::min(statement.find_first_of(" \t\r\n(", start), statement.size());
            words.push_back(statement.substr(start, end - start));
            at = end + 1;
        }
        // Compares whole words without regard to case: the lengths must match, so "TABLES" is not
        // "table", and an index past the words is false.
        const auto is = [&](std::size_t i, const char* word) {
            return i < words.size() && words[i].size() == std::strlen(word) &&
                   strncasecmp(words[i].data(), word, words[i].size()) == 0;
        };
        if (!is(0, "CREATE")) return {};
        std::size_t i = 1;
        // "OR REPLACE" and then "UNIQUE" are skipped, so "CREATE OR REPLACE FUNCTION f" yields
        // "function".
        if (is(i, "OR") && is(i + 1, "REPLACE")) i += 2;
        if (is(i, "UNIQUE")) ++i;
        for (const auto& [kind, plural] : kKinds)
            if (is(i, kind)) return kind;
        return {};
    }

    std::vector<std::string> statements_;
};

// The tables the schema call makes from the declarations, in its order.
template <class Each>
void forEachDeclaredTable(Each&& each) {
    // Views and other kinds in the catalogue are left out, and the catalogue's order is kept.
    for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue())
        if (entry.desc->kind == db::ObjectKind::Table) each(*entry.desc);
}

// Declared tables come first, then each unowned table followed by its indexes.
void printEmbedded() {
    Script script;
    forEachDeclaredTable([&](const db::TableDesc& desc) { script.add(db::sqliteTableDdl(desc)); });
    for (const embedded::UnownedTable& table : embedded::unownedTables()) {
        script.add(table.ddl);
        // Null entries in an unowned table's index list are skipped.
        for (const char* columns : table.indexes)
            if (columns != nullptr) script.add(db::sqliteIndexDdl(table.name, 0, columns));
    }
    script.print(kEmbeddedHead);
}

// Order matters. The session SQL sets the search path first. The setup makes the collation,
// operators and functions before any table uses them. Every serial table gets its follow-ids
// statement right after its own DDL. The registry's SQL functions come after the tables, and the
// final follow-ids call, with no table named, comes just before COMMIT.
void printServer() {
    Script script;
    script.add(db::postgres::postgresSessionSql());
    script.add("BEGIN");
    script.add(db::postgres::postgresSetupSql());
    forEachDeclaredTable([&](const db::TableDesc& desc) {
        script.add(db::postgres::postgresTableDdl(desc));
        if (desc.hasSerial()) script.add(db::postgres::postgresFollowExplicitIdsSql(desc.name));
    });
    for (const embedded::UnownedTable& table : embedded::unownedTables()) {
        // Unowned tables carry embedded DDL, so their text goes through the conversion to the
        // server's dialect before it is added.
        script.add(db::postgres::postgresFromEmbeddedDdl(table.ddl));
        for (const char* columns : table.indexes)
            if (columns != nullptr) script.add(db::postgres::postgresIndexDdl(table.name, columns));
    }
    for (const db::SqlFunctionDefinition& function : db::sqlFunctionDefinitions())
        script.add(db::postgres::postgresFunctionDdl(function.name, function.argumentCount, function.query, function.columns));
    script.add(db::postgres::postgresFollowExplicitIdsSql());
    script.add("COMMIT");
    script.print(kServerHead);
}

}  // namespace

// With no back end named but a settings file set, the database is opened only to choose the
// dialect: a server connection means odbc, anything else means embedded. With no settings either,
// an empty name means embedded.
int schemaPrint(std::string_view backend) {
    if (backend.empty() && settingsNamed()) {
        std::string why;
        if (!openDatabaseOfSettings(why)) return reportFailure(kPrintCommand, why);
        backend = db::currentServerDatabase() ? "odbc" : "embedded";
    }
    // Any name other than empty, "embedded" or "odbc" is reported with exit status 1.
    if (backend.empty() || backend == "embedded") printEmbedded();
    else if (backend == "odbc") printServer();
    else return reportFailure(kPrintCommand, "unknown back end \"" + std::string(backend) + "\": embedded or odbc");
    return 0;
}

}  // namespace mmdb::tool
