// Adding and removing device controllers: the duplicate-path rule, the existence check, the
// credential association (linked, dropped by folder and credential changes, kept on failure),
// texts with quotes and percent signs, and no password in any log line.
#include <string>

#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/devices/DeviceFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

// Each test starts with device 8's mount path 80 named "Share", reached from host 5 by the
// controller saved in theirs, plus device 7 with no mount path.
class DeviceControllerPath : public DeviceTest {
protected:
    // Host 5 reaches device 8 (mount path 80 "Share") through folder "c:\data" as "alice".
    void SetUp() override {
        DeviceTest::SetUp();
        addDevice(7);
        addDevice(8);
        addMountPath(80, 8, "Share");
        theirs = addController(5, 8, "c:\\data", 0, "alice");
    }
    // Counts the association rows with the given id: 1 while linked and 0 once dropped.
    long long associations(int assocId) {
        return scalar("SELECT COUNT(*) FROM APP_CredentialAssoc WHERE id = " + n(assocId));
    }
    int theirs = 0;
};

TEST_F(DeviceControllerPath, DuplicatePathRule) {
    struct Case {
        const char* name;
        int host;
        const char* mountPathName;  // of device 7; null for none
        int mountPathType;
        const char* folder;
        const char* user;
        MmStatus answer;
        bool duplicate;
    };
    // A duplicate needs the same host, a folder equal when case is ignored, and a mount path name
    // equal with case kept. Mount path type 7 also needs the same user. Host 1 is rejected as
    // invalid input.
    const Case cases[] = {
        {"folder in another case, same mount-path name", 5, "Share", 0, "C:\\DATA", "bob", 0, true},
        {"mount-path name in another case", 5, "share", 0, "c:\\data", "bob", 0, false},
        {"type 7, same user", 5, "Share", 7, "c:\\data", "alice", 0, true},
        {"type 7, another user", 5, "Share", 7, "c:\\data", "bob", 0, false},
        {"another folder", 5, "Share", 0, "c:\\other", "alice", 0, false},
        {"another host", 6, "Share", 0, "c:\\data", "alice", 0, false},
        {"device without mount paths", 5, nullptr, 0, "c:\\data", "alice", 0, false},
        {"host 1", 1, "Share", 0, "c:\\data", "alice", -1, false},
    };
    int mountPath = 70;
    for (const Case& c : cases) {
        // Each case clears device 7's mount paths and adds a new one numbered 71, 72 and so on.
        // The duplicate log line names device 8's path 80 and that new number.
        sql("DELETE FROM MMMountPathToStorageDevice WHERE DeviceId = 7");
        if (c.mountPathName != nullptr) addMountPath(++mountPath, 7, c.mountPathName, c.mountPathType);
        CaptureLog log;
        // duplicate starts at the opposite of the expected value, so each case proves the call
        // writes it, including the host 1 failure, which must leave it false.
        bool duplicate = !c.duplicate;
        EXPECT_EQ(controllers.checkForDuplicatePath(c.host, 7, c.folder, c.user, duplicate, nullptr), c.answer)
            << c.name;
        EXPECT_EQ(duplicate, c.duplicate) << c.name;
        if (c.answer != 0) {
            EXPECT_TRUE(log.contains("Invalid input parameters.")) << c.name;
        }
        if (c.duplicate) {
            EXPECT_TRUE(log.contains("Duplicate MP [80-" + n(mountPath) + "] found.")) << c.name;
        }
    }
}

