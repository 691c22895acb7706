// SAN records: data-path history, switch proxies and SAN volume information.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MediaManager/DBInterface/MMSanDataPathHistoryDB.h"
#include "MediaManager/DBInterface/MMSanSwitchProxyDB.h"
#include "MediaManager/DBInterface/MMScmInfoDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/Util/SafeString.h"
#include "tests/hosts/HostFixture.h"

namespace mmdb::test {
namespace {

// Fixture giving each test one accessor for each of the three SAN tables, all built on the
// fixture's logger, so every test starts from the same tables and logging.
class San : public HostFixture {
protected:
    // Data-path history rows: one client can hold several paths, each flagged valid or not.
    MMSanDataPathHistoryDB paths{logger};
    MMSanSwitchProxyDB switches{logger};
    MMScmInfoDB volumes{logger};
};

// ---- Data-path history ----------------------------------------------------------------------

MMSanDataPathHistory_t pathRow(int client, const std::string& path, int valid) {
    // The path is a heap string rather than a fixed array, so a path of any length fits; size()+1
    // bytes are copied so the terminating null goes across too.
    MMSanDataPathHistory_t row;
    row.ClientId = client;
    row.SanDataPath = new char[path.size() + 1];
    std::memcpy(row.SanDataPath, path.c_str(), path.size() + 1);
    row.IsValid = valid;
    // Fixed times give known values to compare against: a row that no update touches still reads
    // LastAccessTime 100.
    row.LastAccessTime = 100;
    row.CreationTime = 50;
    return row;
}

TEST_F(San, DataPathHistoryKeepsLongPathsAndOnlyTouchesValidRows) {
    // Over 9000 characters plus a single quote, so the test shows the path is neither cut short
    // nor taken as SQL.
    const std::string longPath = "/san/" + std::string(9000, 'p') + "/it's";
    MMSanDataPathHistory_t a = pathRow(5, longPath, 1);
    MMSanDataPathHistory_t old = pathRow(5, "/old", 0);
    MMSanDataPathHistory_t b = pathRow(5, "/second", 1);
    MMSanDataPathHistory_t other = pathRow(6, "/other", 1);
    // Four rows: client 5 gets two valid paths and one invalid (/old), client 6 one valid path.
    for (MMSanDataPathHistory_t* row : {&a, &old, &b, &other})
        ASSERT_EQ(paths.addMMS2SanDataPathHistory(*row, nullptr), 0);

    MMSanDataPathHistory_t* list = nullptr;
    int count = 0;
    // Only client 5's valid rows come back, a and b, with a first; /old is left out.
    ASSERT_EQ(paths.getValidList(5, list, count, nullptr), 0);
    ASSERT_EQ(count, 2);  // a second valid row keeps the first valid
    EXPECT_EQ(std::string(list[0].SanDataPath), longPath);
    // DeleteList frees the array and resets the caller's pointer to null, as the next check shows.
    paths.DeleteList(list, __FILE__, __LINE__);
    EXPECT_EQ(list, nullptr);

    // Only valid rows of the client get the new time: a and b change, /old does not, so two rows
    // match 777.
    ASSERT_EQ(paths.updateLastAccessTime(5, 777, nullptr), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMSanDataPathHistory WHERE LastAccessTime = 777"), 2);
    // Every row of client 5 is now invalid, so the next valid list has count 0 and leaves the
    // pointer null, with nothing to free.
    ASSERT_EQ(paths.setDataPathInvalid(5, nullptr), 0);
    ASSERT_EQ(paths.getValidList(5, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    // With no valid row left the update matches nothing yet still returns 0, and /old keeps the
    // 100 set by pathRow.
    ASSERT_EQ(paths.updateLastAccessTime(5, 999, nullptr), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMSanDataPathHistory WHERE LastAccessTime = 999"), 0);
    EXPECT_EQ(scalar("SELECT LastAccessTime FROM MMSanDataPathHistory WHERE SanDataPath = '/old'"), 100);
    // The overload without a client lists valid rows of every client; only client 6's row is left
    // valid.
    ASSERT_EQ(paths.getValidList(list, count, nullptr), 0);
    EXPECT_EQ(count, 1);  // client 6
    paths.DeleteList(list, __FILE__, __LINE__);

    // Removal takes all of client 5's rows whatever their validity; a second call that matches
    // nothing still returns 0.
    ASSERT_EQ(paths.removeMMS2SanDataPathHistory(5, nullptr), 0);
    ASSERT_EQ(paths.removeMMS2SanDataPathHistory(5, nullptr), 0);  // nothing left: still 0
    // getList returns rows whether valid or not; client 6's single row is all that remains.
    ASSERT_EQ(paths.getList(list, count, nullptr), 0);
    EXPECT_EQ(count, 1);
    paths.DeleteList(list, __FILE__, __LINE__);

    // Assignment from a row without a path leaves none held.
    MMSanDataPathHistory_t empty;
    a = empty;
    EXPECT_EQ(a.SanDataPath, nullptr);
}

// ---- Switch proxies -------------------------------------------------------------------------

MMSanSwitchProxy_t switchRow(const char* alias, const char* ip) {
    // zkstrcpy copies each string bounded by the field's size; every other field keeps its
    // default.
    MMSanSwitchProxy_t row;
    zkstrcpy(row.SwitchAlias, alias, sizeof row.SwitchAlias);
    zkstrcpy(row.SwitchIP, ip, sizeof row.SwitchIP);
    return row;
}

// The add with an id out-parameter names an unnamed switch "SanSwitch_" plus its new id (id 3
// gives SanSwitch_3), both in the caller's row and in the stored row, while a given alias is kept
// as is.
TEST_F(San, NamingAddGivesADefaultAliasInTableAndRow) {
    MMSanSwitchProxy_t unnamed = switchRow("", "10.0.0.1");
    int id = 0;
    ASSERT_EQ(switches.addMMS2SanSwitchProxy(unnamed, id, nullptr), 0);
    const std::string expected = "SanSwitch_" + std::to_string(id);
    EXPECT_EQ(unnamed.SwitchAlias, expected);
    MMSanSwitchProxy_t stored;
    ASSERT_EQ(switches.getInfo(id, stored, nullptr), 0);
    EXPECT_EQ(stored.SwitchAlias, expected);

    MMSanSwitchProxy_t named = switchRow("core", "10.0.0.2");
    ASSERT_EQ(switches.addMMS2SanSwitchProxy(named, id, nullptr), 0);
    EXPECT_STREQ(named.SwitchAlias, "core");
    MMSanSwitchProxy_t plain = switchRow("", "10.0.0.3");
    ASSERT_EQ(switches.addMMS2SanSwitchProxy(plain, nullptr), 0);  // the plain add names nothing
    // The plain add still fills SwitchId in the caller's row, which is what lets getInfo find it
    // here.
    ASSERT_EQ(switches.getInfo(plain.SwitchId, stored, nullptr), 0);
    EXPECT_STREQ(stored.SwitchAlias, "");
}

// When the default alias cannot be written, the add returns -1 with MM_STATUS_UPDATE_FAILED and
// the row it inserted does not stay in the table.
TEST_F(San, NamingAddLeavesNoRowWhenTheAliasCannotBeWritten) {
    MMSanSwitchProxy_t row = switchRow("", "10.0.0.9");
    int id = 0;
    // Only update statements on the table are made to fail, so the insert goes through and the
    // failure comes from writing the alias.
    db::injectFailure("MMSanSwitchProxy", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(switches.addMMS2SanSwitchProxy(row, id, nullptr), -1);
    EXPECT_EQ(switches.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMSanSwitchProxy"), 0);
}

// An address holding quote characters is matched literally: getInfo finds exactly that row and
// removal deletes only it.
TEST_F(San, SwitchAddressesAreData) {
    MMSanSwitchProxy_t quoted = switchRow("q", "10.0.0.1' OR '1'='1");
    MMSanSwitchProxy_t other = switchRow("o", "10.0.0.2");
    MMSanSwitchProxy_t same = switchRow("s", "10.0.0.2");
    for (MMSanSwitchProxy_t* row : {&quoted, &other, &same}) ASSERT_EQ(switches.addMMS2SanSwitchProxy(*row, nullptr), 0);
    MMSanSwitchProxy_t found;
    ASSERT_EQ(switches.getInfo("10.0.0.1' OR '1'='1", found, nullptr), 0);
    EXPECT_EQ(found.SwitchId, quoted.SwitchId);
    ASSERT_EQ(switches.removeMMS2SanSwitchProxy("10.0.0.1' OR '1'='1", nullptr), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMSanSwitchProxy"), 2);
    ASSERT_EQ(switches.removeMMS2SanSwitchProxy("10.0.0.2", nullptr), 0);  // every row of the address
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMSanSwitchProxy"), 0);

    MMSanSwitchProxy_t keep = switchRow("k", "10.0.0.5");
    ASSERT_EQ(switches.addMMS2SanSwitchProxy(keep, nullptr), 0);
    // A null address is refused with -1 and MM_STATUS_NULL_ARGUMENT, and the table keeps its one
    // row.
    EXPECT_EQ(switches.removeMMS2SanSwitchProxy(static_cast<const char*>(nullptr), nullptr), -1);
    EXPECT_EQ(switches.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(switches.getInfo(static_cast<const char*>(nullptr), found, nullptr), -1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMSanSwitchProxy"), 1);
    // Set beforehand to show that a lookup that finds nothing leaves the output row unchanged.
    found.SwitchId = 77;
    EXPECT_EQ(switches.getInfo("10.9.9.9", found, nullptr), -1);
    EXPECT_EQ(switches.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(found.SwitchId, 77);
    // Removing an id with no row still returns 0.
    EXPECT_EQ(switches.removeMMS2SanSwitchProxy(4242, nullptr), 0);
}

// The update rewrites alias, IP, login and password of the row with the given id; the
// 1024-character login and 2048-character password, one with a quote, read back whole.
TEST_F(San, SwitchUpdateStoresLongCredentialsWhole) {
    MMSanSwitchProxy_t row = switchRow("a", "10.0.0.1");
    ASSERT_EQ(switches.addMMS2SanSwitchProxy(row, nullptr), 0);
    MMSanSwitchProxy_t change = switchRow("b", "10.0.0.7");
    const std::string login(1024, 'l');
    const std::string password = "pa'ss" + std::string(2043, 'w');
    zkstrcpy(change.SwitchLogin, login.c_str(), sizeof change.SwitchLogin);
    zkstrcpy(change.SwitchPassword, password.c_str(), sizeof change.SwitchPassword);
    change.SwitchId = 999;  // not used
    ASSERT_EQ(switches.updateSanSwitchProxy(row.SwitchId, change, nullptr), 0);
    MMSanSwitchProxy_t stored;
    ASSERT_EQ(switches.getInfo(row.SwitchId, stored, nullptr), 0);
    EXPECT_STREQ(stored.SwitchAlias, "b");
    EXPECT_STREQ(stored.SwitchIP, "10.0.0.7");
    EXPECT_EQ(stored.SwitchLogin, login);
    EXPECT_EQ(stored.SwitchPassword, password);
    // Updating an id with no row returns 0, and the list below shows no row was added.
    ASSERT_EQ(switches.updateSanSwitchProxy(4242, change, nullptr), 0);

    MMSanSwitchProxy_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(switches.getList(list, count, nullptr), 0);
    EXPECT_EQ(count, 1);
    switches.DeleteList(list, __FILE__, __LINE__);
}

// ---- SAN volume information -----------------------------------------------------------------

MMScmInfo_t volumeRow(int client, const char* path, const char* id, int lun) {
    // Type is always 2, matching the kType the tests use to look rows up by id, type and LUN.
    MMScmInfo_t row;
    row.ClientId = client;
    zkstrcpy(row.LocalPath, path, sizeof row.LocalPath);
    zkstrcpy(row.UniqueId, id, sizeof row.UniqueId);
    row.Type = 2;
    row.LUN = lun;
    return row;
}

// Every case is refused before any statement runs: -1, the case's status, and getDBError still 0.
// The 257-character strings are refused as too long, while the 256-character path at the end is
// accepted.
TEST_F(San, ScmRefusalsRunNothing) {
    const std::string p256(256, 'p');
    const std::string p257(257, 'p');
    MMScmInfo_t row;
    constexpr auto kType = static_cast<MMUniqueIdType>(2);
    // Each case pairs a title with the call and the status its refusal must set.
    struct Case { const char* title; std::function<int()> call; int status; };
    const Case cases[] = {
        {"add empty path", [&] { MMScmInfo_t r = volumeRow(5, "", "id", 1); int n = 0; return volumes.addScmInfo(r, n, nullptr); }, MM_STATUS_EMPTY_STRING},
        {"getInfo null path", [&] { return volumes.getInfo(5, nullptr, row, nullptr); }, MM_STATUS_INVALID_ARGUMENT},
        {"getInfo null id", [&] { return volumes.getInfo(nullptr, kType, 1, row, nullptr); }, MM_STATUS_INVALID_ARGUMENT},
        {"getInfo5 null id", [&] { return volumes.getInfo(nullptr, kType, 1, 0, 5, row, nullptr); }, MM_STATUS_INVALID_ARGUMENT},
        {"delete null path", [&] { return volumes.deleteScmInfo(5, static_cast<const char*>(nullptr), nullptr); }, MM_STATUS_INVALID_ARGUMENT},
        {"delete null id", [&] { return volumes.deleteScmInfo(nullptr, kType, 1, nullptr); }, MM_STATUS_INVALID_ARGUMENT},
        {"setAutoUpdate null", [&] { return volumes.setAutoUpdate(5, nullptr, true, nullptr); }, MM_STATUS_INVALID_ARGUMENT},
        {"setUsePrimary null", [&] { return volumes.setUsePrimary(5, nullptr, true, nullptr); }, MM_STATUS_INVALID_ARGUMENT},
        {"updatePath null new", [&] { return volumes.updatePath(5, "id", kType, 1, nullptr, nullptr); }, MM_STATUS_INVALID_ARGUMENT},
        {"updatePath empty new", [&] { return volumes.updatePath(5, "id", kType, 1, "", nullptr); }, MM_STATUS_EMPTY_STRING},
        {"updateIdAndLun long id", [&] { return volumes.updateIdAndLun(5, "/p", p257.c_str(), kType, 1, nullptr); }, MM_STATUS_STRING_TOO_LONG},
        {"updateSnapshot empty id", [&] { return volumes.updateSnapshotIdAndLun(5, "/p", "", kType, 1, nullptr); }, MM_STATUS_EMPTY_STRING},
        {"updateLBA empty path", [&] { return volumes.updateLBA(5, "", 1, nullptr); }, MM_STATUS_EMPTY_STRING},
        {"updateSize long path", [&] { return volumes.updateSize(5, p257.c_str(), 1, nullptr); }, MM_STATUS_STRING_TOO_LONG},
        {"updateSanVolInfo empty path", [&] { return volumes.updateSanVolInfo(1, volumeRow(5, "", "id", 1), nullptr); }, MM_STATUS_EMPTY_STRING},
    };
    // Any statement that ran would fail with this code instead of the refusal's status.
    db::injectFailure("MMScmInfo", 1105, {.operations = db::Op::Any, .failCount = 1000});
    for (const Case& c : cases) {
        // The title is streamed out so a failing case names itself.
        EXPECT_EQ(c.call(), -1) << c.title;
        EXPECT_EQ(volumes.getErrorCode(), c.status) << c.title;
        EXPECT_EQ(volumes.getDBError(), 0) << c.title;
    }
    // Cleared so the calls below reach the database.
    db::clearInjectedFailures();
    // Only a null path is refused where no length check applies: an empty one runs and matches nothing.
    EXPECT_EQ(volumes.setAutoUpdate(5, "", true, nullptr), 0);
    // An empty path runs as a query and misses, giving MM_STATUS_ROW_NOT_FOUND rather than a
    // refusal.
    EXPECT_EQ(volumes.getInfo(5, "", row, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    // 256 characters is the longest path added here; the add succeeds and hands back a positive id
    // in n.
    MMScmInfo_t longest = volumeRow(5, p256.c_str(), "id", 1);
    int n = 0;
    EXPECT_EQ(volumes.addScmInfo(longest, n, nullptr), 0);
    EXPECT_GT(n, 0);
}

// Rows a and b share client 5 and id vol-1, while c has client 6; each update must reach only the
// rows it matches and only its own columns.
TEST_F(San, ScmUpdatesChangeTheirColumnsOnly) {
    MMScmInfo_t a = volumeRow(5, "/a", "vol-1", 1);
    MMScmInfo_t b = volumeRow(5, "/b", "vol-1", 1);
    MMScmInfo_t c = volumeRow(6, "/c", "vol-1", 1);
    int id = 0;
    for (MMScmInfo_t* row : {&a, &b, &c}) ASSERT_EQ(volumes.addScmInfo(*row, id, nullptr), 0);
    constexpr auto kType = static_cast<MMUniqueIdType>(2);
    // The match is client, id, type and LUN, so both client 5 rows get the new path and c keeps
    // /c; the quote in the path is stored as data.
    ASSERT_EQ(volumes.updatePath(5, "vol-1", kType, 1, "/it's new", nullptr), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMScmInfo WHERE LocalPath = '/it''s new'"), 2);  // every match
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMScmInfo WHERE LocalPath = '/c'"), 1);

    // Snapshot id, type 3 and LUN 9 go to row c only, found by client and path.
    ASSERT_EQ(volumes.updateSnapshotIdAndLun(6, "/c", "snap", static_cast<MMUniqueIdType>(3), 9, nullptr), 0);
    ASSERT_EQ(volumes.setUsePrimary(6, "/c", true, nullptr), 0);
    ASSERT_EQ(volumes.setAutoUpdate(6, "/c", false, nullptr), 0);
    MMScmInfo_t change = volumeRow(7, "/moved", "vol-2", 4);
    change.StartLBA = 11;
    change.Size = 12;
    change.AutoUpdate = 1;
    // Rewrites client, path, id, LUN, start LBA, size and auto-update by SanVolInfoId, yet the
    // snapshot fields and UsePrimary set just before survive, as the checks show.
    ASSERT_EQ(volumes.updateSanVolInfo(c.SanVolInfoId, change, nullptr), 0);
    MMScmInfo_t stored;
    ASSERT_EQ(volumes.getInfo(7, "/moved", stored, nullptr), 0);
    EXPECT_EQ(stored.SanVolInfoId, c.SanVolInfoId);
    EXPECT_STREQ(stored.UniqueId, "vol-2");
    EXPECT_EQ(stored.LUN, 4);
    EXPECT_EQ(stored.StartLBA, 11);
    EXPECT_EQ(stored.Size, 12);
    EXPECT_EQ(stored.AutoUpdate, 1);
    EXPECT_STREQ(stored.SnapshotUniqueId, "snap");
    EXPECT_EQ(stored.SnapshotType, 3);
    EXPECT_EQ(stored.SnapshotLUN, 9);
    EXPECT_EQ(stored.UsePrimary, 1);

    // This lookup matches id, type, LUN, start LBA 11 and client 7 together.
    ASSERT_EQ(volumes.getInfo("vol-2", static_cast<MMUniqueIdType>(2), 4, 11, 7, stored, nullptr), 0);
    ASSERT_EQ(volumes.updateLBA(7, "/moved", 20, nullptr), 0);
    ASSERT_EQ(volumes.updateSize(7, "/moved", 30, nullptr), 0);
    // Finds the row by client and path; the lookup by the new id and LUN then shows the LBA and
    // size written just before are kept.
    ASSERT_EQ(volumes.updateIdAndLun(7, "/moved", "vol-3", kType, 5, nullptr), 0);
    ASSERT_EQ(volumes.getInfo("vol-3", kType, 5, stored, nullptr), 0);
    EXPECT_EQ(stored.StartLBA, 20);
    EXPECT_EQ(stored.Size, 30);

    MMScmInfo_t* list = nullptr;
    int count = 0;
    // Client 5 still has both rows, now at the quoted path.
    ASSERT_EQ(volumes.getList(5, list, count, nullptr), 0);
    EXPECT_EQ(count, 2);
    volumes.DeleteList(list, __FILE__, __LINE__);
    // The first delete removes c by id, type and LUN; the second removes both client 5 rows by
    // client and path; the call for client 9, which has no rows, still returns 0.
    ASSERT_EQ(volumes.deleteScmInfo("vol-3", kType, 5, nullptr), 0);
    ASSERT_EQ(volumes.deleteScmInfo(5, "/it's new", nullptr), 0);
    ASSERT_EQ(volumes.deleteScmInfo(9, nullptr), 0);
    ASSERT_EQ(volumes.getList(list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    // Deleting an id with no row returns 0.
    EXPECT_EQ(volumes.deleteScmInfoById(4242, nullptr), 0);
}

}  // namespace
}  // namespace mmdb::test
