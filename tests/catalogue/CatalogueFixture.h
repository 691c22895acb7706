#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/DB/DBtran.h"
#include "Platform/Log/LogSink.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {

// A fresh database with the whole schema, a clock standing at kNow, a logger for the
// data-access objects and every log line captured.
class CatalogueTest : public TestDatabase {
protected:
    static constexpr std::time_t kNow = 1'700'000'000;

    // Rows of a table (count only), read outside any transaction.
    static std::size_t rows(const std::string& table, const std::string& where = "1 = 1") {
        return queryRows("SELECT 1 FROM " + table + " WHERE " + where).size();
    }
    // Lines written at a level under a function whose text contains the fragment.
    std::vector<log::LogLine> linesOf(const std::string& function, const std::string& fragment = "") const {
        std::vector<log::LogLine> found;
        for (const log::LogLine& line : log.lines())
            if (line.function == function && line.text.find(fragment) != std::string::npos) found.push_back(line);
        return found;
    }

    // The keys of a list's rows in list order; the list is freed with its reader's DeleteList.
    template <class DB, class Row>
    static std::vector<int> keys(DB& db, Row*& list, int count, int Row::*key) {
        std::vector<int> found;
        for (int i = 0; i < count; ++i) found.push_back(list[i].*key);
        db.DeleteList(list, __FILE__, __LINE__);
        return found;
    }
    // One list read of a family and the keys it must answer, in order.
    template <class Row>
    struct ListCase {
        const char* what;
        std::function<int(Row*&, int&)> read;
        std::vector<int> expected;
    };
    template <class DB, class Row>
    static void expectLists(DB& db, int Row::*key, const std::vector<ListCase<Row>>& cases) {
        for (const ListCase<Row>& c : cases) {
            Row* list = nullptr;
            int count = -1;
            EXPECT_EQ(c.read(list, count), 0) << c.what;
            EXPECT_EQ(keys(db, list, count, key), c.expected) << c.what;
        }
    }
    // One delete of a family and the values of the tag column it must leave, ascending.
    struct DeleteCase {
        const char* what;
        std::function<int()> run;
        std::vector<int> left;
    };
    // Runs each delete on a table emptied and seeded afresh.
    static void expectDeletes(const std::string& table, const std::string& tag, const std::function<void()>& seed,
                              const std::vector<DeleteCase>& cases) {
        for (const DeleteCase& c : cases) {
            queryRows("DELETE FROM " + table);
            seed();
            EXPECT_EQ(c.run(), 0) << c.what;
            std::vector<int> left;
            for (const auto& row : queryRows("SELECT " + tag + " FROM " + table + " ORDER BY " + tag))
                left.push_back(std::stoi(rowText(row)));
            EXPECT_EQ(left, c.left) << c.what;
        }
    }

    FakeTimeSource clock{kNow};
    MMDebug logger;
    CaptureLog log;
};

}  // namespace mmdb::test
