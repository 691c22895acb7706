// Every SQL text the data-access code builds (sql_texts.txt, sample values filled in), run on the
// tables it names, is explained on the back end in force over the library's whole schema: a
// full read of a table that grows with the site fails. The server is told to avoid a sequential
// read wherever an index could serve (enable_seqscan off); the embedded database plans as for a
// large table already (it has no statistics). What no index can serve is listed in
// SqlPlanExceptions.h, each with why; nothing else is excused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "Platform/DB/Connection.h"
#include "Platform/DB/SecondaryIndex.h"
#include "Platform/DB/Sql/SqlTokenizer.h"
#include "Platform/DB/Sql/SqlTranslator.h"
#include "Platform/DB/StatementLease.h"
#include "tests/db_sql/SqlPlanExceptions.h"
#include "tests/db_sql/SqlTextsFile.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

using db::sql::CorpusText;

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string unquoted(const db::sql::Token& token) {
    const std::string_view text = token.text;
    if (token.kind == db::sql::TokenKind::QuotedIdentifier && text.size() >= 2) return std::string(text.substr(1, text.size() - 2));
    return std::string(text);
}

// Names a statement gives its tables (FROM T AS x, JOIN T x), so that a plan line naming x
// names T.
std::map<std::string, std::string> aliases(const std::string& sql) {
    static const std::vector<std::string> notAliases = {"where", "on",    "inner", "left",  "right",  "join",
                                                        "group", "order", "set",   "union", "except", "intersect",
                                                        "limit", "cross", "full",  "outer", "values", "using"};
    std::vector<std::string> words;
    for (const db::sql::Token& token : db::sql::tokenize(sql))
        if (!db::sql::isTrivia(token)) words.push_back(lower(unquoted(token)));
    std::map<std::string, std::string> out;
    for (std::size_t k = 0; k + 1 < words.size(); ++k) {
        if (!isSchemaTable(words[k])) continue;
        std::size_t at = k + 1;
        if (words[at] == "as" && at + 1 < words.size()) ++at;
        const std::string& alias = words[at];
        if (alias.empty() || !(std::isalpha(static_cast<unsigned char>(alias[0])) || alias[0] == '_')) continue;
        if (std::find(notAliases.begin(), notAliases.end(), alias) != notAliases.end()) continue;
        out.emplace(alias, words[k]);
    }
    return out;
}

class SqlPlans : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        int rc = 0;
        connection_ = db::Connection::forThread(db::Connection::Target::Main, rc);
        ASSERT_NE(connection_, nullptr) << rc;
        if (onServerBackend()) {
            ASSERT_EQ(connection_->session().command("SET enable_seqscan = off"), 0);
        }
    }
    void TearDown() override {
        if (onServerBackend() && connection_ != nullptr) connection_->session().command("RESET enable_seqscan");
        TestDatabase::TearDown();
    }

    db::sql::Target target() const { return onServerBackend() ? db::sql::Target::Postgres : db::sql::Target::Sqlite; }

    // The plan's lines of a statement of the back end's dialect, or an empty list with `error`
    // set when it does not prepare.
    std::vector<std::string> explain(const std::string& native, std::string& error) {
        std::vector<std::string> lines;
        db::StatementLease lease;
        const std::string head = onServerBackend() ? "EXPLAIN " : "EXPLAIN QUERY PLAN ";
        if (connection_->prepareNative(head + native, {}, lease) != 0) {
            error = connection_->lastError();
            return lines;
        }
        const int detail = onServerBackend() ? 0 : 3;
        while (lease->step() == 0) {
            db::SqlValue value;
            lease->readValue(detail, value);
            lines.push_back(db::asText(value));
        }
        error.clear();
        return lines;
    }

    // The growing tables the plan reads whole ("" when none), as "table: plan line".
    std::string wholeReads(const std::string& native, const std::vector<std::string>& plan, const std::string& skip) {
        const std::map<std::string, std::string> names = aliases(native);
        auto tableOf = [&](std::string name) {
            name = lower(name);
            const auto alias = names.find(name);
            return alias == names.end() ? name : alias->second;
        };
        std::string out;
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const std::string& line = plan[i];
            std::string table;
            if (onServerBackend()) {
                table = serverWholeRead(plan, i);
            } else if (line.rfind("SCAN ", 0) == 0) {
                const std::size_t end = line.find(' ', 5);
                table = tableOf(line.substr(5, end == std::string::npos ? std::string::npos : end - 5));
            }
            if (table.empty() || table == lower(skip) || !growsWithTheSite(table)) continue;
            out += table + ": " + line + "\n";
        }
        return out;
    }

    // A sequential scan, or an index read with no condition on the index (the whole index).
    static std::string serverWholeRead(const std::vector<std::string>& plan, std::size_t i) {
        const std::string& line = plan[i];
        auto tableAfter = [&](std::string_view marker) {
            const std::size_t at = line.find(marker);
            if (at == std::string::npos) return std::string();
            const std::size_t start = at + marker.size();
            return lower(line.substr(start, line.find(' ', start) - start));
        };
        if (line.find("Seq Scan on ") != std::string::npos) return tableAfter("Seq Scan on ");
        if (line.find("Index Scan using ") == std::string::npos && line.find("Index Only Scan using ") == std::string::npos)
            return {};
        const std::size_t indent = line.find_first_not_of(" ->");
        for (std::size_t j = i + 1; j < plan.size(); ++j) {
            const std::size_t next = plan[j].find_first_not_of(' ');
            if (next <= indent || plan[j].find("->") != std::string::npos) break;
            if (plan[j].find("Index Cond:") != std::string::npos) return {};
        }
        return tableAfter(" on ");
    }

    db::Connection* connection_ = nullptr;
};

