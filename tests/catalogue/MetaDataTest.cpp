// Snapshot metadata: the owner check, the packed-row guard, update with insert on a miss, long
// texts, look-ups and the orphan clean-up.
#include <cstdio>
#include <string>

#include "Db/Tbl/SMControlHost.h"
#include "HistoryDB/Tbl/SMMetaDataDeleted.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/SMMetaDataDB.h"
#include "MediaManager/DBInterface/SMSnapDB.h"
#include "MediaManager/DBInterface/SMVolSnapMapDB.h"
#include "MediaManager/DBInterface/SMVolumeDB.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace mmdb::test {
namespace {

// Fixture with one row of each owner kind that metadata can reference: a volume, a snap, a mount
// volume on that volume, a mount snap on that snap, and two control hosts.
class MetaData : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        SMVolume_t volume;
        volume.SourceClientId = 2;
        volume.JobId = 41;
        volume.ArchFileId = 7;
        std::snprintf(volume.SourcePath, sizeof volume.SourcePath, "/v");
        ASSERT_EQ(volumes.addVolume(volume, volumeId, nullptr), 0);
        SMSnap_t snap;
        snap.SnapShotEngineId = 3;
        std::snprintf(snap.SnapSourceDevice, sizeof snap.SnapSourceDevice, "/dev/sdb");
        ASSERT_EQ(snaps.addSnap(snap, snapId, nullptr), 0);
        SMMountVolume_t mountVolume;
        mountVolume.SMVolumeId = volumeId;
        mountVolume.TarrovinId = 2;
        ASSERT_EQ(volumes.addMountVolume(mountVolume, nullptr), 0);
        mountVolumeId = mountVolume.Id;
        SMMountSnap_t mountSnap;
        mountSnap.SMSnapId = snapId;
        ASSERT_EQ(snaps.addMountSnap(mountSnap, nullptr), 0);
        mountSnapId = mountSnap.Id;
        controlHostId = controlHost(0);
        lockedHostId = controlHost(55);  // its credential association does not exist
    }
    // Clears setting overrides so a setting changed in one test does not carry into the next.
    void TearDown() override {
        config::clearOverrides();
        CatalogueTest::TearDown();
    }
    // Inserts a control host through baseRowInsert on the metadata DB object, with a null pointer
    // that only selects the table type, and returns the new host id.
    int controlHost(int credentialId) {
        SMControlHost_t host;
        host.SnapShotEngineId = 3;
        host.CredentialId = credentialId;
        SMControlHost* selector = nullptr;
        int rc = 0;
        EXPECT_EQ(metadata.baseRowInsert(selector, host, rc, nullptr), 0);
        return host.ControlHostId;
    }
    // Builds a metadata record from its type, owner kind and owner key. The text is duplicated
    // into the record.
    static SMMetaData_t row(int type, int kind, int key, const char* text = "m") {
        SMMetaData_t r;
        r.MetaDataType = type;
        r.RefType = kind;
        r.RefId = key;
        r.MetaData = mmdb::rowmodel::duplicateText(text);
        return r;
    }

    SMVolumeDB volumes{logger};
    SMSnapDB snaps{logger};
    SMMetaDataDB metadata{logger};
    int volumeId = 0, snapId = 0, mountVolumeId = 0, mountSnapId = 0, controlHostId = 0, lockedHostId = 0;
};

