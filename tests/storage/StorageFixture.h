#pragma once

// A fresh database with an MMMiscDB on a logger, for the storage-policy, archive-file, chunk,
// transfer, move and storage-pool areas; rows are added with plain SQL in SQL Server's dialect.

#include <string>

#include "Platform/DB/Schema.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/MiscFixture.h"
#include "tests/support/QueryRows.h"

namespace mmdb::test {

class StorageFixture : public MiscFixture {
protected:
    static void sql(const std::string& statement) { ASSERT_EQ(db::executeSql(statement), 0) << statement; }
    // The first column of the first row of a query as text ("" when there is no row).
    static std::string value(const std::string& query) {
        const auto rows = queryRows(query);
        return rows.empty() ? std::string() : rowText(rows[0]);
    }
    // The first column of every row of a query, joined with the separator ("" when there is no row).
    static std::string joined(const std::string& query, const std::string& separator = ",") {
        std::string text;
        bool first = true;
        for (const auto& row : queryRows(query)) {
            text += (first ? "" : separator) + rowText({row[0]});
            first = false;
        }
        return text;
    }
    // Log lines whose text contains the fragment.
    static std::size_t lines(const CaptureLog& log, const std::string& fragment) {
        std::size_t count = 0;
        for (const auto& line : log.lines()) count += line.text.find(fragment) != std::string::npos ? 1 : 0;
        return count;
    }
};

}  // namespace mmdb::test