// A text whose column names the caller formats in ("col1 = 3"): no column of the schema.
bool namesFormattedColumns(const std::string& text) {
    for (const db::sql::Token& token : db::sql::tokenize(text))
        if (token.kind == db::sql::TokenKind::Identifier && lower(token.text) == "col1") return true;
    return false;
}

// A statement that names a table of the production server's that no class here owns.
bool namesAnAbsentTable(const std::string& error) {
    return error.find("no such table") != std::string::npos || error.find("[42P01]") != std::string::npos;
}

TEST_F(SqlPlans, EverySelectionReadsGrowingTablesThroughAnIndex) {
    const std::vector<CorpusText> corpus = db::sql::loadCorpus();
    ASSERT_GT(corpus.size(), 300u);
    int explained = 0;
    for (const CorpusText& entry : corpus) {
        if (isExcused(entry.text) || entry.kind == CorpusText::Kind::OrderBy) continue;
        // A SET text with no sub-query selects nothing.
        if (entry.kind == CorpusText::Kind::Set && lower(entry.text).find("select") == std::string::npos) continue;
        const bool formatted = namesFormattedColumns(entry.text);
        if (entry.kind != CorpusText::Kind::Statement && entry.tables.empty()) {
            EXPECT_TRUE(formatted) << "a WHERE or SET text names no table to run on: " << entry.text;
            continue;
        }
        std::vector<std::pair<std::string, std::string>> statements;  // (statement, table it updates)
        if (entry.kind == CorpusText::Kind::Statement) statements.emplace_back(entry.text, "");
        for (const std::string& table : entry.tables) {
            // A SET text selects in its sub-queries only.
            if (entry.kind == CorpusText::Kind::Set) statements.emplace_back("UPDATE " + table + " SET " + entry.text, table);
            else statements.emplace_back("SELECT * FROM " + table + " WHERE " + entry.text, "");
        }
        for (const auto& [sql, updated] : statements) {
            std::string error;
            const std::string native = db::sql::translate(sql, {}, target());
            const std::vector<std::string> plan = explain(native, error);
            if (!error.empty()) {
                EXPECT_TRUE(formatted || namesAnAbsentTable(error)) << "statement: " << sql << "\nerror: " << error;
                continue;
            }
            ++explained;
            std::string joined;
            for (const std::string& line : plan) joined += "  " + line + "\n";
            EXPECT_EQ(wholeReads(native, plan, updated), "") << "text: " << entry.text << "\nstatement: " << sql << "\nplan:\n"
                                                          << joined;
        }
    }
    EXPECT_GT(explained, 800);
}