// Each case gives type, owner kind and owner key, then the expected status and a fragment of the
// logged line. For example, type 7 with kind 1 and key 9999 names no volume, so it is rejected
// with 60261.
TEST_F(MetaData, TheOwnerCheckAsOneDecisionTable) {
    struct Case {
        int type, kind, key;
        int status;            // 0: accepted
        const char* message;   // a fragment of the logged line
    };
    const int missing = 9999;
    // Kinds 3 and 4 are accepted only with key 0. Kinds 1, 2, 10 and 12, and kind 5 under type 32,
    // need an existing owner row. The locked host exists but is still rejected, and kinds 0 and 7
    // under types 5 and 7 give 60228.
    const Case cases[] = {
        {2, 0, 0, 0, nullptr},
        {2, 1, volumeId, 60261, "MetaDataType is LVM however RefId ["},
        {2, 0, 5, 60261, "MetaDataType is LVM however RefId [5] or RefTypeId [0] is not zero."},
        {7, 3, 0, 0, nullptr},
        {7, 4, 0, 0, nullptr},
        {7, 3, 5, 60261, "RefType is SMVolSnapMap however RefId [5] is not zero."},
        {7, 4, 5, 60261, "RefType is SMVolSnap however RefId [5] is not zero."},
        {7, 1, volumeId, 0, nullptr},
        {7, 1, missing, 60261, "RefId[9999] is not a valid SMVolumeId."},
        {7, 2, snapId, 0, nullptr},
        {7, 2, missing, 60261, "RefId[9999] is not a valid SMSnapId."},
        {7, 10, mountVolumeId, 0, nullptr},
        {7, 10, missing, 60261, "RefId[9999] is not a valid SMMountVolume."},
        {7, 12, mountSnapId, 0, nullptr},
        {7, 12, missing, 60261, "RefId[9999] is not a valid SMMountSnap."},
        {32, 5, controlHostId, 0, nullptr},
        {32, 5, missing, 60261, "RefId[9999] is not a valid ControlHostId."},
        {32, 5, lockedHostId, 60261, "is not a valid ControlHostId."},
        {5, 0, 0, 60228, "RefType [0] is not valid for MetaData with RefId[0]."},
        {7, 7, 3, 60228, "RefType [7] is not valid for MetaData with RefId[3]."},
    };
    // Every case starts with an empty log, the text "earlier" and code 0. A rejection must return
    // -1, set the case's code, keep the text, and log exactly one matching line.
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.type) + "/" + std::to_string(c.kind) + "/" + std::to_string(c.key);
        log.clear();
        metadata.setErrorText("earlier");
        metadata.setErrorCode(0);
        SMMetaData_t r = row(c.type, c.kind, c.key);
        EXPECT_EQ(metadata.checkValues(r, nullptr), c.status == 0 ? 0 : -1) << what;
        if (c.status == 0) continue;
        EXPECT_EQ(metadata.getErrorCode(), c.status) << what;
        EXPECT_STREQ(metadata.getLastErrorText(), "earlier") << what;
        EXPECT_EQ(linesOf("SMMetaDataDB::checkValues", c.message).size(), 1u) << what;
    }

    // Owner kinds 0, 3 and 4 need no look-up.
    db::watchStatements(true);
    // With statements watched, checking a kind-0 row runs no SQL, so the accepted cases of kinds
    // 0, 3 and 4 need no look-up.
    SMMetaData_t lvm = row(2, 0, 0);
    EXPECT_EQ(metadata.checkValues(lvm, nullptr), 0);
    EXPECT_TRUE(db::watchedStatements().empty());
    db::watchStatements(false);
}

TEST_F(MetaData, ThePackedRowGuardFollowsTheSetting) {
    struct Case {
        const char* setting;  // null: absent
        int pruneFlags;
        bool ownerHasRow;
        bool inserted;
    };
    // An absent setting or "0" inserts every time. With "1", only a row with prune flags 4 whose
    // volume already has a row is refused. Flags 0, or a volume with no rows, still insert.
    const Case cases[] = {
        {nullptr, 4, true, true}, {"0", 4, true, true},  {"1", 4, true, false},
        {"1", 0, true, true},     {"1", 4, false, true}, {"1", 0, false, true},
    };
    for (const Case& c : cases) {
        config::clearOverrides();
        if (c.setting) config::setOverride("MediaManager", "bEnableExtraSnapMetaDataCheck", c.setting);
        log.clear();
        SMMetaData_t existing = row(7, 1, volumeId);
        int id = 0;
        metadata.setErrorFlag(false);
        metadata.setErrorText("earlier");
        // This case first gives the volume an ordinary row, so the guarded insert below has an
        // existing row to find.
        if (c.ownerHasRow) {
            ASSERT_EQ(metadata.addMetaData(existing, id, nullptr), 0);
        }
        SMMetaData_t packed = row(7, 1, volumeId);
        packed.PruneFlags = c.pruneFlags;
        const std::size_t before = rows("SMMetaData");
        const int answer = metadata.addMetaData(packed, id, nullptr);
        const std::string what = std::string(c.setting ? c.setting : "absent") + "/" +
                                 std::to_string(c.pruneFlags) + "/" + (c.ownerHasRow ? "row" : "none");
        if (c.inserted) {
            EXPECT_EQ(answer, 0) << what;
            EXPECT_EQ(rows("SMMetaData"), before + 1) << what;
        } else {
            // A refusal returns -1 with INSERT_FAILED while the flag stays false and the text is
            // kept. It logs one level-1 line that contains Error[0], and the row count is
            // unchanged.
            EXPECT_EQ(answer, -1) << what;
            EXPECT_EQ(metadata.getErrorCode(), MM_STATUS_INSERT_FAILED) << what;
            EXPECT_FALSE(metadata.getErrorFlag()) << what;
            EXPECT_STREQ(metadata.getLastErrorText(), "earlier") << what;
            const auto lines = linesOf("SMMetaDataDB::addMetaData", "Packed Metadata row already exists for RefId[");
            ASSERT_EQ(lines.size(), 1u) << what;
            EXPECT_EQ(lines[0].level, 1);
            EXPECT_NE(lines[0].text.find("Error[0]"), std::string::npos);
            EXPECT_EQ(rows("SMMetaData"), before) << what;
        }
        // Start every case without rows of the volume.
        ASSERT_EQ(metadata.deleteBySMVolumeId(volumeId, nullptr), 0);
    }
}

