// RP stores of libraries on mount paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MediaManager/DBInterface/MMRPStoreConfigDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/support/RowFixture.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/QueryRows.h"

namespace mmdb::test {
namespace {

class RPStoreConfig : public RowFixture {
protected:
    // Adds a store for a library on a mount path with space limits of 10 and 20 GB, and returns
    // the RPStoreId that addRPStoreConfig writes to its out parameter.
    int add(int library, int mountPath, const char* name = "store") {
        MMRPStoreConfig_t store;
        store.LibraryId = library;
        store.currMountPathId = mountPath;
        store.MinSpacePerRPStoreGB = 10;
        store.MaxSpacePerRPStoreGB = 20;
        std::snprintf(store.RPStoreName, sizeof store.RPStoreName, "%s", name);
        int id = -1;
        EXPECT_EQ(stores.addRPStoreConfig(store, id, nullptr), 0);
        return id;
    }
    std::string columns(int id) {
        // Reads the name and both space limits of one store as comma-joined text, or "(no row)"
        // when the id is unknown.
        const auto rows = queryRows("SELECT RPStoreName, MinSpacePerRPStoreGB, MaxSpacePerRPStoreGB FROM "
                                    "MMRPStoreConfig WHERE RPStoreId = ?",
                                    {std::int64_t{id}});
        return rows.empty() ? "(no row)" : rowText(rows[0]);
    }

