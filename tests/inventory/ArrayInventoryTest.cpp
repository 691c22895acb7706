// The array inventory through MMMiscDB: arrays and their list, pools, array volumes, LUNs, data
// sets and relations, replica groups and the mount intervals of a snapshot's engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Db/Tbl/SMArray.h"
#include "Db/Tbl/SMArrayVolume.h"
#include "Db/Tbl/SMDataSet.h"
#include "Db/Tbl/SMDataSetMember.h"
#include "Db/Tbl/SMLUN.h"
#include "Db/Tbl/SMRelation.h"
#include "Db/Tbl/SMRelationNode.h"
#include "Db/Tbl/SMReplicaGroupMap.h"
#include "Db/Tbl/SMSnapShot.h"
#include "Db/Tbl/SMSnapShotEngine.h"
#include "Db/Tbl/SMStoragePool.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/inventory/InventoryFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

class ArrayInventory : public InventoryFixture {};

// ---- Arrays ---------------------------------------------------------------------------------------

TEST_F(ArrayInventory, ListHoldsTheLiveArraysByIdEachWithItsOwnProperties) {
    // The list pointer starts as a non-null junk value and the count as 7, so an empty table is
    // shown to reset both outputs rather than leave them as they were.
    SMArray_t* list = reinterpret_cast<SMArray_t*>(1);
    int count = 7;
    ASSERT_EQ(misc.getSMArrayList(list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);

    // Never listed: Id 0 and below, and a deleted array.
    sql("INSERT INTO SMArray (Id, ArrayName) VALUES (0, 'zero'), (-3, 'negative')");
    // Rows with Id 0, Id -3 and a set DeleteTime now exist, yet the list below stays empty: the
    // list keeps only Ids of 1 and up whose DeleteTime is unset.
    sql("INSERT INTO SMArray (Id, ArrayName, DeleteTime) VALUES (5, 'deleted', '2024-03-05 07:04:09.000')");
    ASSERT_EQ(misc.getSMArrayList(list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);

    // Through the binding with a cleared DeleteTime (stored as NULL: live); the first with a
    // 100 KB Properties, the second with none. A row written with its own Id afterwards lists
    // first: it takes the Id of a drawn row deleted again, below the later draws on both back
    // ends (which number a draw that follows written Ids differently).
    SMArray_t dropped;
    // `dropped` takes its Id from the binding before the other two rows, so its Id is the lowest
    // of the three draws; the assertion at the end of this block guards that ordering.
    insert<SMArray>(dropped);
    const std::string big(100 * 1024, 'p');
    SMArray_t withText;
    std::snprintf(withText.ArrayName, sizeof withText.ArrayName, "big");
    // The `%%` in the format becomes one `%`, so the stored password holds a quote and a single
    // percent sign, which is what the read-back compares against.
    std::snprintf(withText.LoginPassword, sizeof withText.LoginPassword, "s3cret'%%");
    withText.Properties = heapText(big);
    insert<SMArray>(withText);
    SMArray_t withoutText;
    std::snprintf(withoutText.ArrayName, sizeof withoutText.ArrayName, "bare");
    insert<SMArray>(withoutText);
    ASSERT_LT(dropped.Id, withText.Id);
    // Deleting `dropped` and writing it back by raw SQL under its old Id gives a row whose Id was
    // set by hand but still sorts below both drawn rows.
    sql("DELETE FROM SMArray WHERE Id = " + std::to_string(dropped.Id));
    sql("INSERT INTO SMArray (Id, ArrayName) VALUES (" + std::to_string(dropped.Id) + ", 'three')");

    // Three live rows are expected, in ascending Id order: three (the rewritten Id), then big,
    // then bare.
    ASSERT_EQ(misc.getSMArrayList(list, count, nullptr), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[0].Id, dropped.Id);
    EXPECT_STREQ(list[0].ArrayName, "three");
    EXPECT_STREQ(list[1].ArrayName, "big");
    ASSERT_NE(list[1].Properties, nullptr);
    EXPECT_EQ(std::string(list[1].Properties), big);
    EXPECT_STREQ(list[1].LoginPassword, "s3cret'%");  // as stored
    EXPECT_STREQ(list[2].ArrayName, "bare");
    // `bare` has a NULL Properties column, so its element must be null even though the element
    // before it got 100 KB of text; the row reader has to reset the pointer for each row.
    EXPECT_EQ(list[2].Properties, nullptr) << "a NULL column must not keep the previous row's text";
    EXPECT_EQ(list[1].DeleteTime.year, 0);
    EXPECT_LT(list[1].Id, list[2].Id);
    // `getSMArrayList` hands back an array made with `new[]`, and the caller frees it with
    // `delete[]`.
    delete[] list;  // the class has no DeleteList for arrays

    // A deleted array and one below 1 are still read by their Id.
    SMArray_t row;
    // Single reads skip the list's filters: deleted Id 5 and Id -3 are both found, and the stored
    // DeleteTime text is parsed into the year and second fields checked below.
    ASSERT_EQ(misc.getArrayInfo(5, row, nullptr), 0);
    EXPECT_STREQ(row.ArrayName, "deleted");
    EXPECT_EQ(row.DeleteTime.year, 2024);
    EXPECT_EQ(row.DeleteTime.second, 9);
    ASSERT_EQ(misc.getArrayInfo(-3, row, nullptr), 0);
    EXPECT_STREQ(row.ArrayName, "negative");
}

// Every row carries heap Properties text, so a failure after some rows have been read would
// otherwise leave a partly built list behind.
TEST_F(ArrayInventory, ListFailuresLeaveNoList) {
    for (int id : {1, 2, 3}) {
        SMArray_t row;
        std::snprintf(row.ArrayName, sizeof row.ArrayName, "a%d", id);
        row.Properties = heapText("props");
        insert<SMArray>(row);
    }
    // Each case gives the operation that fails, how many calls of it succeed first, and the status
    // code the class should report.
    struct Case {
        db::Op operation;
        int passFirst;
        int status;
    };
    // The Open and Count failures happen before any row is read; Fetch with `passFirst` 1 lets one
    // row through and fails on the next, so a list that was already started has to be dropped.
    for (const Case& c : {Case{db::Op::Open, 0, MM_STATUS_OPEN_FAILED}, Case{db::Op::Count, 0, MM_STATUS_GET_ROWS_FAILED},
                          Case{db::Op::Fetch, 1, MM_STATUS_FETCH_FAILED}}) {
        SCOPED_TRACE(c.status);
        // DB error 1105 goes to `getDBError`, while `getErrorCode` names the stage that failed.
        db::injectFailure("SMArray", 1105, {.operations = c.operation, .passFirst = c.passFirst});
        SMArray_t* list = nullptr;
        int count = 0;
        EXPECT_EQ(misc.getSMArrayList(list, count, nullptr), -1);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(misc.getErrorCode(), c.status);
        EXPECT_EQ(misc.getDBError(), 1105);
        // The injection is cleared each round so that only the next case's failure is active.
        db::clearInjectedFailures();
    }
}

// Every one-row read: a missing id answers 261 with return code 100 and leaves the caller's
// record as it was, its heap text included.
TEST_F(ArrayInventory, OneRowReadsOfAMissingIdLeaveTheRecordAlone) {
    // This checks the shared not-found contract: -1 is returned, the code is
    // `MM_STATUS_ROW_NOT_FOUND`, the DB error is 100, the error flag is set, and the caller's
    // record passes its own `unchanged` check.
    auto expectMissing = [&](const char* what, const std::function<int()>& read,
                             const std::function<bool()>& unchanged) {
        SCOPED_TRACE(what);
        EXPECT_EQ(read(), -1);
        EXPECT_EQ(misc.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
        EXPECT_EQ(misc.getDBError(), 100);
        EXPECT_TRUE(misc.getErrorFlag());
        EXPECT_TRUE(unchanged());
    };
    SMArray_t array;
    // The heap text "kept" checks that a missing row neither frees nor replaces a pointer the
    // caller already owns.
    array.Properties = heapText("kept");
    array.ClientId = 4;
    expectMissing("array", [&] { return misc.getArrayInfo(42, array, nullptr); },
                  [&] { return array.ClientId == 4 && std::strcmp(array.Properties, "kept") == 0; });
    SMStoragePool_t pool;
    pool.Properties = heapText("kept");
    expectMissing("pool", [&] { return misc.getStoragePoolInfo(42, pool, nullptr); },
                  [&] { return std::strcmp(pool.Properties, "kept") == 0; });
    SMArrayVolume_t volume;
    volume.Properties = heapText("kept");
    expectMissing("volume", [&] { return misc.getArrayVolumeInfo(42, volume, nullptr); },
                  [&] { return std::strcmp(volume.Properties, "kept") == 0; });
    SMLUN_t lun;
    lun.Properties = heapText("kept");
    // Ids 0 and -1 sit beside 42 to cover Ids below 1 as well as a plain absent one.
    expectMissing("lun", [&] { return misc.getLunInfo(0, lun, nullptr); },
                  [&] { return std::strcmp(lun.Properties, "kept") == 0; });
    SMDataSet_t dataSet;
    dataSet.Flags = 3;
    expectMissing("data set", [&] { return misc.getDataSetInfo(-1, dataSet, nullptr); },
                  [&] { return dataSet.Flags == 3; });
    SMRelation_t relation;
    std::snprintf(relation.ExtRelationName, sizeof relation.ExtRelationName, "kept");
    expectMissing("relation", [&] { return misc.getRelationInfo(42, relation, nullptr); },
                  [&] { return std::strcmp(relation.ExtRelationName, "kept") == 0; });
    SMRelationNode_t node;
    node.vFilerId = 8;
    expectMissing("node", [&] { return misc.getRelationNodeInfo(42, node, nullptr); },
                  [&] { return node.vFilerId == 8; });
}

TEST_F(ArrayInventory, PoolVolumeAndLunArriveWhole) {
    SMStoragePool_t pool;
    std::snprintf(pool.Name, sizeof pool.Name, "pool one");
    // 5'000'000'000 does not fit in 32 bits, so the pool's TotalSpaceMB must round-trip as a
    // 64-bit value.
    pool.TotalSpaceMB = 5'000'000'000LL;
    insert<SMStoragePool>(pool);
    SMArrayVolume_t volume;
    volume.StoragePoolId = pool.Id;
    // The check further down wants all 4096 characters back, so the Name field has to hold them
    // plus the terminator.
    const std::string name(4096, 'n');
    std::snprintf(volume.Name, sizeof volume.Name, "%s", name.c_str());
    std::snprintf(volume.GUID, sizeof volume.GUID, "%s", std::string(64, 'g').c_str());
    insert<SMArrayVolume>(volume);
    SMLUN_t lun;
    lun.ArrayVolumeId = volume.Id;
    std::snprintf(lun.Description, sizeof lun.Description, "%s", std::string(1020, 'd').c_str());
    // A negative FreeSpaceBytes (-1) must be read back as it was stored.
    lun.FreeSpaceBytes = -1;
    insert<SMLUN>(lun);

    SMStoragePool_t readPool;
    ASSERT_EQ(misc.getStoragePoolInfo(pool.Id, readPool, nullptr), 0);
    EXPECT_STREQ(readPool.Name, "pool one");
    EXPECT_EQ(readPool.TotalSpaceMB, 5'000'000'000LL);
    SMArrayVolume_t readVolume;
    ASSERT_EQ(misc.getArrayVolumeInfo(volume.Id, readVolume, nullptr), 0);
    EXPECT_EQ(std::string(readVolume.Name), name);
    EXPECT_EQ(std::strlen(readVolume.GUID), 64u);
    EXPECT_EQ(readVolume.StoragePoolId, pool.Id);
    // The caller's earlier heap text is replaced by the row's NULL (freed, not leaked).
    SMLUN_t readLun;
    readLun.Properties = heapText("earlier");
    ASSERT_EQ(misc.getLunInfo(lun.Id, readLun, nullptr), 0);
    EXPECT_EQ(readLun.Properties, nullptr);
    EXPECT_EQ(std::strlen(readLun.Description), 1020u);
    EXPECT_EQ(readLun.FreeSpaceBytes, -1);
    EXPECT_EQ(readLun.ArrayVolumeId, volume.Id);
}

// ---- Data sets and relations ------------------------------------------------------------------------

TEST_F(ArrayInventory, DataSetsRelationsAndNodesByTheirNumbers) {
    SMRelation_t relation;
    // A 1024-character external name must come back at full length.
    std::snprintf(relation.ExtRelationName, sizeof relation.ExtRelationName, "%s", std::string(1024, 'r').c_str());
    insert<SMRelation>(relation);
    SMDataSet_t dataSet;
    // The insert fills `relation.SMRelationId` with its drawn value; the data set and the node
    // both point to that row.
    dataSet.SMRelationId = relation.SMRelationId;
    // 1LL << 40 is 1099511627776, which is past 32 bits, so AgedBy is checked as a 64-bit column.
    dataSet.AgedBy = 1LL << 40;
    insert<SMDataSet>(dataSet);
    SMRelationNode_t node;
    node.SMRelationId = relation.SMRelationId;
    std::snprintf(node.vFiler, sizeof node.vFiler, "filer-1");
    insert<SMRelationNode>(node);

    SMRelation_t readRelation;
    ASSERT_EQ(misc.getRelationInfo(relation.SMRelationId, readRelation, nullptr), 0);
    EXPECT_EQ(std::strlen(readRelation.ExtRelationName), 1024u);
    SMDataSet_t readDataSet;
    ASSERT_EQ(misc.getDataSetInfo(dataSet.DataSetId, readDataSet, nullptr), 0);
    EXPECT_EQ(readDataSet.AgedBy, 1LL << 40);
    EXPECT_EQ(readDataSet.SMRelationId, relation.SMRelationId);
    SMRelationNode_t readNode;
    ASSERT_EQ(misc.getRelationNodeInfo(node.SMRelationNodeId, readNode, nullptr), 0);
    EXPECT_STREQ(readNode.vFiler, "filer-1");
}

TEST_F(ArrayInventory, DataSetMemberDetailsHandOutTheTwoTexts) {
    SMDataSetMember_t member;
    const std::string id(2048, 'i');
    std::snprintf(member.ExtDataSetMemberId, sizeof member.ExtDataSetMemberId, "%s", id.c_str());
    // The apostrophe in the name must be stored and returned as plain data.
    std::snprintf(member.ExtDataSetMemberName, sizeof member.ExtDataSetMemberName, "vol'1");
    insert<SMDataSetMember>(member);

    // Both outputs start as "old", so the tests show they are overwritten on success and emptied
    // on failure.
    std::string extId = "old";
    std::string extName = "old";
    ASSERT_EQ(misc.getDataSetMemberDetails(member.DataSetMemberId, extId, extName, nullptr), 0);
    EXPECT_EQ(extId, id);
    EXPECT_EQ(extName, "vol'1");

    {
        CaptureLog log;
        // For a missing Id, the last-error text names the Id. The single log line uses different
        // wording, under the function name.
        EXPECT_EQ(misc.getDataSetMemberDetails(7, extId, extName, nullptr), -1);
        EXPECT_EQ(misc.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
        EXPECT_EQ(misc.getDBError(), 100);
        EXPECT_STREQ(misc.getLastErrorText(), "No DataSetMember found for Id[7].");
        EXPECT_TRUE(extId.empty());
        EXPECT_TRUE(extName.empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].function, "MMMiscDB::getDataSetMemberDetails");
        EXPECT_EQ(log.lines()[0].text, "Failed to get details for DataSetMemberId[7]");
    }
    {
        // Another failure keeps the layer's text and still writes the line.
        db::injectFailure("SMDataSetMember", 1105, {.operations = db::Op::Open});
        extId = "old";
        CaptureLog log;
        EXPECT_EQ(misc.getDataSetMemberDetails(member.DataSetMemberId, extId, extName, nullptr), -1);
        EXPECT_EQ(misc.getDBError(), 1105);
        EXPECT_EQ(std::string(misc.getLastErrorText()).find("No DataSetMember"), std::string::npos);
        EXPECT_NE(std::string(misc.getLastErrorText()), "");
        EXPECT_TRUE(extId.empty());
        EXPECT_TRUE(log.contains("Failed to get details for DataSetMemberId["));
    }
}

// ---- Replica groups -------------------------------------------------------------------------------------

TEST_F(ArrayInventory, ReplicaGroupIsReservedOnlyByTheCopyAndApplicationTogether) {
    // Each call writes one map row that ties a replica group to one copy and one application.
    auto map = [&](int group, int copy, int app) {
        SMReplicaGroupMap_t row;
        row.ReplicaGroupId = group;
        row.CopyId = copy;
        row.AppId = app;
        insert<SMReplicaGroupMap>(row);
    };
    map(1, 10, 20);  // copy 10 with application 20
    map(2, 10, 20);  // the same in a second group
    map(3, 11, 21);  // copy 11 with application 21
    map(4, 12, 30);  // copy 12 only with another application
    map(5, 13, 22);  // application 22 only with another copy

    struct Case {
        int copy;
        int app;
        bool reserved;
    };
    // Only a pair that shares one map row counts as reserved. 12/22 each appear, but in different
    // rows; 20/10 is the true pair swapped; 99/99 appears nowhere.
    for (const Case& c : {Case{10, 20, true}, Case{11, 21, true}, Case{12, 22, false}, Case{20, 10, false},
                          Case{99, 99, false}}) {
        SCOPED_TRACE(std::to_string(c.copy) + "/" + std::to_string(c.app));
        // The flag is seeded opposite to the expected answer, so each call is shown to write it.
        bool reserved = !c.reserved;
        ASSERT_EQ(misc.isReplicaGroupReserved(c.copy, c.app, reserved, nullptr), 0);
        EXPECT_EQ(reserved, c.reserved);
    }

    // If the row count fails, the call still sets `reserved` to false and reports
    // `MM_STATUS_GET_ROWS_FAILED`.
    db::injectFailure("SMReplicaGroupMap", 1105, {.operations = db::Op::Count});
    bool reserved = true;
    EXPECT_EQ(misc.isReplicaGroupReserved(10, 20, reserved, nullptr), -1);
    EXPECT_FALSE(reserved);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_GET_ROWS_FAILED);
}

// ---- Mount intervals of a snapshot's engine ----------------------------------------------------------------

class SnapIntervals : public InventoryFixture {
protected:
    void SetUp() override {
        InventoryFixture::SetUp();
        // Engine 1 has ordinary intervals. Engine 2 has a zero and a negative one, and those must
        // be passed through as stored.
        addEngine(1, 300, 45);
        addEngine(2, 0, -5);
    }
    void addEngine(int id, int cache, int status) {
        SMSnapShotEngine_t engine;
        engine.SnapShotEngineId = id;
        engine.MountCacheExpiryInterval = cache;
        engine.MountStatusUpdateExpiryInterval = status;
        insert<SMSnapShotEngine>(engine);
    }
    // Inserts a snapshot through `baseRowInsert`, using a null `SMSnapShot` pointer to select the
    // table and the caller's transaction if one is given. It returns the drawn SnapShotId.
    int addSnap(int engineId, DBtran* tran = nullptr) {
        SMSnapShot_t snap;
        snap.SnapShotEngineId = engineId;
        SMSnapShot* selector = nullptr;
        int rc = 0;
        EXPECT_EQ(misc.baseRowInsert(selector, snap, rc, tran), 0);
        return snap.SnapShotId;
    }
};

TEST_F(SnapIntervals, EachIntervalComesFromTheSnapshotsEngine) {
    struct Case {
        int engine;
        int cache;
        int status;
    };
    // Each snapshot gets both intervals from its own engine row; the 99 seeds show that both
    // outputs are written.
    for (const Case& c : {Case{1, 300, 45}, Case{2, 0, -5}}) {
        const int snap = addSnap(c.engine);
        int cache = 99;
        int status = 99;
        ASSERT_EQ(misc.getSnapMountCacheExpiryInterval(snap, cache, nullptr), 0);
        ASSERT_EQ(misc.getSnapMountStatusUpdateExpiryInterval(snap, status, nullptr), 0);
        EXPECT_EQ(cache, c.cache);
        EXPECT_EQ(status, c.status);
    }
}

TEST_F(SnapIntervals, NoEngineRowLeavesTheIntervalAndSaysWhichSnapshot) {
    const int orphan = addSnap(77);  // names an engine that does not exist
    // A snapshot whose engine is missing and a snapshot that does not exist fail the same way. The
    // interval stays 13 and the message names the snapshot Id.
    for (int snap : {orphan, 4242}) {
        SCOPED_TRACE(snap);
        int interval = 13;
        EXPECT_EQ(misc.getSnapMountCacheExpiryInterval(snap, interval, nullptr), -1);
        EXPECT_EQ(misc.getSnapMountStatusUpdateExpiryInterval(snap, interval, nullptr), -1);
        EXPECT_EQ(interval, 13);
        EXPECT_EQ(misc.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
        EXPECT_EQ(misc.getDBError(), 100);
        EXPECT_EQ(std::string(misc.getLastErrorText()),
                  "No SnapShotEngineInfo available for SnapShotId [" + std::to_string(snap) + "]");
    }

    // An Open failure on the engine table reports 1105 and does not put in the not-found message.
    db::injectFailure("SMSnapShotEngine", 1105, {.operations = db::Op::Open});
    int interval = 13;
    EXPECT_EQ(misc.getSnapMountCacheExpiryInterval(orphan, interval, nullptr), -1);
    EXPECT_EQ(misc.getDBError(), 1105);
    EXPECT_EQ(std::string(misc.getLastErrorText()).find("No SnapShotEngineInfo"), std::string::npos);
}

TEST_F(SnapIntervals, TheEngineIsReadOutsideTheCallersTransaction) {
    DBtran tran;
    ASSERT_EQ(tran.startTran(), 0);
    // The snapshot exists only inside `tran`, yet the read below finds engine 1's interval of 300.
    const int snap = addSnap(1, &tran);  // not committed
    db::watchStatements(true);
    int interval = 0;
    EXPECT_EQ(misc.getSnapMountCacheExpiryInterval(snap, interval, &tran), 0);
    const auto watched = db::watchedStatements();
    db::watchStatements(false);
    EXPECT_EQ(interval, 300);
    // Exactly one statement runs, and it carries isolation type 4.
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].isolation, 4u) << "a binding on the caller's transaction would carry none";
    // Rolling back drops the uncommitted snapshot.
    tran.rollbackTran();
}

}  // namespace
}  // namespace mmdb::test