// The reads that answer a subject's newest row, shaped as the table layer shapes a one-row read
// in an order (its tie-break by insertion order, newest first where the read asks for it, then
// LIMIT 1), read the subject through an index in that order, so its older rows are never read.
// Where the index ends with the insertion order (the state histories) nothing is sorted at all.
// Elsewhere ties go to the first inserted, against the direction of the index read: the embedded
// database sorts the rows of the newest time alone; the server reads the index in order and, with
// a site's statistics, does the same (on these empty tables it may sort the one row it expects).
TEST_F(SqlPlans, NewestRowReadsTakeTheirOrderFromAnIndex) {
    struct Read {
        const char* table;
        const char* where;
        const char* order;
        const char* index;       // the declared index that gives the order
        bool lastInsertedFirst;  // ties: the last inserted first, from the index alone
    };
    const Read reads[] = {
        {"MMDriveStateHistory", "DriveId = 3 AND ClientId = 4", "StateChangeTime DESC",
         "DriveId, ClientId, StateChangeTime, rowid", true},
        {"MMMountPathStateHistory", "MediaId = 3 AND ClientId = 4 AND MountPathId = 5", "StateChangeTime DESC",
         "MountPathId, ClientId, MediaId, StateChangeTime, rowid", true},
        {"MMMediaStateHistory", "MediaId = 3 AND VolumeId = 4", "StateChangeTime DESC",
         "MediaId, VolumeId, StateChangeTime, rowid", true},
        {"MMLibraryStateHistory", "LibraryId = 3 AND ClientId = 4", "StateChangeTime DESC",
         "LibraryId, ClientId, StateChangeTime, rowid", true},
        {"MMMAStateHistory", "ClientId = 3", "StateChangeTime DESC", "ClientId, StateChangeTime, rowid", true},
        {"MMVolume", "MediaSideId = 3", "VolumeId DESC", "MediaSideId, VolumeId", false},
        {"IdxSIDBUsageHistory", "SIDBStoreId = 3 and SubStoreId = 4 and TarrovinId = 5", "ModifiedTime desc",
         "SIDBStoreId, SubStoreId, TarrovinId, ModifiedTime", false},
        {"IdxSIDBSubStoreBackupInfo", "SIDBStoreId = 3 AND SubStoreId = 4", "LastSnapTime DESC",
         "SIDBStoreId, SubStoreId, LastSnapTime", false},
        {"IdxSIDBSubStoreBackupInfo", "SIDBStoreId = 3 AND SubStoreId = 4 AND SnapLogSequence <> ''",
         "LastSnapTime ASC", "SIDBStoreId, SubStoreId, LastSnapTime", false},
    };
    for (const Read& read : reads) {
        const std::string native =
            db::sql::translate(std::string("SELECT * FROM ") + read.table + " WHERE " + read.where + " ORDER BY " +
                                   read.order,
                               {}, target()) +
            (read.lastInsertedFirst ? ", rowid DESC" : ", rowid") + " LIMIT 1";
        std::string error;
        const std::vector<std::string> plan = explain(native, error);
        ASSERT_EQ(error, "") << native;
        std::string joined;
        for (const std::string& line : plan) joined += "  " + line + "\n";
        const bool viaIndex = lower(joined).find(lower(db::indexName(read.table, read.index))) != std::string::npos;
        const bool anySort = joined.find(onServerBackend() ? "Sort" : "TEMP B-TREE") != std::string::npos;
        const bool inIndexOrder = onServerBackend() ? joined.find("Bitmap") == std::string::npos
                                                    : joined.find("TEMP B-TREE FOR ORDER BY") == std::string::npos;
        EXPECT_TRUE(viaIndex && (read.lastInsertedFirst ? !anySort : inIndexOrder)) << native << "\nplan:\n" << joined;
        EXPECT_EQ(wholeReads(native, plan, ""), "") << native << "\nplan:\n" << joined;
    }
}

}  // namespace
}  // namespace mmdb::test
