// Volume-snap maps and mount maps (the copy filter through the map's volume, own-transaction
// updates) and volume actions (argument orders, the action delete by volume, the status update).
#include <cstdio>

#include "MediaManager/DBInterface/SMVolActionDB.h"
#include "MediaManager/DBInterface/SMVolSnapMapDB.h"
#include "MediaManager/DBInterface/SMVolumeDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

// Fixture for snap-map tests; the volume and map DB objects share the fixture's logger, so log
// checks see lines from both.
class Maps : public CatalogueTest {
protected:
    // Adds a volume with a fixed client, archive file and path, so only job and copy vary between
    // rows. The new id comes back through the out-parameter; if the add fails, the expectation
    // records it and 0 is returned.
    int volume(int jobId, int copyId) {
        SMVolume_t row;
        row.SourceClientId = 2;
        row.JobId = jobId;
        row.ArchFileId = 7;
        row.CopyId = copyId;
        std::snprintf(row.SourcePath, sizeof row.SourcePath, "/v");
        int id = 0;
        EXPECT_EQ(volumes.addVolume(row, id, nullptr), 0);
        return id;
    }
    // Adds a map that holds only a volume id and no job or copy of its own, so any job or copy
    // filter on maps has to be resolved through this volume.
    int map(int volumeId) {
        SMVolSnapMap_t row;
        row.SMVolumeId = volumeId;
        int id = 0;
        EXPECT_EQ(maps.addVolSnapMap(row, id, nullptr), 0);
        return id;
    }
    // Turns a returned list into its map ids through the shared listed helper, which reads
    // SMVolSnapMapId from each entry.
    std::vector<int> ids(SMVolSnapMap_t* list, int count) {
        return listed(maps, list, count, &SMVolSnapMap_t::SMVolSnapMapId);
    }

    SMVolumeDB volumes{logger};
    SMVolSnapMapDB maps{logger};
};