TEST_F(DeviceControllerPath, AddControllerChecksPathsAndExistenceAndLinksTheAssociation) {
    addMountPath(70, 7, "Share");
    DBtran tran;
    ASSERT_EQ(tran.startTran(), 0);
    MMDeviceController_t row;
    row.ClientId = 5;
    row.DeviceId = 7;
    std::snprintf(row.Folder, sizeof row.Folder, "%s", "c:\\DATA");
    int newId = 0;
    // The folder matches theirs, and device 7's "Share" matches device 8's, so both calls are
    // refused. The call with a transaction fails with 483.
    EXPECT_EQ(controllers.addController(row, newId, nullptr, 0), -1);
    EXPECT_EQ(controllers.addController(row, newId, &tran, 0), -1);
    EXPECT_EQ(controllers.getErrorCode(), 483);

    // Access bit 0x20 skips the path check; the association is linked to the new controller.
    addAssociation(12);
    row.DeviceAccessType = 0x20;
    // On success the new number is written back, the row is enabled with 1, and association 12 is
    // linked to the controller with entity type 186.
    ASSERT_EQ(controllers.addController(row, newId, &tran, 12), 0);
    EXPECT_EQ(row.DeviceControllerId, newId);
    EXPECT_EQ(row.DeviceControllerEnabled, 1);
    EXPECT_EQ(controllerColumn(newId, "CredentialAssocId"), 12);
    EXPECT_EQ(scalar("SELECT entityType FROM APP_CredentialAssoc WHERE id = 12"), 186);

    MMDeviceController_t again = row;
    again.DeviceControllerId = 0;
    // A second controller for the same host and device fails with 81191.
    EXPECT_EQ(controllers.addController(again, newId, &tran, 0), -1);
    EXPECT_EQ(controllers.getErrorCode(), 81191);

    // An association the store does not know: 81190, the row stays in the caller's transaction.
    MMDeviceController_t third;
    third.ClientId = 6;
    third.DeviceId = 7;
    third.DeviceAccessType = 0x80;
    // Association 5 is unknown, so the call fails with 81190, yet the inserted row stays readable
    // in the caller's transaction and is committed.
    EXPECT_EQ(controllers.addController(third, newId, &tran, 5), -1);
    EXPECT_EQ(controllers.getErrorCode(), 81190);
    MMDeviceController_t stored;
    EXPECT_EQ(controllers.getInfoByHstAndDeviceId(6, 7, stored, &tran), 0);
    ASSERT_EQ(tran.commitTran(), 0);
}

