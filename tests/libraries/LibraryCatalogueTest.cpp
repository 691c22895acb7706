// Library types, the model catalogue and library host information.
#include <cstring>
#include <string>

#include "MediaManager/DBInterface/MMLibraryHostInfoDB.h"
#include "MediaManager/DBInterface/MMLibraryTypeDB.h"
#include "MediaManager/DBInterface/MMLibraryVendorInfoDB.h"
#include "tests/libraries/LibraryFixture.h"

namespace mmdb::test {
namespace {

// Adds the model and host-information interfaces beside the type interface.
class LibraryCatalogue : public LibraryTest {
protected:
    // Stores a library type straight into the table and returns its new LibraryTypeId.
    int type(const char* name, int mount) {
        MMLibraryType_t t;
        std::snprintf(t.LibraryTypeName, sizeof t.LibraryTypeName, "%s", name);
        t.MountTimeoutSec = mount;
        return put<MMLibraryType>(t, &MMLibraryType_t::LibraryTypeId);
    }
    MMLibraryTypeDB types{logger};
    MMLibraryVendorInfoDB vendors{logger};
    MMLibraryHostInfoDB hostInfo{logger};
};

// A plain test without the fixture: these two checks need no database rows.
TEST(LibraryTypeRules, DefaultAndCleaningPoolsByType) {
    MMDebug logger;
    MMLibraryTypeDB types(logger);
    // Expected answers for ids -1 through 9, indexed by id + 1; e.g. defaults[3] is the answer for
    // id 2.
    const bool defaults[] = {false, false, true, true, false, true, true, false, false, true, false};
    const bool cleaning[] = {false, false, true, false, false, true, false, false, false, true, false};
    for (int id = -1; id <= 9; ++id) {
        // Each output starts as the opposite of the expected answer, so a method that left it
        // untouched would fail.
        bool needed = !defaults[id + 1];
        types.areDefaultGroupsNeeded(id, needed);
        EXPECT_EQ(needed, defaults[id + 1]) << id;
        needed = !cleaning[id + 1];
        types.isCleaningGrpNeeded(id, needed);
        EXPECT_EQ(needed, cleaning[id + 1]) << id;
    }
}

TEST_F(LibraryCatalogue, TypesAreReadOutsideTheCallersTransactionAndUpdatedByNumberAndName) {
    // The stored name "Tape " has a trailing blank, yet setTimeouts finds it below by the name
    // "TAPE".
    const int tape = type("Tape ", 60);
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    MMLibraryType_t row;
    // The row read inside the caller's transaction supplies the number and fields that the later
    // update uses.
    ASSERT_EQ(types.getInfo(tape, row, &tran), 0);
    row.MountTimeoutSec = 90;
    row.CacheMountTimeSec = 300;
    std::snprintf(row.LibraryTypeName, sizeof row.LibraryTypeName, "%s", "TAPE");  // case and blanks ignored
    // setTimeouts writes MountTimeoutSec and CacheMountTimeSec by type name; after the commit they
    // read 90 and 300.
    ASSERT_EQ(types.setTimeouts(row, &tran), 0);
    ASSERT_EQ(tran.commitTran(), 0);
    MMLibraryType_t stored;
    ASSERT_EQ(types.getInfo(tape, stored, nullptr), 0);
    EXPECT_EQ(stored.MountTimeoutSec, 90);
    EXPECT_EQ(stored.CacheMountTimeSec, 300);

    // "Tapes" matches no type, so neither setter changes anything: the timeout stays 90 and the
    // threshold 0, yet both calls return 0.
    std::snprintf(row.LibraryTypeName, sizeof row.LibraryTypeName, "%s", "Tapes");
    row.MountTimeoutSec = 1;
    row.SoftErrsSinceFixThreshold = 4;
    ASSERT_EQ(types.setTimeouts(row, nullptr), 0);
    ASSERT_EQ(types.setThresholds(row, nullptr), 0);
    ASSERT_EQ(types.getInfo(tape, stored, nullptr), 0);
    EXPECT_EQ(stored.MountTimeoutSec, 90) << "another name changes nothing";
    EXPECT_EQ(stored.SoftErrsSinceFixThreshold, 0);

    // No type has that number, so getInfo fails with row-not-found.
    EXPECT_EQ(types.getInfo(tape + 10, stored, nullptr), -1);
    EXPECT_EQ(types.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // A second type brings the list to two rows.
    type("Disk", 0);
    MMLibraryType_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(types.getList(list, count, nullptr), 0);
    EXPECT_EQ(count, 2);
    types.DeleteList(list, __FILE__, __LINE__);
}

TEST_F(LibraryCatalogue, ModelsAreFoundByVendorAndModelAndListedInOrder) {
    // Builds a model row; a non-null config is copied into a new buffer that the row then holds.
    auto model = [](const char* vendor, const char* name, const char* config) {
        MMLibraryVendorInfo_t row;
        std::snprintf(row.Vendor, sizeof row.Vendor, "%s", vendor);
        std::snprintf(row.Model, sizeof row.Model, "%s", name);
        if (config) {
            row.ConfigString = new char[std::strlen(config) + 1];
            std::strcpy(row.ConfigString, config);
        }
        return row;
    };
    // Three models inserted out of order, so the list order can be checked later.
    for (auto row : {model("V2", "A", nullptr), model("V1", "B", "<b/>"), model("V1", "A", "<a/>")}) {
        ASSERT_EQ(vendors.addMMS2LibraryVendorInfo(row, nullptr), 0);
    }
    auto duplicate = model("V1", "A", nullptr);
    // The pair V1/A is already catalogued, so the add fails as a duplicate even without a config.
    EXPECT_EQ(vendors.addMMS2LibraryVendorInfo(duplicate, nullptr), -1);
    EXPECT_EQ(vendors.getErrorCode(), MM_STATUS_DUPLICATE_ROW);
    auto empty = model("", "", nullptr);
    // An empty vendor and model are accepted as a fourth row.
    EXPECT_EQ(vendors.addMMS2LibraryVendorInfo(empty, nullptr), 0) << "no value rule";

    MMLibraryVendorInfo_t found;
    ASSERT_EQ(vendors.getInfo("V1", "B", found, nullptr), 0);
    EXPECT_STREQ(found.ConfigString, "<b/>");
    // Model B exists only under V1, so V2/B is not found.
    EXPECT_EQ(vendors.getInfo("V2", "B", found, nullptr), -1) << "catalogued under another vendor only";
    EXPECT_EQ(vendors.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(vendors.getInfo(nullptr, "B", found, nullptr), -1);
    EXPECT_EQ(vendors.getErrorCode(), MM_STATUS_NULL_ARGUMENT);

    MMLibraryVendorInfo_t* list = nullptr;
    int count = 0;
    // The list is ordered by vendor, then model: "", V1/A, V1/B, V2/A, so index 1 is V1/A with its
    // config and index 3 is V2.
    ASSERT_EQ(vendors.getList(list, count, nullptr), 0);
    ASSERT_EQ(count, 4);
    EXPECT_STREQ(list[1].Vendor, "V1");
    EXPECT_STREQ(list[1].Model, "A");
    EXPECT_STREQ(list[1].ConfigString, "<a/>");
    EXPECT_STREQ(list[3].Vendor, "V2");
    vendors.DeleteList(list, __FILE__, __LINE__);

    // The record owns its text: assigning one without a text frees the old one.
    MMLibraryVendorInfo_t copy = found;
    // Copy construction gives the copy its own buffer at a different address.
    EXPECT_NE(copy.ConfigString, found.ConfigString);
    copy = model("V", "M", nullptr);
    EXPECT_EQ(copy.ConfigString, nullptr);
    MMLibraryVendorInfo_t& same = found;
    // Self-assignment through a reference must not lose the text before copying it.
    found = same;
    EXPECT_STREQ(found.ConfigString, "<b/>") << "self-assignment keeps the text";

    // A query matching no row still returns 0.
    char where[] = "Vendor = 'nobody'";
    EXPECT_EQ(vendors.deleteRowForQuery(where, nullptr), 0);
}

TEST_F(LibraryCatalogue, HostInformationChecksAndNeedsATransactionToWrite) {
    // Builds a host-information row from controller, NDMP host, host name and server version.
    auto info = [](int controller, int ndmpHost, const char* host, const std::string& version) {
        MMLibraryHostInfo_t row;
        row.LibraryControllerId = controller;
        row.NDMPHostId = ndmpHost;
        std::snprintf(row.NetHostName, sizeof row.NetHostName, "%s", host);
        std::snprintf(row.ServerVersion, sizeof row.ServerVersion, "%s", version.c_str());
        return row;
    };
    struct Case {
        const char* what;
        MMLibraryHostInfo_t row;
        bool withTran;
        int status;
    };
    const std::string v33(33, '9');
    // Without a transaction the call fails on that alone, although these values break other rules;
    // with one, an empty host name, an NDMP host of -1 and a controller of 0 each give their own
    // status.
    const Case cases[] = {
        {"no transaction, bad values", info(0, -1, "", ""), false, 109},
        {"empty host name", info(1, 0, "", ""), true, 111},
        {"NDMP host -1", info(1, -1, "h", ""), true, 103},
        {"controller 0", info(0, 0, "h", ""), true, 103},
    };
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    for (Case c : cases) {
        EXPECT_EQ(hostInfo.addLibraryHostInfo(c.row, c.withTran ? &tran : nullptr), -1) << c.what;
        EXPECT_EQ(hostInfo.getErrorCode(), c.status) << c.what;
    }
    {
        // A version of 33 characters fills its array; the next field ends the text.
        MMLibraryHostInfo_t row;
        row.LibraryControllerId = 1;
        std::snprintf(row.NetHostName, sizeof row.NetHostName, "%s", "h");
        std::memset(row.ServerVersion, '9', sizeof row.ServerVersion);
        row.HostClientId = 0;
        EXPECT_EQ(hostInfo.addLibraryHostInfo(row, &tran), -1);
        EXPECT_EQ(hostInfo.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    }
    // Controllers 1 and 2 share NDMP host 5 and controller 3 has host 6; the first host name holds
    // a quote.
    for (auto row : {info(1, 5, "it's", "1"), info(2, 5, "h2", "2"), info(3, 6, "h3", "3")}) {
        ASSERT_EQ(hostInfo.addLibraryHostInfo(row, &tran), 0);
    }
    ASSERT_EQ(tran.commitTran(), 0);

    MMLibraryHostInfo_t found;
    ASSERT_EQ(hostInfo.getInfo("it's", found, nullptr), 0);
    EXPECT_EQ(found.LibraryControllerId, 1);
    MMLibraryHostInfo_t* list = nullptr;
    int count = 0;
    // getList for NDMP host 5 finds controllers 1 and 2.
    ASSERT_EQ(hostInfo.getList(5, list, count, nullptr), 0);
    EXPECT_EQ(count, 2);
    hostInfo.DeleteList(list, __FILE__, __LINE__);

    // 32 characters is the longest server version setServerVersion accepts; 33 fail as too long.
    ASSERT_EQ(hostInfo.setServerVersion(1, std::string(32, '8').c_str(), nullptr), 0);
    EXPECT_EQ(hostInfo.setServerVersion(1, v33.c_str(), nullptr), -1);
    EXPECT_EQ(hostInfo.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    // setHostName accepts an empty name, unlike addLibraryHostInfo, while setDeviceName refuses a
    // null one.
    ASSERT_EQ(hostInfo.setHostName(1, "", nullptr), 0) << "an empty name is stored";
    EXPECT_EQ(hostInfo.setDeviceName(1, nullptr, nullptr), -1);
    EXPECT_EQ(hostInfo.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    ASSERT_EQ(hostInfo.getInfo(1, found, nullptr), 0);
    EXPECT_STREQ(found.NetHostName, "");
    EXPECT_EQ(std::string(found.ServerVersion), std::string(32, '8'));

    // Both delete calls refuse to run without a transaction and report a null argument.
    EXPECT_EQ(hostInfo.deleteNDMPLibHostInfo(5, nullptr), -1);
    EXPECT_EQ(hostInfo.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    DBtran removal(false);
    ASSERT_EQ(removal.startTran(), 0);
    // Removes the rows of controllers 1 and 2; an NDMP host with no rows also returns 0.
    ASSERT_EQ(hostInfo.deleteNDMPLibHostInfo(5, &removal), 0);
    ASSERT_EQ(hostInfo.deleteNDMPLibHostInfo(77, &removal), 0) << "no rows";
    EXPECT_EQ(hostInfo.deleteLibraryHostInfo(3, nullptr), -1);
    EXPECT_EQ(hostInfo.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    // Controller 2's row went with NDMP host 5, yet the delete still returns 0; only controller
    // 3's row remains.
    ASSERT_EQ(hostInfo.deleteLibraryHostInfo(2, &removal), 0) << "its NDMP host's rows are gone already";
    ASSERT_EQ(removal.commitTran(), 0);
    EXPECT_EQ(countOf<MMLibraryHostInfo>(), 1);
    DBtran last(false);
    ASSERT_EQ(last.startTran(), 0);
    ASSERT_EQ(hostInfo.deleteLibraryHostInfo(3, &last), 0);
    ASSERT_EQ(last.commitTran(), 0);
    EXPECT_EQ(countOf<MMLibraryHostInfo>(), 0);
}

}  // namespace
}  // namespace mmdb::test