// Maps a, b and c sit on volumes (job 41, copy 1), (41, 2) and (42, 2). Copy 2 therefore finds b
// and c, and job 41 with copy 2 finds only b.
TEST_F(Maps, TheCopyFilterReachesTheCopyThroughTheMapsVolume) {
    const int a = map(volume(41, 1));
    const int b = map(volume(41, 2));
    const int c = map(volume(42, 2));
    SMVolSnapMap_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(maps.getListByCopyId(2, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{b, c}));
    ASSERT_EQ(maps.getListByJobCopy(41, 2, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{b}));
    // Copy 0 and copy -1 both act as no copy filter: job 41 then yields a and b, the maps of both
    // of its volumes.
    for (int copy : {0, -1}) {
        ASSERT_EQ(maps.getListByJobCopy(41, copy, list, count, nullptr), 0);
        EXPECT_EQ(ids(list, count), (std::vector<int>{a, b}));
    }
    // An unknown job still returns 0, with a count of 0, so an empty result is not reported as a
    // failure.
    ASSERT_EQ(maps.getListByJobCopy(99, 0, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);

    // Deleting by copy 2 removes maps b and c and leaves a. All three volumes stay, because the
    // delete reaches the copy through the volume but removes map rows only.
    ASSERT_EQ(maps.deleteByCopyId(2, nullptr), 0);
    EXPECT_EQ(rows("SMVolSnapMap"), 1u);
    EXPECT_EQ(rows("SMVolume"), 3u);
}

// Updating a whole row that does not exist fails on its own and does not touch the error text. A
// mount-map update made inside a caller's transaction is undone by that caller's rollback.
TEST_F(Maps, WholeRowUpdatesOfMapsAndMountMapsFailAloneAndRollBack) {
    SMVolSnapMap_t row;
    row.SMVolumeId = 4;
    int id = 0;
    ASSERT_EQ(maps.addVolSnapMap(row, id, nullptr), 0);
    row.GroupType = 9;
    ASSERT_EQ(maps.updateVolSnapMap(row, nullptr), 0);
    EXPECT_EQ(rows("SMVolSnapMap", "GroupType = 9"), 1u);

    // The text is set before the failing update so the test can show the failure leaves it alone:
    // the method returns -1 with UPDATE_FAILED while the error flag stays false.
    maps.setErrorText("earlier");
    // id + 3 names no stored map, so the update matches no row.
    row.SMVolSnapMapId = id + 3;
    EXPECT_EQ(maps.updateVolSnapMap(row, nullptr), -1);
    EXPECT_EQ(maps.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_FALSE(maps.getErrorFlag());
    EXPECT_STREQ(maps.getLastErrorText(), "earlier");

    SMMountMap_t mount;
    // addMountMap writes the new id back into the record, so the updates below address this row.
    ASSERT_EQ(maps.addMountMap(mount, nullptr), 0);
    EXPECT_GT(mount.SMMountMapId, 0);
    mount.SMMountVolumeId = 5;
    mount.SMMountSnapId = 6;
    {
        DBtran tran;
        ASSERT_EQ(tran.startTran(), 0);
        ASSERT_EQ(maps.updateMountMap(mount, &tran), 0);
        tran.rollbackTran();
    }
    SMMountMap_t found;
    EXPECT_EQ(maps.getMountInfoByMountVolumeSnapId(5, 6, found, nullptr), -1);
    // With a null transaction the update commits on its own, so the same look-up now finds this
    // row.
    ASSERT_EQ(maps.updateMountMap(mount, nullptr), 0);
    ASSERT_EQ(maps.getMountInfoByMountVolumeSnapId(5, 6, found, nullptr), 0);
    EXPECT_EQ(found.SMMountMapId, mount.SMMountMapId);
    // The look-up keeps its argument order: swapping the volume and snap ids to (6, 5) matches
    // nothing.
    EXPECT_EQ(maps.getMountInfoByMountVolumeSnapId(6, 5, found, nullptr), -1);

    // Fails the commit of the transaction object with code 1105. The update reports -1 with
    // COMMIT_FAILED, and the Flags change never reaches the table.
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    mount.Flags = 3;
    EXPECT_EQ(maps.updateMountMap(mount, nullptr), -1);
    EXPECT_EQ(maps.getErrorCode(), MM_STATUS_COMMIT_FAILED);
    EXPECT_EQ(rows("SMMountMap", "Flags = 3"), 0u);
}

// A history row for map 8 is written directly. Reading it back copies its fields, while a miss
// returns -1 and leaves the record zeroed.
TEST_F(Maps, TheDeletedCopyOfAMapIsReadOrTheRecordStaysZero) {
    SMVolSnapMapDeleted_t history;
    history.SMVolSnapMapId = 8;
    history.SMSnapId = 3;
    SMVolSnapMapDeleted* selector = nullptr;
    int rc = 0;
    // The null selector pointer only picks the history table type for baseRowInsert.
    ASSERT_EQ(maps.baseRowInsert(selector, history, rc, nullptr), 0);
    SMVolSnapMapDeleted_t row;
    ASSERT_EQ(maps.getDeletedInfo(8, row, nullptr), 0);
    EXPECT_EQ(row.SMSnapId, 3);
    // Map 9 has no history row: the call returns -1 and SMSnapId reads 0 again, not the 3 left
    // over from the earlier read.
    EXPECT_EQ(maps.getDeletedInfo(9, row, nullptr), -1);
    EXPECT_EQ(row.SMSnapId, 0);
}

TEST_F(Maps, ListsAndDeletesSelectByVolumeSnapOrMetadata) {
    // addRow writes the new id into the row. ReserveField1 carries a tag that identifies each row
    // after ids change on reseeding.
    auto with = [&](int volumeId, int snapId, int metaDataId, int tag) {
        SMVolSnapMap_t row;
        row.SMVolumeId = volumeId;
        row.SMSnapId = snapId;
        row.MetaDataId = metaDataId;
        row.ReserveField1 = tag;
        EXPECT_EQ(maps.addRow(row, nullptr), 0);
        return row.SMVolSnapMapId;
    };
    const int a = with(4, 7, 9, 1);
    const int b = with(4, 8, 0, 2);
    const int c = with(5, 7, 9, 3);
    using L = SMVolSnapMap_t*&;
    // Each case runs its list call and compares the returned ids, in order, with the expected
    // ones. A volume without maps expects an empty list, not a failure.
    expectLists<SMVolSnapMapDB, SMVolSnapMap_t>(
        maps, &SMVolSnapMap_t::SMVolSnapMapId,
        {
            {"all", [&](L l, int& n) { return maps.getList(l, n, nullptr); }, {a, b, c}},
            {"volume", [&](L l, int& n) { return maps.getListBySMVolumeId(4, l, n, nullptr); }, {a, b}},
            {"snap", [&](L l, int& n) { return maps.getListBySMSnapId(7, l, n, nullptr); }, {a, c}},
            {"metadata", [&](L l, int& n) { return maps.getListByMetadataId(9, l, n, nullptr); }, {a, c}},
            {"volume without maps", [&](L l, int& n) { return maps.getListBySMVolumeId(6, l, n, nullptr); }, {}},
            {"query, newest first",
             [&](L l, int& n) {
                 // The raw WHERE text selects snap 7 and the ORDER BY text sorts descending, so c
                 // comes before a.
                 char where[] = "SMSnapId = 7";
                 char order[] = "SMVolSnapMapId DESC";
                 return maps.GetListForQuery(where, order, l, n, nullptr, __FILE__, __LINE__);
             },
             {c, a}},
        });
    // Only map b has snap 8, so the single-row query returns b.
    SMVolSnapMap_t one;
    char where[] = "SMSnapId = 8";
    ASSERT_EQ(maps.getRowForQuery(where, one, nullptr), 0);
    EXPECT_EQ(one.SMVolSnapMapId, b);

    // Rebuilds the same three rows, tagged 1, 2 and 3, so that each delete case starts from the
    // same set.
    auto seed = [&] {
        with(4, 7, 9, 1);
        with(4, 8, 0, 2);
        with(5, 7, 9, 3);
    };
    // Looks up the current id of a tagged row, because reseeding gives the rows new ids each time.
    auto idOf = [](int tag) {
        return static_cast<int>(db::asInt(
            queryRows("SELECT SMVolSnapMapId FROM SMVolSnapMap WHERE ReserveField1 = ?", {std::int64_t{tag}})[0][0]));
    };
    // Each case lists the tags left after its delete. Volume 4 removes tags 1 and 2, snap 7
    // removes 1 and 3, and a snap with no maps removes nothing but still returns 0.
    expectDeletes("SMVolSnapMap", "ReserveField1", seed,
                  {
                      {"map id", [&] { return maps.deleteBySMVolSnapMapId(idOf(2), nullptr); }, {1, 3}},
                      {"volume", [&] { return maps.deleteBySMVolumeId(4, nullptr); }, {3}},
                      {"snap", [&] { return maps.deleteBySMSnapId(7, nullptr); }, {2}},
                      {"metadata", [&] { return maps.deleteByMetaDataId(9, nullptr); }, {2}},
                      {"no match", [&] { return maps.deleteBySMSnapId(99, nullptr); }, {1, 2, 3}},
                  });
}

// Mount maps a and b belong to mount volume 5 and a third belongs to 6. Query reads select by raw
// WHERE text, and deletes go by mount-map id.
TEST_F(Maps, MountMapsAreReadByQueryAndDeletedByTheirId) {
    auto with = [&](int mountVolumeId, int tag) {
        SMMountMap_t row;
        row.SMMountVolumeId = mountVolumeId;
        row.ReserveField1 = tag;
        EXPECT_EQ(maps.addRow(row, nullptr), 0);
        return row.SMMountMapId;
    };
    const int a = with(5, 1);
    const int b = with(5, 2);
    with(6, 3);
    using L = SMMountMap_t*&;
    // The order argument is null here, and the expected ids come back as a then b.
    expectLists<SMVolSnapMapDB, SMMountMap_t>(maps, &SMMountMap_t::SMMountMapId,
                                              {{"query",
                                                [&](L l, int& n) {
                                                    char where[] = "SMMountVolumeId = 5";
                                                    return maps.GetListForQuery(where, nullptr, l, n, nullptr,
                                                                                __FILE__, __LINE__);
                                                },
                                                {a, b}}});
    SMMountMap_t one;
    char where[] = "ReserveField1 = 2";
    ASSERT_EQ(maps.getRowForQuery(where, one, nullptr), 0);
    EXPECT_EQ(one.SMMountMapId, b);

    // A second delete of the same id still returns 0, yet it sets DELETE_FAILED. Two rows remain,
    // and the tag-1 row is gone.
    ASSERT_EQ(maps.deleteBySMMountMapId(a, nullptr), 0);
    EXPECT_EQ(maps.deleteBySMMountMapId(a, nullptr), 0);
    EXPECT_EQ(maps.getErrorCode(), MM_STATUS_DELETE_FAILED);
    EXPECT_EQ(rows("SMMountMap"), 2u);
    EXPECT_EQ(rows("SMMountMap", "ReserveField1 = 1"), 0u);
}

// Fixture for volume-action tests; it holds a single action DB object on the fixture's logger.
class Actions : public CatalogueTest {
protected:
    // Adds an action with snap op type 1 and host 2 unless another host is given. The id comes
    // back through the out-parameter.
    int add(int jobId, int volumeId, int hostId = 2) {
        SMVolAction_t row;
        row.JobId = jobId;
        row.SMVolumeId = volumeId;
        row.HostId = hostId;
        row.SnapOpType = 1;
        int id = 0;
        EXPECT_EQ(actions.addVolAction(row, id, nullptr), 0);
        return id;
    }

    SMVolActionDB actions{logger};
};

// Two actions have job 41 on volume 4, and other has the numbers swapped (job 4, volume 41). The
// test checks which argument each method reads as the job and which as the volume.
TEST_F(Actions, ArgumentOrdersAddressTheSameRowsAndTheVolumeDeleteMatchesVolumes) {
    const int mine = add(41, 4);
    add(41, 4);
    const int other = add(4, 41);
    SMVolAction_t* list = nullptr;
    int count = 0;
    // getListByVolJob takes the volume first and the job second. (4, 41) therefore finds the two
    // job-41 actions on volume 4 and not other, with mine listed first.
    ASSERT_EQ(actions.getListByVolJob(4, 41, list, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].SMVolActionId, mine);
    // The list belongs to the caller and is released through DeleteList.
    actions.DeleteList(list, __FILE__, __LINE__);

    // The arguments here are job, volume and status, so both job-41 actions get status 7. Job 99
    // matches nothing and still returns 0.
    ASSERT_EQ(actions.updateActionStatus(41, 4, 7, nullptr), 0);
    EXPECT_EQ(rows("SMVolAction", "ActionStatus = 7"), 2u);
    EXPECT_EQ(actions.updateActionStatus(99, 4, 7, nullptr), 0);

    // deleteVolAction(41, 4) removes both job-41 actions on volume 4, which leaves only other.
    ASSERT_EQ(actions.deleteVolAction(41, 4, nullptr), 0);
    EXPECT_EQ(rows("SMVolAction"), 1u);
    // The number is a volume id, not the id of an action.
    ASSERT_EQ(actions.deleteBySMVolumeId(other, nullptr), 0);
    // No volume has the number of other's action id, so nothing is deleted.
    EXPECT_EQ(rows("SMVolAction"), 1u);
    // Volume 41 is the volume of other, so this delete empties the table.
    ASSERT_EQ(actions.deleteBySMVolumeId(41, nullptr), 0);
    EXPECT_EQ(rows("SMVolAction"), 0u);
}

// Two injected update failures with code 1105 hit the status update and then the field setter. The
// status update passes 1105 through, while the setter answers -1.
TEST_F(Actions, AFailedStatusUpdateAnswersTheLayersCodeAndTheSetterMinusOne) {
    const int id = add(41, 4);
    db::injectFailure("SMVolAction", 1105, {.operations = db::Op::Update, .failCount = 2});
    EXPECT_EQ(actions.updateActionStatus(41, 4, 7, nullptr), 1105);
    EXPECT_EQ(actions.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(actions.setIntValueForField(id, "ActionStatus", 7, nullptr), -1);

    SMVolAction_t row;
    ASSERT_EQ(actions.getInfo(id, row, nullptr), 0);
    // id + 1 names no action: the whole-row update returns -1, logs error 100 once, and leaves the
    // single row in place.
    row.SMVolActionId = id + 1;
    EXPECT_EQ(actions.updateVolAction(row, nullptr), -1);
    EXPECT_EQ(linesOf("SMVolActionDB::updateVolAction", "Failed with error [100]").size(), 1u);
    EXPECT_EQ(rows("SMVolAction"), 1u);
}

TEST_F(Actions, ListsAndTheJobDeleteSelectByJobOrHost) {
    const int a = add(41, 4, 2);
    const int b = add(42, 4, 3);
    const int c = add(41, 5, 3);
    // Added through addRow, which writes the new id back into the record.
    SMVolAction_t direct;
    direct.JobId = 43;
    direct.SMVolumeId = 6;
    direct.HostId = 2;
    direct.SnapOpType = 1;
    ASSERT_EQ(actions.addRow(direct, nullptr), 0);
    const int d = direct.SMVolActionId;
    using L = SMVolAction_t*&;
    // Each case compares ids in order. Job 41 finds a and c, host 2 finds a and d, and host 9
    // finds nothing.
    expectLists<SMVolActionDB, SMVolAction_t>(
        actions, &SMVolAction_t::SMVolActionId,
        {
            {"all", [&](L l, int& n) { return actions.getList(l, n, nullptr); }, {a, b, c, d}},
            {"job", [&](L l, int& n) { return actions.getListByJobId(41, l, n, nullptr); }, {a, c}},
            {"host", [&](L l, int& n) { return actions.getListByHostId(2, l, n, nullptr); }, {a, d}},
            {"host without actions", [&](L l, int& n) { return actions.getListByHostId(9, l, n, nullptr); }, {}},
        });

    // The first delete removes a and c and leaves b and d. Repeating it still returns 0 but sets
    // DELETE_FAILED and raises the error flag.
    ASSERT_EQ(actions.deleteByJobId(41, nullptr), 0);
    EXPECT_EQ(rows("SMVolAction"), 2u);
    EXPECT_EQ(rows("SMVolAction", "JobId = 41"), 0u);
    EXPECT_EQ(actions.deleteByJobId(41, nullptr), 0);
    EXPECT_EQ(actions.getErrorCode(), MM_STATUS_DELETE_FAILED);
    EXPECT_TRUE(actions.getErrorFlag());
}

}  // namespace
}  // namespace mmdb::test