TEST_F(DeviceControllerPath, AssociationZeroCallsNoProcedureAndAFailedCallIsNot319) {
    int calls = 0;
    // The replaced procedure counts its calls and always fails with 1105.
    ReplacedProcedure watch("AppUpdateCredentialAssocForEntity", [&](db::ProcedureCall&) {
        ++calls;
        return db::ProcedureResult{.rc = 1105, .rows = {}, .error = "forced"};
    });
    DBtran tran;
    ASSERT_EQ(tran.startTran(), 0);
    MMDeviceController_t row;
    row.ClientId = 6;
    row.DeviceId = 7;
    int newId = 0;
    // Association 0 links nothing, so the procedure is not called. An explicit update calls it
    // once, and the failure surfaces as 261.
    ASSERT_EQ(controllers.addController(row, newId, &tran, 0), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(controllers.updateCredentialAssociation(newId, 4, &tran), -1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(controllers.getErrorCode(), 261);
    tran.rollbackTran();
}

TEST_F(DeviceControllerPath, SetFolderDropsTheAssociationOnlyForNonUncFoldersOfLocalOrCloudTypes) {
    struct Case {
        int type;
        const char* folder;
        bool dropped;
    };
    // The association is dropped for types 0, 1 and 1001 when the folder does not begin with two
    // backslashes. It is kept for types 2 and 7 and for folders beginning with two backslashes.
    const Case cases[] = {
        {0, "\\\\server\\share", false}, {0, "d:\\it's 100%", true}, {7, "d:\\x", false},
        {1001, "d:\\x", true},           {1, "e:\\x", true},         {2, "\\x", false},
        {0, "\\x\\share", true},  // one backslash is no UNC path
    };
    int assoc = 20;
    for (const Case& c : cases) {
        ++assoc;
        // Each case uses a new controller and a new association number, 21, 22 and so on. The
        // controller is deleted at the end of the case, so cases do not affect each other.
        const int id = addController(9, 7, "old", 0, "", 0, assoc);
        addAssociation(assoc, id, 186);
        ASSERT_EQ(controllers.setFolder(id, c.folder, nullptr, c.type), 0) << c.folder << " " << c.type;
        EXPECT_EQ(text("SELECT Folder FROM MMDeviceController WHERE DeviceControllerId = " + n(id)), c.folder);
        // A dropped association means the column is reset to 0 and the association row is deleted.
        // A kept one means both stay.
        EXPECT_EQ(controllerColumn(id, "CredentialAssocId"), c.dropped ? 0 : assoc) << c.folder << " " << c.type;
        EXPECT_EQ(associations(assoc), c.dropped ? 0 : 1) << c.folder << " " << c.type;
        sql("DELETE FROM MMDeviceController WHERE DeviceControllerId = " + n(id));
    }
}

TEST_F(DeviceControllerPath, AStoreRefusalOrAFailedUpdateKeepsRowAndAssociation) {
    // The association belongs to another entity: the store answers 100, which becomes the status.
    const int id = addController(9, 7, "old", 0, "", 0, 31);
    addAssociation(31, 999, 186);
    EXPECT_EQ(controllers.setFolder(id, "d:\\new", nullptr, 0), -1);
    // The folder update does not happen and the row keeps "old".
    EXPECT_EQ(controllers.getErrorCode(), 100);
    EXPECT_EQ(text("SELECT Folder FROM MMDeviceController WHERE DeviceControllerId = " + n(id)), "old");

    // A failed update in the own transaction puts the deleted association back.
    sql("UPDATE APP_CredentialAssoc SET entityId = " + n(id));
    // Now that the association belongs to the controller, only the failing update stops the
    // change. The error is 289, and association 31 is still present and linked.
    db::injectFailure("MMDeviceController", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(controllers.setUserNameAndPassword(id, "u", "secret-pw", nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 289);
    EXPECT_EQ(associations(31), 1);
    EXPECT_EQ(controllerColumn(id, "CredentialAssocId"), 31);
}

TEST_F(DeviceControllerPath, CredentialTextsRoundTripAndNoPasswordReachesALogLine) {
    const int id = addController(9, 7, "old", 0, "", 0, 0);
    CaptureLog log;
    ASSERT_EQ(controllers.setUserNameAndPassword(id, "o'brien %s%d", "pa'ss%word", nullptr), 0);
    EXPECT_EQ(text("SELECT UserName FROM MMDeviceController WHERE DeviceControllerId = " + n(id)), "o'brien %s%d");
    EXPECT_EQ(text("SELECT UserPassword FROM MMDeviceController WHERE DeviceControllerId = " + n(id)), "pa'ss%word");
    // Empty texts are stored as empty. A null password is refused with 109, and a 2049-character
    // password with 112.
    ASSERT_EQ(controllers.setUserNameAndPassword(id, "", "", nullptr), 0);
    EXPECT_EQ(text("SELECT UserPassword FROM MMDeviceController WHERE DeviceControllerId = " + n(id)), "");
    EXPECT_EQ(controllers.setUserNameAndPassword(id, "u", nullptr, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 109);
    EXPECT_EQ(controllers.setUserNameAndPassword(id, "u", std::string(2049, 'p').c_str(), nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 112);
    // Full-width texts of quotes double to more than any fixed statement buffer: written whole.
    const std::string user(1024, '\'');
    const std::string password(2048, '\'');
    // 1024 quotes for the user name and 2048 for the password are accepted and read back
    // unchanged.
    ASSERT_EQ(controllers.setUserNameAndPassword(id, user.c_str(), password.c_str(), nullptr), 0);
    EXPECT_EQ(text("SELECT UserName FROM MMDeviceController WHERE DeviceControllerId = " + n(id)), user);
    EXPECT_EQ(text("SELECT UserPassword FROM MMDeviceController WHERE DeviceControllerId = " + n(id)), password);
    const std::string folder(1024, '\'');
    ASSERT_EQ(controllers.setFolder(id, folder.c_str(), nullptr, 0), 0);
    EXPECT_EQ(text("SELECT Folder FROM MMDeviceController WHERE DeviceControllerId = " + n(id)), folder);
    ASSERT_EQ(controllers.setUserName(id, "x'y", nullptr), 0);
    EXPECT_EQ(text("SELECT UserName FROM MMDeviceController WHERE DeviceControllerId = " + n(id)), "x'y");

    // After a failed update, no captured line in the whole test may contain either password text.
    db::injectFailure("MMDeviceController", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(controllers.setUserNameAndPassword(id, "u", "hidden-pw", nullptr), -1);
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.text.find("pa'ss"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("hidden-pw"), std::string::npos) << line.text;
    }
}

TEST_F(DeviceControllerPath, GetFolderReadsTheDevicesFullAccessControllerOrTheNumberedOne) {
    // On device 7, host 6 has access 0x6 and host 9 has access 0xE.
    const int partial = addController(6, 7, "partial", 0x6);
    const int full = addController(9, 7, "full", 0xE);
    std::string folder;
    // With a device number given, the device's full-access controller is read ("full") and not the
    // numbered one. With device 0, the numbered controller "partial" is read.
    ASSERT_EQ(controllers.getFolder(7, partial, folder, nullptr), 0);
    EXPECT_EQ(folder, "full");
    ASSERT_EQ(controllers.getFolder(0, partial, folder, nullptr), 0);
    EXPECT_EQ(folder, "partial");
    // Device 8's only controller has access 0, so the call fails with 81192. Device 0 with
    // controller 0 also fails.
    EXPECT_EQ(controllers.getFolder(8, 0, folder, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 81192);
    EXPECT_EQ(controllers.getFolder(0, 0, folder, nullptr), -1);
    (void)full;
}

TEST_F(DeviceControllerPath, RemoveControllerAnswersAsItsProcedure) {
    // Against the real procedure, removing theirs empties the table.
    ASSERT_EQ(controllers.removeController(theirs, nullptr), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDeviceController"), 0);

    {
        ReplacedProcedure answer("MMS2DeleteDeviceControllerByDevCtrlId", [](db::ProcedureCall&) {
            return db::ProcedureResult{
                .rc = 0, .rows = {{std::int64_t{2}, std::int64_t{0}, std::string("x")}}, .error = {}};
        });
        // The procedure's first result column, 2, is reported as the DB error, and the status code
        // stays 0.
        EXPECT_EQ(controllers.removeController(3, nullptr), -1);
        EXPECT_EQ(controllers.getErrorCode(), 0);
        EXPECT_EQ(controllers.getDBError(), 2);
    }
    // A failed procedure call gives status 287 and keeps 1105 as the DB error.
    db::injectFailure("MMS2DeleteDeviceControllerByDevCtrlId", 1105, {.operations = db::Op::Call});
    EXPECT_EQ(controllers.removeController(3, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 287);
    EXPECT_EQ(controllers.getDBError(), 1105);
}

TEST_F(DeviceControllerPath, CanAddControllerTakesTheDatabasesRefusal) {
    EXPECT_EQ(controllers.canAddController(1, 2, 3, nullptr), 0);
    ReplacedProcedure refuse("MMCanAddDeviceController", [](db::ProcedureCall&) {
        return db::ProcedureResult{.rc = 0, .rows = {{std::int64_t{77}, std::int64_t{0}}}, .error = {}};
    });
    // A first result column of 77 makes the call fail. The 77 becomes the status code, and the
    // error flag is set.
    EXPECT_EQ(controllers.canAddController(1, 2, 3, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 77);
    EXPECT_TRUE(controllers.getErrorFlag());
}

}  // namespace
}  // namespace mmdb::test