    // The fake clock supplies 1,700,000,000 as the createdTime that an add stamps.
    FakeTimeSource clock{1'700'000'000};
    MMRPStoreConfigDB stores{logger};
};

TEST_F(RPStoreConfig, AddHandsOutTheNewNumber) {
    MMRPStoreConfig_t store;
    store.LibraryId = 1;
    int id = -1;
    // A successful add writes the new id both to the out parameter and to the row's RPStoreId, and
    // the stored createdTime matches the clock.
    ASSERT_EQ(stores.addRPStoreConfig(store, id, nullptr), 0);
    EXPECT_GT(id, 0);
    EXPECT_EQ(store.RPStoreId, id);
    EXPECT_EQ(store.createdTime, 1'700'000'000);
    MMRPStoreConfig_t read;
    ASSERT_EQ(stores.getInfo(id, read, nullptr), 0);
    EXPECT_EQ(read.createdTime, 1'700'000'000);

    // With inserts on MMRPStoreConfig failing, the add returns -1 with MM_STATUS_INSERT_FAILED.
    db::injectFailure("MMRPStoreConfig", 1105, {.operations = db::Op::Insert});
    store.RPStoreId = 77;
    EXPECT_EQ(stores.addRPStoreConfig(store, id, nullptr), -1);
    EXPECT_EQ(id, 77) << "the caller's own number";
    EXPECT_EQ(stores.getErrorCode(), MM_STATUS_INSERT_FAILED);
}

TEST_F(RPStoreConfig, UpdateWritesTheMaskedFields) {
    const int id = add(1, 30);
    MMRPStoreConfig_t store;
    store.RPStoreId = id;
    std::snprintf(store.RPStoreName, sizeof store.RPStoreName, "renamed");
    store.MinSpacePerRPStoreGB = 100;
    store.MaxSpacePerRPStoreGB = 200;

    struct Case {
        int mask;
        const char* stored;
        std::size_t statements;
    };
    // Masks 0 and 2 send no statement and leave "store,10,20". Mask 12 sends one update that
    // writes both limits, 100 and 200, but not the name. Mask 13 with 0x100 adds bit 1, which
    // writes the name.
    for (const Case& c : {Case{0, "store,10,20", 0}, Case{2, "store,10,20", 0}, Case{12, "store,100,200", 1},
                          Case{13 | 0x100, "renamed,100,200", 1}}) {
        SCOPED_TRACE(c.mask);
        db::watchStatements(true);
        EXPECT_EQ(stores.updateRPStoreConfig(store, c.mask, nullptr), 0);
        EXPECT_EQ(db::watchedStatements().size(), c.statements);
        db::watchStatements(false);
        EXPECT_EQ(columns(id), c.stored);
    }

    store.RPStoreId = 0;
    db::watchStatements(true);
    // An RPStoreId of 0 is rejected before any statement is sent, with -1 and
    // MM_STATUS_INVALID_ARGUMENT. An id with no row, by contrast, returns 0.
    EXPECT_EQ(stores.updateRPStoreConfig(store, 13, nullptr), -1);
    EXPECT_TRUE(db::watchedStatements().empty());
    db::watchStatements(false);
    EXPECT_EQ(stores.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    store.RPStoreId = id + 50;
    EXPECT_EQ(stores.updateRPStoreConfig(store, 13, nullptr), 0);  // no such store

    // A name of 1,024 characters with a quote is stored whole.
    const std::string name = "it's " + std::string(1019, 'n');
    store.RPStoreId = id;
    // "it's " plus 1019 letters makes 1,024 characters, and mask 1 writes only the name.
    std::snprintf(store.RPStoreName, sizeof store.RPStoreName, "%s", name.c_str());
    ASSERT_EQ(stores.updateRPStoreConfig(store, 1, nullptr), 0);
    MMRPStoreConfig_t read;
    ASSERT_EQ(stores.getInfo(id, read, nullptr), 0);
    EXPECT_EQ(std::string(read.RPStoreName), name);

    db::injectFailure("MMRPStoreConfig", 1105, {.operations = db::Op::Update});
    CaptureLog log;
    // With updates failing, mask 4 returns -1 with MM_STATUS_UPDATE_FAILED and logs the store id
    // together with the database error number.
    EXPECT_EQ(stores.updateRPStoreConfig(store, 4, nullptr), -1);
    EXPECT_EQ(stores.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_TRUE(log.contains("Update RPStore[" + std::to_string(id) + "] failed due to dbErr[1105]. Error Message ["));
}

TEST_F(RPStoreConfig, StoresOfMountPathsAndLibraries) {
    const int first = add(1, 30, "a");
    const int second = add(1, 30, "b");
    const int third = add(2, 31, "c");
    MMRPStoreConfig_t store;
    // Mount path 30 holds stores a and b, and the single-row read returns a, the first added.
    ASSERT_EQ(stores.getRPStoreForMP(30, store, nullptr), 0);
    EXPECT_EQ(store.RPStoreId, first);
    EXPECT_EQ(stores.getRPStoreForMP(32, store, nullptr), -1);
    EXPECT_EQ(stores.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    MMRPStoreConfig_t* list = nullptr;
    int count = 0;
    // Library 1 lists its two stores with b second; a library with no stores gives a null list.
    ASSERT_EQ(stores.getRPStoresForLibrary(1, list, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[1].RPStoreId, second);
    stores.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(stores.getRPStoresForLibrary(9, list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);

    EXPECT_EQ(stores.deleteRPStoreForMP(30, nullptr), 0);  // both stores of the path
    // Deleting again by mount path, or deleting a's id after the path delete already removed it,
    // still returns 0. Only c is left.
    EXPECT_EQ(stores.deleteRPStoreForMP(30, nullptr), 0);
    EXPECT_EQ(stores.deleteRPStore(first, nullptr), 0);
    ASSERT_EQ(stores.getList(list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].RPStoreId, third);
    stores.DeleteList(list, __FILE__, __LINE__);

    db::injectFailure("MMRPStoreConfig", 1105, {.operations = db::Op::Delete});
    CaptureLog log;
    // A failed delete returns -1 with MM_STATUS_DELETE_FAILED and logs exactly one error, under
    // the method's name, that names the store id.
    EXPECT_EQ(stores.deleteRPStore(third, nullptr), -1);
    EXPECT_EQ(stores.getErrorCode(), MM_STATUS_DELETE_FAILED);
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].function, "MMRPStoreConfigDB::deleteRPStore");
    EXPECT_NE(errors[0].text.find("Failed to delete RPStore [" + std::to_string(third) + "].."), std::string::npos);
}

}  // namespace
}  // namespace mmdb::test
