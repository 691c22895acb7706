// The smaller snapshot records: links between control hosts, test clones, host aliases, end
// points and the deleted-snapshot history.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "MediaManager/DBInterface/SMDeletedSnapShotDB.h"
#include "MediaManager/DBInterface/SMEndPointDB.h"
#include "MediaManager/DBInterface/SMHostAliasDB.h"
#include "MediaManager/DBInterface/SMSnapToSnapDB.h"
#include "MediaManager/DBInterface/SMTestCloneDetailsDB.h"
#include "Platform/DB/DBtran.h"
#include "tests/snapshots/SnapshotFixture.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

// Checks the snapshot-record wrappers against a fresh database: each test adds rows through a
// wrapper, reads them back through its list and look-up calls, and compares ids, texts and status
// codes. Lists come back as an array pointer plus a count, which the tests pass to listed or
// DeleteList. A failing call answers -1 and its reason is read afterwards from getErrorCode. Texts
// holding quotes and percent signs check that values reach the table as data, and the
// deleted-snapshot tests share one wrapper kept by their fixture.
TEST_F(SnapshotFixture, LinksAreListedByCopySourceAndTargetHost) {
    SMSnapToSnapDB links(logger);
    const struct {
        int src, tgt, copy;
    } rows[] = {{1, 2, 9}, {2, 1, 9}, {1, 3, 8}};
    std::vector<int> ids;
    for (const auto& r : rows) {
        SMSnapToSnap_t link;
        link.SrcCtrlHostId = r.src;
        link.TgtCtrlHostId = r.tgt;
        link.CopyId = r.copy;
        // The quote in the path has to survive the insert and come back unchanged from getInfo
        // below.
        std::strcpy(link.SrcPath, "/src/it's");
        ASSERT_EQ(links.addSnapToSnapRow(link, nullptr), 0);
        // addSnapToSnapRow writes the new id into the passed row; these ids are the expected
        // values of every listing below.
        ids.push_back(link.SnapToSnapId);
    }
    SMSnapToSnap_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(links.getListByCopyId(9, list, count, nullptr), 0);
    EXPECT_EQ(listed(links, list, count, &SMSnapToSnap_t::SnapToSnapId), (std::vector<int>{ids[0], ids[1]}));
    ASSERT_EQ(links.getListBySrcCtrlHostId(1, list, count, nullptr), 0);
    EXPECT_EQ(listed(links, list, count, &SMSnapToSnap_t::SnapToSnapId), (std::vector<int>{ids[0], ids[2]}));
    ASSERT_EQ(links.getListByTgtCtrlHostId(1, list, count, nullptr), 0);
    EXPECT_EQ(listed(links, list, count, &SMSnapToSnap_t::SnapToSnapId), (std::vector<int>{ids[1]}));
    ASSERT_EQ(links.getList(list, count, nullptr), 0);
    // Without a filter all three rows come back in the order they were added.
    EXPECT_EQ(listed(links, list, count, &SMSnapToSnap_t::SnapToSnapId), ids);

    // Moves the third link into copy 9 by column name; the read-back checks the changed field and
    // that the untouched path stays.
    ASSERT_EQ(links.setIntValueForField(ids[2], "CopyId", 9, nullptr), 0);
    SMSnapToSnap_t read;
    ASSERT_EQ(links.getInfo(ids[2], read, nullptr), 0);
    EXPECT_EQ(read.CopyId, 9);
    EXPECT_STREQ(read.SrcPath, "/src/it's");
    // One past the last id has no row, so getInfo answers -1 with the missing-row status.
    EXPECT_EQ(links.getInfo(ids[2] + 1, read, nullptr), -1);
    EXPECT_EQ(links.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(SnapshotFixture, TestClonesCheckTheirTextsAndListByTheWholeJobId) {
    SMTestCloneDetailsDB clones(logger);
    // Each text at its limit passes; one more character is refused before any statement.
    const struct {
        // The accessor returns a pointer into the row itself, so the memset and terminators below
        // write the struct's own buffer.
        char* (*field)(SMTestCloneDetails_t&);
        int limit;
    } texts[] = {
        {[](SMTestCloneDetails_t& r) { return r.SourceEntityName; }, 4096},
        {[](SMTestCloneDetails_t& r) { return r.TargetEntityName; }, 4096},
        {[](SMTestCloneDetails_t& r) { return r.StatusMsg; }, 1024},
        {[](SMTestCloneDetails_t& r) { return r.ReserveFieldStr; }, 1020},
    };
    for (const auto& t : texts) {
        SMTestCloneDetails_t row;
        row.OpJobId = 7;
        // Exactly limit characters plus a terminator is the longest text that must still be
        // accepted.
        std::memset(t.field(row), 'n', static_cast<std::size_t>(t.limit));
        t.field(row)[t.limit] = '\0';
        int id = 0;
        ASSERT_EQ(clones.addTestCloneDetail(row, id, nullptr), 0) << t.limit;
        // Moving the terminator one place on makes the text limit+1 long, for example StatusMsg
        // grows from 1024 to 1025 characters.
        t.field(row)[t.limit] = 'n';
        t.field(row)[t.limit + 1] = '\0';
        int kept = -2;
        EXPECT_EQ(clones.addTestCloneDetail(row, kept, nullptr), -1) << t.limit;
        EXPECT_EQ(clones.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
        // kept still holds -2, so a refused row leaves the id out-parameter unwritten.
        EXPECT_EQ(kept, -2);
    }
    // Rows 0 and -3 of job 7 are put in with plain SQL; together with the four accepted rows job 7
    // then has six.
    sql("INSERT INTO SMTestCloneDetails (Id, OpJobId) VALUES (0, 7), (-3, 7)");

    SMTestCloneDetails_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(clones.getList(list, count, nullptr), 0);
    // getList yields only ids 1 to 4, the rows added through the wrapper, and leaves out ids 0 and
    // -3.
    EXPECT_EQ(listed(clones, list, count, &SMTestCloneDetails_t::Id), (std::vector<int>{1, 2, 3, 4}));
    const long job = 7;
    // Listed by job id, all six rows of job 7 come back, ids 0 and -3 included.
    ASSERT_EQ(clones.getListByJobId(job, list, count, nullptr), 0);
    EXPECT_EQ(count, 6);
    clones.DeleteList(list, __FILE__, __LINE__);
    // 2^32 + 7 has the same low 32 bits as job 7; an empty result shows the whole long reaches the
    // query and not a truncated value.
    const long beyond = (1L << 32) + 7;
    ASSERT_EQ(clones.getListByJobId(beyond, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    // With no match the list pointer comes back null.
    EXPECT_EQ(list, nullptr);

    SMTestCloneDetails_t row;
    ASSERT_EQ(clones.getInfo(2, row, nullptr), 0);
    row.OpStatus = 4;
    // Six billion does not fit in 32 bits, so an equal read-back shows DeleteTime keeps its full
    // 64-bit value.
    row.DeleteTime = 6'000'000'000LL;
    std::strcpy(row.StatusMsg, "done 100% 'ok'");
    ASSERT_EQ(clones.updateTestCloneDetailRow(row, nullptr), 0);
    SMTestCloneDetails_t read;
    ASSERT_EQ(clones.getInfo(2, read, nullptr), 0);
    EXPECT_EQ(read.OpStatus, 4);
    EXPECT_EQ(read.DeleteTime, 6'000'000'000LL);
    EXPECT_STREQ(read.StatusMsg, "done 100% 'ok'");
    // Id 99 has no row: the update fails with the update status, while removing 99 below still
    // answers 0.
    row.Id = 99;
    EXPECT_EQ(clones.updateTestCloneDetailRow(row, nullptr), -1);
    EXPECT_EQ(clones.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(clones.removeTestCloneDetail(99, nullptr), 0);
    ASSERT_EQ(clones.removeTestCloneDetail(2, nullptr), 0);
    EXPECT_EQ(clones.getInfo(2, read, nullptr), -1);
}

TEST_F(SnapshotFixture, AliasesAreFoundByNameAndByEntityIdThenKind) {
    SMHostAliasDB aliases(logger);
    const struct {
        int refId, refType;
        const char* name;
    } rows[] = {{5, 2, "db 'one' 5%"}, {2, 5, "other"}, {5, 2, "db 'one' 5%"}};
    std::vector<int> ids;
    for (const auto& r : rows) {
        SMHostAlias_t alias;
        alias.RefId = r.refId;
        alias.RefType = r.refType;
        std::strcpy(alias.AliasName, r.name);
        int id = 0;
        ASSERT_EQ(aliases.addHostAlias(alias, id, nullptr), 0);
        // The id out-parameter and the Id of the passed row both receive the new id.
        EXPECT_EQ(id, alias.Id);
        ids.push_back(id);
    }
    SMHostAlias_t found;
    // Of the two rows with this name, the look-up returns the first one added.
    ASSERT_EQ(aliases.lookupByAliasName("db 'one' 5%", found, nullptr), 0);
    EXPECT_EQ(found.Id, ids[0]);
    // A text that only begins the stored name finds nothing.
    EXPECT_EQ(aliases.lookupByAliasName("db", found, nullptr), -1);
    EXPECT_EQ(aliases.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(aliases.lookupByAliasName(nullptr, found, nullptr), -1);
    EXPECT_EQ(aliases.getErrorCode(), MM_STATUS_NULL_ARGUMENT);

    SMHostAlias_t* list = nullptr;
    int count = 0;
    // Ref id 5 with kind 2 reaches both equal rows and not row 1, whose id and kind are swapped.
    ASSERT_EQ(aliases.getListByRefIdRefType(5, 2, list, count, nullptr), 0);
    EXPECT_EQ(listed(aliases, list, count, &SMHostAlias_t::Id), (std::vector<int>{ids[0], ids[2]}));
    ASSERT_EQ(aliases.getListByRefIdRefType(7, 2, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

TEST_F(SnapshotFixture, EndPointsAreFoundByTheirWholeAddressAndKeepTheirProperties) {
    SMEndPointDB endPoints(logger);
    // A 4096-character address starting with a quote and a percent sign, so the look-up has to
    // match the whole text as data.
    std::string address(4096, 'a');
    address.replace(0, 8, "10.0.0.'");
    address[9] = '%';
    SMEndPoint_t point;
    point.ClientId = 3;
    std::strcpy(point.Address, address.c_str());
    // Properties is a heap text; a non-null read-back with the same content shows it is stored and
    // read back as well.
    point.Properties = new char[6];
    std::strcpy(point.Properties, "props");
    int id = 0;
    ASSERT_EQ(endPoints.addEndPoint(point, id, nullptr), 0);
    EXPECT_EQ(id, point.Id);
    SMEndPoint_t found;
    ASSERT_EQ(endPoints.lookupByAddress(address.c_str(), found, nullptr), 0);
    EXPECT_EQ(found.Id, id);
    ASSERT_NE(found.Properties, nullptr);
    EXPECT_STREQ(found.Properties, "props");
    // An address that differs from the stored one finds no row.
    EXPECT_EQ(endPoints.lookupByAddress("10.0.0.1", found, nullptr), -1);
    EXPECT_EQ(endPoints.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(endPoints.lookupByAddress(nullptr, found, nullptr), -1);
    EXPECT_EQ(endPoints.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
}

class DeletedSnapShots : public SnapshotFixture {
protected:
    // Adds one deleted snapshot with archive file 10 and TarrovinId 2 fixed, so only snapshot id,
    // copy and external id vary; answers the id the wrapper reports.
    int addRow(int snapShotId, int copyId, const char* externalId) {
        SMDeletedSnapShot_t row;
        row.SnapShotId = snapShotId;
        row.CopyId = copyId;
        row.ArchFileId = 10;
        row.TarrovinId = 2;
        std::strcpy(row.ExternalSnapId, externalId);
        int id = 0;
        EXPECT_EQ(history.addDeletedSnapShot(row, id, nullptr), 0);
        return id;
    }
    std::vector<std::string> externalIds() {
        std::vector<std::string> out;
        // Ordering by rowid gives the rows in the order they were added.
        for (const auto& r : queryRows("SELECT ExternalSnapId FROM SMDeletedSnapShot ORDER BY rowid")) out.push_back(rowText(r));
        return out;
    }
    SMDeletedSnapShotDB history{logger};
};

TEST_F(DeletedSnapShots, RowsKeepTheCallersIdAndTheUpdateTouchesOnlyThatIdsRows) {
    // The id reported is the caller's SnapShotId and not a generated one.
    EXPECT_EQ(addRow(40, 1, "a"), 40);
    EXPECT_EQ(addRow(41, 1, "b"), 41);
    EXPECT_EQ(addRow(40, 2, "c"), 40);  // a second row of one id is stored

    SMDeletedSnapShot_t row;
    // Archive file 10, TarrovinId 2 and copy 2 select only the third row, the one with external id
    // c.
    ASSERT_EQ(history.getInfoByAFIdTRIdCopyId(10, 2, 2, row, nullptr), 0);
    EXPECT_STREQ(row.ExternalSnapId, "c");
    std::strcpy(row.ExternalSnapId, "rewritten 'x' 5%");
    ASSERT_EQ(history.updateDeletedSnapShotRow(row, nullptr), 0);
    // The update is keyed by snapshot id alone, so both rows of id 40 take the new text while row
    // 41 keeps b.
    EXPECT_EQ(externalIds(), (std::vector<std::string>{"rewritten 'x' 5%", "b", "rewritten 'x' 5%"}));

    // No row has snapshot id 42, so the update fails with the update status.
    row.SnapShotId = 42;
    EXPECT_EQ(history.updateDeletedSnapShotRow(row, nullptr), -1);
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    // A forced commit failure makes the update answer -1 with the commit status, and row 41 still
    // reads b, so nothing was kept.
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    row.SnapShotId = 41;
    EXPECT_EQ(history.updateDeletedSnapShotRow(row, nullptr), -1);
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_COMMIT_FAILED);
    EXPECT_EQ(externalIds()[1], "b");

    // Nine billion does not fit in 32 bits, so the read-back shows CreationTime keeps its full
    // value.
    ASSERT_EQ(history.setLongLongValueForField(41, "CreationTime", 9'000'000'000LL, nullptr), 0);
    ASSERT_EQ(history.setIntValueForField(41, "MountStatus", 6, nullptr), 0);
    ASSERT_EQ(history.getInfo(41, row, nullptr), 0);
    EXPECT_EQ(row.CreationTime, 9'000'000'000LL);
    EXPECT_EQ(row.MountStatus, 6);
    // Setting a field of an id with no row still answers 0.
    EXPECT_EQ(history.setIntValueForField(99, "MountStatus", 6, nullptr), 0);
}

TEST_F(DeletedSnapShots, ListsAndRemovesReachEveryRowOfTheirSelection) {
    addRow(40, 1, "a");
    addRow(41, 2, "b");
    addRow(40, 1, "c");
    SMDeletedSnapShot_t* list = nullptr;
    int count = 0;
    // Copy 1 reaches the two rows of snapshot 40 and not the row of copy 2.
    ASSERT_EQ(history.getListByCopy(1, list, count, nullptr), 0);
    EXPECT_EQ(listed(history, list, count, &SMDeletedSnapShot_t::SnapShotId), (std::vector<int>{40, 40}));
    ASSERT_EQ(history.getListByArchFileId(10, list, count, nullptr), 0);
    EXPECT_EQ(count, 3);
    history.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(history.getListByEngineId(0, list, count, nullptr), 0);
    EXPECT_EQ(count, 3);
    history.DeleteList(list, __FILE__, __LINE__);
    // No row has source client 4, so the listing is empty.
    ASSERT_EQ(history.getListBySourceClientId(4, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(history.getList(list, count, nullptr), 0);
    std::vector<int> all = listed(history, list, count, &SMDeletedSnapShot_t::SnapShotId);
    // getList gives no order here, so the ids are sorted before the comparison.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{40, 40, 41}));

    // Removal by snapshot id deletes both rows of id 40 and leaves only b.
    ASSERT_EQ(history.removeDeletedSnapShot(40, nullptr), 0);
    EXPECT_EQ(externalIds(), (std::vector<std::string>{"b"}));
    // A second removal answers 0 although nothing matched; the database error 100 shows no row was
    // touched.
    EXPECT_EQ(history.removeDeletedSnapShot(40, nullptr), 0);
    EXPECT_EQ(history.getDBError(), 100);
    SMDeletedSnapShot_t row;
    EXPECT_EQ(history.getInfo(40, row, nullptr), -1);
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

}  // namespace
}  // namespace mmdb::test
