// Mount paths: account texts, path texts, the credential record, single instancing and the
// archive-storage rule.
#include <string>

#include "Platform/DB/FailureSeam.h"
#include "tests/mountpaths/MountPathFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

// Both paths are put on the same media side, 1001, so a setter that takes a side id reaches the
// two of them.
class Texts : public MountPathTest {
protected:
    void SetUp() override {
        MountPathTest::SetUp();
        addLibrary(1);
        addMountPath(1, 4, 1, 60);
        addMountPath(2, 0, 1);
        sql("UPDATE MMMountPath SET MediaSideId = 1001 WHERE MountPathId = 2");  // both on side 1001
    }
};

// Every case writes the user name and password together. The limits traced from the cases are 1024
// characters for the user and 2048 for the password, so 1025 and 2049 are refused. A refused case
// must leave the old value in place, which means the checks run before anything is written.
TEST_F(Texts, AccountTextsAreCheckedThenWrittenWhole) {
    struct Case {
        const char* name;
        std::string user, password;
        int status;  // 0: written
    };
    // Holds a quote, a percent sign and non-ASCII bytes. A quote or % that reached the statement
    // unescaped would break it or change the stored text.
    const std::string odd = "o'brien 100% \xC3\xA9t\xC3\xA9";
    const Case cases[] = {
        {"longest, all quotes", std::string(1024, '\''), std::string(2048, '\''), 0},
        {"quotes, % and non-ASCII", odd, "p'a%ss", 0},
        {"user name too long", std::string(1025, 'u'), "p", MM_STATUS_STRING_TOO_LONG},
        {"password too long", "u", std::string(2049, 'p'), MM_STATUS_STRING_TOO_LONG},
        {"empty password", "u", "", MM_STATUS_EMPTY_STRING},
    };
    for (const Case& c : cases) {
        // Both columns are reset to a known value before each case, so a refused call can be shown
        // to have written nothing.
        sql("UPDATE MMMountPath SET UserName = 'before', UserPassword = 'before'");
        const MmStatus answer = mountPaths.setUserNameAndPassword(1, c.user.c_str(), c.password.c_str(), nullptr);
        const MMMountPath_t row = stored(1);
        if (c.status == 0) {
            EXPECT_EQ(answer, 0) << c.name << ": " << mountPaths.getLastErrorText();
            EXPECT_EQ(std::string(row.UserName), c.user) << c.name;
            EXPECT_EQ(std::string(row.UserPassword), c.password) << c.name;
        } else {
            EXPECT_EQ(answer, -1) << c.name;
            EXPECT_EQ(mountPaths.getErrorCode(), c.status) << c.name;
            EXPECT_EQ(std::string(row.UserName), "before") << c.name;
        }
    }
    // A null pointer cannot come from c_str(), so the null-argument status is checked apart from
    // the table.
    EXPECT_EQ(mountPaths.setUserNameAndPassword(1, nullptr, "p", nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_NULL_ARGUMENT);

    ASSERT_EQ(mountPaths.setUserNameAndPassword(1, odd.c_str(), "p", nullptr), 0);
    // With true, only the password is emptied and the user name, including its quote and non-ASCII
    // bytes, stays. With false, the user name is emptied as well.
    ASSERT_EQ(mountPaths.resetUserNameAndPassword(1, true, nullptr), 0);
    EXPECT_EQ(std::string(stored(1).UserName), odd);
    EXPECT_EQ(std::string(stored(1).UserPassword), "");
    ASSERT_EQ(mountPaths.resetUserNameAndPassword(1, false, nullptr), 0);
    EXPECT_EQ(std::string(stored(1).UserName), "");
}

// The path is 4095 quotes plus 'x', 4096 characters in all, and is the longest accepted. Finding
// it again by name on side 1001 shows that the quotes survive the write and the lookup unchanged.
TEST_F(Texts, PathTextsAreWrittenWholeAndFoundByName) {
    const std::string longPath = std::string(4095, '\'') + "x";
    ASSERT_EQ(mountPaths.setNewMountPath(1, longPath.c_str(), nullptr), 0) << mountPaths.getLastErrorText();
    MMMountPath_t row;
    ASSERT_EQ(mountPaths.getInfo(longPath.c_str(), 1001, row, nullptr), 0);
    EXPECT_EQ(row.MountPathId, 1);

    // One character more, 4097, is refused, as are an empty text and a null pointer, each with its
    // own status.
    EXPECT_EQ(mountPaths.setNewMountPath(1, (longPath + "y").c_str(), nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    EXPECT_EQ(mountPaths.setNewMountPath(1, "", nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_EMPTY_STRING);
    EXPECT_EQ(mountPaths.setNewMountPath(1, nullptr, nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_NULL_ARGUMENT);

    // Every path of the side takes the name and the marker.
    ASSERT_EQ(mountPaths.setMountPath(1001, "F:\\it's 50%", 9, nullptr), 0);
    for (const int id : {1, 2}) {
        EXPECT_EQ(std::string(stored(id).MountPathName), "F:\\it's 50%") << id;
        EXPECT_EQ(stored(id).CurrentFileMarker, 9) << id;
    }
    EXPECT_EQ(mountPaths.setMountPath(5555, "G:", 1, nullptr), 0);  // no such side: no failure
}

// The credential is reached from path 1 through device 60. The association row must carry entityId
// 60 and the entity type the test inserts.
TEST_F(Texts, CredentialRecordComesThroughTheDevicesAssociation) {
    sql("INSERT INTO APP_Credentials (credentialId, credentialName, userName, password) VALUES (5, 'store', 'svc', "
        "'s3cret')");
    sql("INSERT INTO APP_CredentialAssoc (credentialId, entityId, entityType) VALUES (5, 60, 185)");
    APP_Credentials_t credential;
    ASSERT_EQ(mountPaths.getCredentialInfo(1, credential, nullptr), 0) << mountPaths.getLastErrorText();
    EXPECT_EQ(credential.credentialId, 5);
    EXPECT_EQ(std::string(credential.userName), "svc");

    // No device link, or an association of another type: 261, the record untouched.
    APP_Credentials_t untouched;
    // A sentinel id of -3 shows that a failed lookup never writes into the caller's record.
    untouched.credentialId = -3;
    EXPECT_EQ(mountPaths.getCredentialInfo(2, untouched, nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    // With any other entity type the association no longer matches, even though the ids still
    // agree.
    sql("UPDATE APP_CredentialAssoc SET entityType = 3");
    EXPECT_EQ(mountPaths.getCredentialInfo(1, untouched, nullptr), -1);
    EXPECT_EQ(untouched.credentialId, -3);
}

TEST_F(Texts, SingleInstancingAndTheNameOfIdZero) {
    // A volume row on the path's side with a SIDBStoreId makes path 1 single instanced. Once the
    // volume rows are gone it is not.
    sql("INSERT INTO MMVolume (VolumeId, MediaSideId, SIDBStoreId) VALUES (1, 1001, 4)");
    bool single = false;
    ASSERT_EQ(mountPaths.isMountPathSingleInstanced(1, single, nullptr), 0);
    EXPECT_TRUE(single);
    sql("DELETE FROM MMVolume");
    ASSERT_EQ(mountPaths.isMountPathSingleInstanced(1, single, nullptr), 0);
    EXPECT_FALSE(single);
    // For an unknown path the output is forced back to false, even though it started true, and the
    // status is a fetch failure rather than row-not-found.
    single = true;
    EXPECT_EQ(mountPaths.isMountPathSingleInstanced(99, single, nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_FALSE(single);

    // Id 0 returns false and clears the caller's string without writing any log line.
    CaptureLog log;
    std::string name = "stale";
    EXPECT_FALSE(mountPaths.getMountPathName(0, name, nullptr));
    EXPECT_EQ(name, "");
    EXPECT_TRUE(log.lines().empty());
}

// Vendors 22 and 28 count as archive whatever the path. For vendors 2, 3 and 23 the number between
// '@' and "//" decides: the table shows 7 refused for vendor 2 and 6 refused for vendor 3. A
// missing '@' or "//" gives false quietly, while a number that cannot be read gives false with a
// log line.
TEST(MountPathArchive, TheNumberAfterTheAtSignDecides) {
    struct Case {
        const char* path;
        int vendor;
        bool archive;
        bool logged;
    };
    const Case cases[] = {
        {"", 22, true, false},
        {"", 28, true, false},
        {"x@8//y", 2, true, false},
        {"x@16//y", 2, true, false},
        {"x@7//y", 2, false, false},
        {"x@ 9//y", 23, true, false},
        {"x@4//y", 3, true, false},
        {"x@6//y", 3, false, false},
        {"no at sign//", 23, false, false},
        {"x@8 no slashes", 2, false, false},
        {"x@abc//y", 2, false, true},
        {"x@-2//y", 2, false, true},
        {"x@99999999999//y", 2, false, true},
        {"x@8//y", 1, false, false},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so the logged flag reflects only this call.
        CaptureLog log;
        EXPECT_EQ(MMMountPathDB::isMountPathStorageArchive(c.path, c.vendor), c.archive) << c.path << " " << c.vendor;
        EXPECT_EQ(log.contains("Unable to identify if mountpath is storage archive"), c.logged) << c.path;
    }
}

}  // namespace
}  // namespace mmdb::test
