#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "Db/Embedded/Schema.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/support/ServerTestDatabase.h"
#include "tests/support/TempDir.h"

namespace mmdb::test {

// A fresh database per test with the library's whole schema (createSchema()) and its shipped
// procedures, opened for every thread of the process, closed and removed afterwards: embedded
// files in a temporary directory, or a database on the test run's server when the suite runs on
// the server back end. Injected failures never outlive the test.
class TestDatabase : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    void TearDown() override {
        db::clearInjectedFailures();
        db::closeDatabase();
        if (!serverDatabase_.empty()) releaseServerDatabase();
    }

    void open(int busyTimeoutMs = 2000) {
        if (onServerBackend()) {
            if (serverDatabase_.empty()) serverDatabase_ = openFreshServerDatabase(busyTimeoutMs);
            else reopenServerDatabase(serverDatabase_, busyTimeoutMs);
            return;
        }
        db::DatabaseFiles files;
        files.main = dir / "main.db";
        files.busyTimeoutMs = busyTimeoutMs;
        if (!std::filesystem::exists(files.main)) copySchemaFiles();
        db::openDatabase(files);
    }

    TempDir dir;

private:
    std::string serverDatabase_;  // the test's database on the server, if it runs there

    // The schema is made once per process, by the library's own call, into files that every
    // test then copies: making (or even checking) a few hundred tables for each test would cost
    // more than most tests do.
    void copySchemaFiles() {
        static const TempDir schema;
        static const bool made = [] {
            db::DatabaseFiles files;
            files.main = schema / "main.db";
            db::openDatabase(files);
            const bool ok = embedded::createSchema() == 0;
            db::closeDatabase();
            return ok;
        }();
        ASSERT_TRUE(made);
        for (const auto& file : std::filesystem::directory_iterator(schema.path())) {
            // The shared-memory index of a write-ahead log is rebuilt from the log.
            if (file.path().filename().string().ends_with("-shm")) continue;
            std::filesystem::copy_file(file.path(), dir / file.path().filename());
        }
    }
};

}  // namespace mmdb::test
