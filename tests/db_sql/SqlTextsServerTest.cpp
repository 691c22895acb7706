// Every SQL text the data-access code builds (sql_texts.txt, sample values filled in), as the
// PostgreSQL target translates it, inline and parameterised, is prepared on the server, on a
// database with the library's whole schema. A whole statement must be taken as it stands but
// for names the schema lacks (the texts name a few tables of the production server's that no
// class here owns); a WHERE, SET or ORDER BY text is prepared in a statement around it, whose
// table the sample cannot name, so there the server checks its syntax.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/DB/Sql/SqlToSqlite.h"
#include "Platform/DB/Sql/SqlTranslator.h"
#include "tests/db_sql/SqlTextsFile.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

using db::sql::loadTexts;
using db::sql::Target;

// Names the schema lacks: an undefined table or column.
bool unresolvedName(const std::string& error) {
    return error.find("[42P01]") != std::string::npos || error.find("[42703]") != std::string::npos;
}

class SqlTextsOnTheServer : public TestDatabase {
protected:
    // "" when the server takes the text (as a statement, or in one of the statements around a
    // fragment), else its errors.
    std::string check(const std::string& database, const std::string& sql, bool whole) {
        if (whole) {
            const std::string error = prepareOnServer(database, sql);
            return unresolvedName(error) ? "" : error;
        }
        std::string errors;
        for (const char* around : {"SELECT * FROM t WHERE ", "UPDATE t SET ", "SELECT * FROM t ORDER BY "}) {
            const std::string error = prepareOnServer(database, around + sql);
            if (error.empty() || unresolvedName(error)) return "";
            errors += error + "; ";
        }
        return errors;
    }
};

TEST_F(SqlTextsOnTheServer, EveryTextPreparesOnTheServer) {
    if (!onServerBackend()) GTEST_SKIP() << "the embedded database parses every text in SqlTexts";
    const std::string database = openFreshServerDatabase(2000);
    const std::vector<std::string> texts = loadTexts();
    ASSERT_GT(texts.size(), 300u);
    for (const std::string& text : texts) {
        const bool whole = db::sql::isWholeStatement(text);
        const std::string inlineSql = db::sql::translate(text, {}, Target::Postgres);
        EXPECT_EQ(check(database, inlineSql, whole), "") << "text: " << text << "\ntranslated: " << inlineSql;
        const db::sql::PreparedText prepared = db::sql::toPostgres(text);
        EXPECT_EQ(check(database, prepared.sql, whole), "") << "text: " << text << "\nparameterised: " << prepared.sql;
    }
}

}  // namespace
}  // namespace mmdb::test
