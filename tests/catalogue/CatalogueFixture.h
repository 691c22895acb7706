#pragma once

#include <gtest/gtest.h>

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

    FakeTimeSource clock{kNow};
    MMDebug logger;
    CaptureLog log;
};

}  // namespace mmdb::test