// With the guard on, a prune-flags-4 row for a snap that has no rows is inserted and its id
// returned. The guard's failed look-up still leaves ROW_NOT_FOUND set with the error flag raised.
TEST_F(MetaData, AGuardedInsertOnAFreeOwnerLeavesTheLookUps261) {
    config::setOverride("MediaManager", "bEnableExtraSnapMetaDataCheck", "1");
    SMMetaData_t packed = row(7, 2, snapId);
    packed.PruneFlags = 4;
    int id = 0;
    ASSERT_EQ(metadata.addMetaData(packed, id, nullptr), 0);
    EXPECT_EQ(id, packed.MetaDataId);
    EXPECT_EQ(metadata.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_TRUE(metadata.getErrorFlag());
}

// updateMetaData on id -1 inserts and writes the new id back, while an existing id is changed in
// place, leaving one row.
TEST_F(MetaData, UpdateInsertsANegativeIdThatIsMissingAndOtherwiseFails289) {
    SMMetaData_t fresh = row(7, 1, volumeId, "first");
    fresh.MetaDataId = -1;
    ASSERT_EQ(metadata.updateMetaData(fresh, nullptr), 0);
    EXPECT_GT(fresh.MetaDataId, 0);
    EXPECT_EQ(rows("SMMetaData", "MetaData = 'first'"), 1u);

    SMMetaData_t change = row(7, 1, volumeId, "second");
    change.MetaDataId = fresh.MetaDataId;
    ASSERT_EQ(metadata.updateMetaData(change, nullptr), 0);
    EXPECT_EQ(rows("SMMetaData"), 1u);
    EXPECT_EQ(rows("SMMetaData", "MetaData = 'second'"), 1u);

    SMMetaData_t absent = row(7, 1, volumeId);
    // This positive id is not stored, so the update fails with UPDATE_FAILED and logs error 100
    // instead of inserting.
    absent.MetaDataId = 5 + fresh.MetaDataId;
    EXPECT_EQ(metadata.updateMetaData(absent, nullptr), -1);
    EXPECT_EQ(metadata.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(linesOf("SMMetaDataDB::updateMetaData", "Failed with error [100]").size(), 1u);

    // A negative id is still checked for its owner first. Volume 9999 does not exist, so the owner
    // error is set and nothing is inserted.
    SMMetaData_t orphan = row(7, 1, 9999);
    orphan.MetaDataId = -1;
    EXPECT_EQ(metadata.updateMetaData(orphan, nullptr), -1);
    EXPECT_EQ(metadata.getErrorCode(), SM_STATUS_METADATA_OWNER_INVALID);
    EXPECT_EQ(rows("SMMetaData"), 1u);
}

// A 20 KiB text comes back whole. Each list holds its own texts, and DeleteList frees them.
TEST_F(MetaData, ALongTextRoundTripsAndListsFreeTheirTexts) {
    const std::string big(20 * 1024, 'x');
    SMMetaData_t r = row(7, 2, snapId, big.c_str());
    int id = 0;
    ASSERT_EQ(metadata.addMetaData(r, id, nullptr), 0);
    SMMetaData_t second = row(9, 2, snapId, "small");
    ASSERT_EQ(metadata.addMetaData(second, id, nullptr), 0);

    SMMetaData_t read;
    ASSERT_EQ(metadata.getInfo(r.MetaDataId, read, nullptr), 0);
    EXPECT_EQ(std::string(read.MetaData), big);
    SMMetaData_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(metadata.getListBySMSnapId(snapId, list, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    // The entries come back in insertion order, so the second one is the type-9 row, "small".
    EXPECT_EQ(std::string(list[1].MetaData), "small");
    metadata.DeleteList(list, __FILE__, __LINE__);
    // Zeros in both filter arguments return both rows of the snap. The pair 2 and 9 keeps only the
    // row whose kind is 2 and type is 9.
    ASSERT_EQ(metadata.getMetaDataList(snapId, 0, 0, list, count, nullptr), 0);
    EXPECT_EQ(count, 2);
    metadata.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(metadata.getMetaDataList(snapId, 2, 9, list, count, nullptr), 0);
    EXPECT_EQ(count, 1);
    metadata.DeleteList(list, __FILE__, __LINE__);

    // rc reports the query status: 0 on a hit, and 100 on a miss, which returns -1.
    int rc = -1;
    ASSERT_EQ(metadata.getMetaDataByRefIdRefType(snapId, 2, read, nullptr, rc), 0);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(metadata.getMetaDataByRefIdRefType(snapId, 1, read, nullptr, rc), -1);
    EXPECT_EQ(rc, 100);
}

// The raw row with id 0 and the map-referenced row survive. The unreferenced kind-0 row and the
// row of the deleted volume are removed. The mount-volume row and the kind-3 row stay, which
// leaves 4.
TEST_F(MetaData, CleanUpKeepsMappedRowsOtherKindsAndIdZero) {
    ASSERT_EQ(queryRows("INSERT INTO SMMetaData (MetaDataId, MetaDataType, RefType, RefId) VALUES (0, 2, 0, 0)").size(),
              0u);
    int id = 0;
    SMMetaData_t lvmMapped = row(2, 0, 0);
    ASSERT_EQ(metadata.addMetaData(lvmMapped, id, nullptr), 0);
    SMMetaData_t lvmLoose = row(2, 0, 0);
    ASSERT_EQ(metadata.addMetaData(lvmLoose, id, nullptr), 0);
    SMMetaData_t ofVolume = row(7, 1, volumeId);
    ASSERT_EQ(metadata.addMetaData(ofVolume, id, nullptr), 0);
    SMMetaData_t ofMount = row(7, 10, mountVolumeId);
    ASSERT_EQ(metadata.addMetaData(ofMount, id, nullptr), 0);
    SMMetaData_t mapLevel = row(7, 3, 0);
    ASSERT_EQ(metadata.addMetaData(mapLevel, id, nullptr), 0);
    SMVolSnapMapDB maps(logger);
    SMVolSnapMap_t map;
    map.MetaDataId = lvmMapped.MetaDataId;
    ASSERT_EQ(maps.addVolSnapMap(map, id, nullptr), 0);

    // The volume goes: its metadata becomes an orphan; the mount's stays whatever happens.
    ASSERT_EQ(queryRows("DELETE FROM SMVolume").size(), 0u);
    // The SMVolume table is emptied directly, which leaves ofVolume pointing at a missing volume
    // before the clean-up runs.
    ASSERT_EQ(metadata.cleanMetaData(nullptr), 0);
    EXPECT_EQ(rows("SMMetaData", "MetaDataId = 0"), 1u);
    EXPECT_EQ(rows("SMMetaData", "MetaDataId = " + std::to_string(lvmMapped.MetaDataId)), 1u);
    EXPECT_EQ(rows("SMMetaData", "MetaDataId = " + std::to_string(lvmLoose.MetaDataId)), 0u);
    EXPECT_EQ(rows("SMMetaData", "MetaDataId = " + std::to_string(ofVolume.MetaDataId)), 0u);
    EXPECT_EQ(rows("SMMetaData"), 4u);
    // Deleting id 0 returns 0 but removes nothing: the count stays 4.
    EXPECT_EQ(metadata.deleteByMetaDataId(0, nullptr), 0);
    EXPECT_EQ(rows("SMMetaData"), 4u);
}

// The fixture volume is moved to copy 5 by SQL, and a second volume of job 41 has copy 3 with
// prune flags 1. Each volume gets one metadata row.
TEST_F(MetaData, JobCopyAndMountJobLookUps) {
    SMVolume_t other;
    other.SourceClientId = 2;
    other.JobId = 41;
    other.ArchFileId = 7;
    other.CopyId = 3;
    other.PruneFlags = 1;
    std::snprintf(other.SourcePath, sizeof other.SourcePath, "/w");
    int otherId = 0;
    ASSERT_EQ(volumes.addVolume(other, otherId, nullptr), 0);
    ASSERT_EQ(queryRows("UPDATE SMVolume SET CopyId = 5 WHERE SMVolumeId = ?", {std::int64_t{volumeId}}).size(), 0u);
    int id = 0;
    SMMetaData_t a = row(7, 1, volumeId);  // copy 5, prune flags 0
    ASSERT_EQ(metadata.addMetaData(a, id, nullptr), 0);
    SMMetaData_t b = row(7, 1, otherId);  // copy 3, prune flags 1
    ASSERT_EQ(metadata.addMetaData(b, id, nullptr), 0);

    SMMetaData_t* list = nullptr;
    int count = 0;
    // With owner kind 99, job 41 and copy 0, only b, the row of the copy-3 volume, is returned.
    ASSERT_EQ(metadata.getMetaDataListByRefTypeJobIdCopyId(99, 41, 0, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].MetaDataId, b.MetaDataId);
    metadata.DeleteList(list, __FILE__, __LINE__);

    // A mount volume with mount job 70. The look-up with kind 10, type 7 and job 70 finds only its
    // metadata row.
    SMMountVolume_t mount;
    mount.SMVolumeId = volumeId;
    mount.TarrovinId = 2;
    mount.MountJobId = 70;
    mount.MountStatus = 59;
    ASSERT_EQ(volumes.addMountVolume(mount, nullptr), 0);
    SMMetaData_t ofMount = row(7, 10, mount.Id);
    ASSERT_EQ(metadata.addMetaData(ofMount, id, nullptr), 0);
    ASSERT_EQ(metadata.getMetaDataListByRefTypeMDTypeMountJobId(10, 7, 70, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].MetaDataId, ofMount.MetaDataId);
    metadata.DeleteList(list, __FILE__, __LINE__);
}

// Owners of different kinds share key numbers here (every first id is 1), so a list or delete
// that ignored the kind would take rows of another owner.
TEST_F(MetaData, ListsAndDeletesSelectByOwnerKindAndKey) {
    // A second host gives the alias look-ups two keys to tell apart.
    const int secondHostId = controlHost(0);
    // addMetaDataRow writes the id back into the record. ReserveField1 carries a tag for the
    // delete cases.
    auto with = [&](int type, int kind, int key, int tag) {
        SMMetaData_t r = row(type, kind, key);
        r.ReserveField1 = tag;
        EXPECT_EQ(metadata.addMetaDataRow(r, nullptr), 0) << tag;
        return r.MetaDataId;
    };
    // hostOther has type 33 and the aliases have type 32, all under kind 5. The alias list returns
    // only the type-32 rows.
    const int hostOther = with(33, 5, controlHostId, 1);
    const int ofVolume = with(7, 1, volumeId, 2);
    const int ofVolume2 = with(8, 1, volumeId, 3);
    const int ofSnap = with(7, 2, snapId, 4);
    const int ofMountVolume = with(7, 10, mountVolumeId, 5);
    const int ofMountSnap = with(7, 12, mountSnapId, 6);
    const int alias = with(32, 5, controlHostId, 7);
    const int alias2 = with(32, 5, secondHostId, 8);
    using L = SMMetaData_t*&;
    expectLists<SMMetaDataDB, SMMetaData_t>(
        metadata, &SMMetaData_t::MetaDataId,
        {
            {"all",
             [&](L l, int& n) { return metadata.getList(l, n, nullptr); },
             {hostOther, ofVolume, ofVolume2, ofSnap, ofMountVolume, ofMountSnap, alias, alias2}},
            {"volume", [&](L l, int& n) { return metadata.getListBySMVolumeId(volumeId, l, n, nullptr); },
             {ofVolume, ofVolume2}},
            {"mounted volume",
             [&](L l, int& n) { return metadata.getListByMountVolumeId(mountVolumeId, l, n, nullptr); },
             {ofMountVolume}},
            {"mounted snap", [&](L l, int& n) { return metadata.getListByMountSnapId(mountSnapId, l, n, nullptr); },
             {ofMountSnap}},
            {"array aliases", [&](L l, int& n) { return metadata.getArrayAliasList(l, n, nullptr); },
             {alias, alias2}},
            {"owner key and kind",
             [&](L l, int& n) { return metadata.getMetaDataListByRefIdRefType(volumeId, 1, l, n, nullptr); },
             {ofVolume, ofVolume2}},
            {"owner without rows",
             [&](L l, int& n) { return metadata.getMetaDataListByRefIdRefType(volumeId, 4, l, n, nullptr); },
             {}},
        });
    // Each host key finds its own alias. A key with no alias returns -1 with ROW_NOT_FOUND and
    // leaves found as it was (still alias2).
    SMMetaData_t found;
    ASSERT_EQ(metadata.getArrayAliasInfo(controlHostId, found, nullptr), 0);
    EXPECT_EQ(found.MetaDataId, alias);
    ASSERT_EQ(metadata.getArrayAliasInfo(secondHostId, found, nullptr), 0);
    EXPECT_EQ(found.MetaDataId, alias2);
    EXPECT_EQ(metadata.getArrayAliasInfo(secondHostId + 1, found, nullptr), -1);
    EXPECT_EQ(metadata.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(found.MetaDataId, alias2);

    // Rebuilds six tagged rows, with no aliases, so each delete case starts from the same set.
    auto seed = [&] {
        with(33, 5, controlHostId, 1);
        with(7, 1, volumeId, 2);
        with(8, 1, volumeId, 3);
        with(7, 2, snapId, 4);
        with(7, 10, mountVolumeId, 5);
        with(7, 12, mountSnapId, 6);
    };
    auto idOf = [](int tag) {
        return static_cast<int>(db::asInt(
            queryRows("SELECT MetaDataId FROM SMMetaData WHERE ReserveField1 = ?", {std::int64_t{tag}})[0][0]));
    };
    // Volume removes tags 2 and 3, snap removes 4, and id removes 5. A snap with no rows removes
    // nothing and still returns 0.
    expectDeletes("SMMetaData", "ReserveField1", seed,
                  {
                      {"volume", [&] { return metadata.deleteBySMVolumeId(volumeId, nullptr); }, {1, 4, 5, 6}},
                      {"snap", [&] { return metadata.deleteBySMSnapId(snapId, nullptr); }, {1, 2, 3, 5, 6}},
                      {"id", [&] { return metadata.deleteByMetaDataId(idOf(5), nullptr); }, {1, 2, 3, 4, 6}},
                      {"snap without rows", [&] { return metadata.deleteBySMSnapId(snapId + 7, nullptr); },
                       {1, 2, 3, 4, 5, 6}},
                  });
}

// A history text with a quote and a percent sign reads back unchanged. A miss returns -1 with
// ROW_NOT_FOUND and resets the kind to 0, and the text to null or empty.
TEST_F(MetaData, TheDeletedCopyIsReadOrTheRecordStaysEmpty) {
    SMMetaDataDeleted_t history;
    history.MetaDataId = 12;
    history.RefType = 2;
    history.MetaData = mmdb::rowmodel::duplicateText("gone 'x' 5%");
    SMMetaDataDeleted* selector = nullptr;
    int rc = 0;
    ASSERT_EQ(metadata.baseRowInsert(selector, history, rc, nullptr), 0);

    SMMetaDataDeleted_t read;
    ASSERT_EQ(metadata.getDeletedInfo(12, read, nullptr), 0);
    EXPECT_EQ(read.RefType, 2);
    EXPECT_STREQ(read.MetaData, "gone 'x' 5%");
    EXPECT_EQ(metadata.getDeletedInfo(13, read, nullptr), -1);
    EXPECT_EQ(metadata.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(read.RefType, 0);
    EXPECT_TRUE(read.MetaData == nullptr || read.MetaData[0] == '\0');
}

}  // namespace
}  // namespace mmdb::test
