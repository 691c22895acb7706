#pragma once

#include <gtest/gtest.h>

#include "Db/Embedded/Schema.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/support/TempDir.h"

namespace mmdb::test {

// A fresh embedded database per test: main, history and counters files in a temporary
// directory with the library's whole schema and its shipped procedures, opened for every thread
// of the process, closed and removed afterwards. Injected failures never outlive the test.
class TestDatabase : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    void TearDown() override {
        db::clearInjectedFailures();
        db::closeDatabase();
    }

    void open(int busyTimeoutMs = 2000) {
        db::DatabaseFiles files;
        files.main = dir / "main.db";
        files.busyTimeoutMs = busyTimeoutMs;
        db::openDatabase(files);
        ASSERT_EQ(embedded::createSchema(), 0);
    }

    TempDir dir;
};

}  // namespace mmdb::test
