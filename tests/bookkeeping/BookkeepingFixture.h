#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "Platform/DB/Schema.h"
#include "Platform/DB/TableDesc.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/BookkeepingStandIns.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {

// A fresh database with the given tables, a clock standing at
// kNow and a logger for the data-access objects.
class BookkeepingTest : public TestDatabase {
protected:
    static constexpr std::time_t kNow = 1'700'000'000;  // 2023-11-14 22:13:20 UTC

    void createTables(std::initializer_list<const db::TableDesc*> tables) {
        for (const db::TableDesc* desc : tables) ASSERT_EQ(db::createTable(*desc), 0) << desc->name;
    }

    FakeTimeSource clock{kNow};
    MMDebug logger;
};

}  // namespace mmdb::test
