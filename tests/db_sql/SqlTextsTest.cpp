// Every SQL text the data-access code builds (sql_texts.txt, sample values filled in) must come
// out of the translation as SQL that SQLite parses, both inline and parameterised. The texts
// are prepared on an empty database, so the only acceptable failures are the names SQLite
// cannot resolve there; any syntax or token error fails.
//
// For the PostgreSQL target every text must translate (none is unsupported) into a text with no
// SQL Server construct left and a value for each `?`. No server runs in this suite:
// translateEveryText() hands the same translations to a test that has one to prepare them on.

#include <sqlite3.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/DB/Sql/SqlToSqlite.h"
#include "Platform/DB/Sql/SqlTokenizer.h"
#include "Platform/DB/Sql/SqlTranslator.h"
#include "tests/db_sql/SqlTextsFile.h"

namespace mmdb::db::sql {
namespace {

bool startsWithWord(const std::string& s, std::string_view word) {
    const auto first = s.find_first_not_of(" \t");
    const std::size_t end = first + word.size();
    return first != std::string::npos && s.size() >= end &&
           equalsIgnoreCase(std::string_view(s).substr(first, word.size()), word) &&
           (s.size() == end || !(std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '_'));
}

class SqlTexts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &raw_), SQLITE_OK); }
    void TearDown() override { sqlite3_close(raw_); }

    // "" when the text parses, else SQLite's message.
    std::string parseError(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v2(raw_, sql.c_str(), -1, &stmt, nullptr);
        sqlite3_finalize(stmt);
        if (rc == SQLITE_OK) return "";
        std::string message = sqlite3_errmsg(raw_);
        for (const char* unresolved : {"no such table", "no such column", "no such function"})
            if (message.rfind(unresolved, 0) == 0) return "";
        return message;
    }

    // A whole statement runs as it stands; a WHERE, SET or ORDER BY text in the statement the
    // table layer builds around it. Answers the errors when no form parses.
    std::string checkText(const std::string& text) {
        for (std::string_view word : {"SELECT", "UPDATE", "DELETE", "INSERT"})
            if (startsWithWord(text, word)) return parseError(text);
        std::string errors;
        for (const char* prefix : {"SELECT * FROM T WHERE ", "UPDATE T SET ", "SELECT * FROM T ORDER BY "}) {
            const std::string error = parseError(prefix + text);
            if (error.empty()) return "";
            errors += error + "; ";
        }
        return errors;
    }

    sqlite3* raw_ = nullptr;
};

// A text of sql_texts.txt with its translation for one target, inline and parameterised.
struct TranslatedText {
    std::string text;
    std::string inlineSql;
    PreparedText prepared;
};

std::vector<TranslatedText> translateEveryText(Target target) {
    std::vector<TranslatedText> out;
    for (std::string& text : loadTexts()) {
        std::string inlineSql = translate(text, {}, target);
        PreparedText prepared = target == Target::Sqlite ? toSqlite(text) : toPostgres(text);
        out.push_back(TranslatedText{std::move(text), std::move(inlineSql), std::move(prepared)});
    }
    return out;
}

// The first token of a server text that only SQL Server reads ("" when there is none), and the
// number of its `?` placeholders.
std::string sqlServerLeftIn(const std::string& sql, std::size_t& placeholders) {
    const std::vector<Token> tokens = tokenize(sql);
    placeholders = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        std::size_t next = i + 1;
        while (next < tokens.size() && isTrivia(tokens[next])) ++next;
        const bool call = next < tokens.size() && tokens[next].text == "(";
        if (t.kind == TokenKind::Parameter) ++placeholders;
        if (t.kind == TokenKind::NString || (t.kind == TokenKind::QuotedIdentifier && t.text[0] == '[') ||
            (t.kind == TokenKind::Number && t.text.size() > 1 && (t.text[1] == 'x' || t.text[1] == 'X')) ||
            (t.kind == TokenKind::Operator && (t.text == "^" || t.text == "!<" || t.text == "!>" ||
                                                (t.text.size() == 2 && t.text[1] == '=' && t.text != "<=" &&
                                                 t.text != ">=" && t.text != "!="))))
            return std::string(t.text);
        if (t.kind != TokenKind::Identifier) continue;
        for (std::string_view word : {"TOP", "NOLOCK", "READUNCOMMITTED", "LIKE", "dbo", "mmdb_single_value"})
            if (equalsIgnoreCase(t.text, word)) return std::string(t.text);
        for (std::string_view function : {"ISNULL", "CONVERT", "ifnull", "LEN"})
            if (call && equalsIgnoreCase(t.text, function)) return std::string(t.text);
    }
    return "";
}

TEST(SqlTextsOnPostgres, EveryTextTranslatesForTheServer) {
    const std::vector<TranslatedText> texts = translateEveryText(Target::Postgres);
    ASSERT_GT(texts.size(), 300u);
    for (const TranslatedText& t : texts) {
        std::size_t placeholders = 0;
        EXPECT_FALSE(isUnsupported(t.inlineSql)) << "text: " << t.text << "\ntranslated: " << t.inlineSql;
        EXPECT_EQ(sqlServerLeftIn(t.inlineSql, placeholders), "") << "text: " << t.text << "\ntranslated: " << t.inlineSql;
        EXPECT_FALSE(isUnsupported(t.prepared.sql)) << "text: " << t.text << "\nparameterised: " << t.prepared.sql;
        EXPECT_EQ(sqlServerLeftIn(t.prepared.sql, placeholders), "") << "text: " << t.text << "\nparameterised: " << t.prepared.sql;
        EXPECT_EQ(placeholders, t.prepared.parameters.size()) << "text: " << t.text << "\nparameterised: " << t.prepared.sql;
    }
}

TEST_F(SqlTexts, EveryTextTranslatesToSqlThatSqliteParses) {
    const std::vector<std::string> texts = loadTexts();
    ASSERT_GT(texts.size(), 300u);
    for (const std::string& text : texts) {
        const std::string inline_ = translate(text);
        EXPECT_EQ(checkText(inline_), "") << "text: " << text << "\ntranslated: " << inline_;
        const PreparedText prepared = toSqlite(text);
        EXPECT_EQ(checkText(prepared.sql), "") << "text: " << text << "\nparameterised: " << prepared.sql;
    }
}

}  // namespace
}  // namespace mmdb::db::sql
