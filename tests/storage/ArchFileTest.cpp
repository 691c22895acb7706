// Archive files and their copies, the recopy marks of a copy, and the links of virtual-machine
// archive files.
#include <gtest/gtest.h>

#include <string>

#include "Db/Tbl/ArchFile.h"
#include "Db/Tbl/ArchFileCopy.h"
#include "Db/Tbl/ArchFileMarkedForRecopy.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/storage/StorageFixture.h"
#include "tests/support/TextWidthCases.h"

namespace mmdb::test {
namespace {

// Tests the archive-file helpers reached through the storage fixture's misc object: each test
// seeds rows with plain SQL, calls a helper and checks its answer, status, error text and the
// table contents read back with value or joined. Several cases pass texts with quotes and
// printf-style sequences to show they reach the table as data. injectFailure with code 1105 forces
// the fetch, update and delete error paths, and the virtual-machine link tests share three links
// added in VmaLinks::SetUp.
class ArchFiles : public StorageFixture {};

TEST_F(ArchFiles, AnArchiveFileIsReadWithItsFirstCopy) {
    sql("INSERT INTO archFile (id, tarrovinId, archGroupId, jobId, fileType, name) VALUES (1, 2, 5, 77, 3, 'f1'), "
        "(2, 2, 5, 78, 3, 'f2')");
    sql("INSERT INTO archFileCopy (archFileId, tarrovinId, archCopyId, streamNum) VALUES (1, 3, 1, 31), "
        "(1, 2, 9, 29), (1, 2, 4, 24)");
    ArchFile_t file;
    ArchFileCopy_t copy;
    ASSERT_EQ(misc.getArchFileInfoByArchFileId(1, file, copy, nullptr), 0);
    EXPECT_EQ(file.jobId, 77);
    EXPECT_STREQ(file.name, "f1");
    // Copy 1 carries TarrovinId 3 and copy 9 comes after copy 4, so the copy read is 4 with stream
    // 24.
    EXPECT_EQ(copy.archCopyId, 4);
    EXPECT_EQ(copy.streamNum, 24);

    ArchFile_t second;
    // File 2 has no copy: the file part is still filled (job 78), the copy keeps its earlier
    // values and the error text names the missing copy.
    EXPECT_EQ(misc.getArchFileInfoByArchFileId(2, second, copy, nullptr), -1);
    EXPECT_EQ(second.jobId, 78);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_STREQ(misc.getLastErrorText(), "No ArchFileCopy record found for ArchFileId [2]");
    EXPECT_EQ(copy.archCopyId, 4);

    // File 3 does not exist, so the error text names the archive file and the copy again stays as
    // it was.
    EXPECT_EQ(misc.getArchFileInfoByArchFileId(3, second, copy, nullptr), -1);
    EXPECT_STREQ(misc.getLastErrorText(), "No ArchFile record found for ArchFileId [3]");
    EXPECT_EQ(copy.streamNum, 24);
}

TEST_F(ArchFiles, UpdateTextsReachTheTableAsTheyAre) {
    sql("INSERT INTO archFile (id, tarrovinId, objName1) VALUES (1, 2, 'one'), (2, 2, 'two')");
    char where[] = "id = 1";
    // The doubled quote is stored as one quote and the percent sequences stay literal text.
    char query[] = "objName1 = 'a%s%d''b'";
    // Seeded with -7 so the test can see that the helper writes rc.
    int rc = -7;
    ASSERT_EQ(misc.updateArchFileQuery(where, query, rc, nullptr), 0);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(value("SELECT objName1 FROM archFile ORDER BY id"), "a%s%d'b");
    EXPECT_EQ(value("SELECT objName1 FROM archFile WHERE id = 2"), "two");

    char none[] = "id = 9";
    ASSERT_EQ(misc.updateArchFileQuery(none, query, rc, nullptr), 0);
    // Matching no row still answers 0 but sets rc to 100.
    EXPECT_EQ(rc, 100);

    // An unknown column fails the update with the update status and a non-zero rc.
    char bad[] = "noSuchColumn = 1";
    EXPECT_EQ(misc.updateArchFileQuery(where, bad, rc, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_NE(rc, 0);
}

TEST_F(ArchFiles, TheClipTextIsDataAndNeedsItsColumns) {
    sql("INSERT INTO archFile (id, tarrovinId) VALUES (1, 2), (2, 2)");
    // The bound columns of archFile have neither fileId nor ArchFileCClip.
    EXPECT_EQ(misc.updateArchFileCClip(1, "clip", nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_UPDATE_FAILED);

    sql("ALTER TABLE archFile ADD COLUMN fileId INTEGER");
    sql("ALTER TABLE archFile ADD COLUMN ArchFileCClip TEXT");
    sql("UPDATE archFile SET fileId = id, ArchFileCClip = 'kept'");
    // The clip tries to close the quote and rewrite every row; storing it whole while row 2 keeps
    // its value shows it is bound as data.
    const std::string hostile = "x' , ArchFileCClip = 'y' WHERE 1=1 --%s%d";
    ASSERT_EQ(misc.updateArchFileCClip(1, hostile.c_str(), nullptr), 0);
    EXPECT_EQ(value("SELECT ArchFileCClip FROM archFile WHERE id = 1"), hostile);
    EXPECT_EQ(value("SELECT ArchFileCClip FROM archFile WHERE id = 2"), "kept");
    // A file id with no row still answers 0.
    EXPECT_EQ(misc.updateArchFileCClip(9, "none", nullptr), 0);
}

TEST_F(ArchFiles, RecopyMarksAreListedByTheirJobsStatisticsOnTheCopy) {
    // Archive files 1-4 of jobs 11-14 (data type 3); marks on copy 7, and one on copy 8.
    sql("INSERT INTO archFile (id, tarrovinId, jobId, fileType) VALUES (1, 2, 11, 3), (2, 2, 12, 3), (3, 2, 13, 3), "
        "(4, 2, 14, 3), (5, 2, 15, 3)");
    sql("INSERT INTO JMJobDataStats (jobId, tarrovinId, dataType, archGrpCopyId, status) VALUES "
        "(11, 2, 3, 7, 1), (12, 2, 3, 7, 100), (13, 2, 3, 7, 1000), (14, 2, 4, 7, 1), (15, 2, 3, 8, 1)");
    sql("INSERT INTO archFileMarkedForRecopy (archFileId, tarrovinId, archCopyId, markTime, reserveStr) VALUES "
        "(1, 2, 7, 100, 'r1'), (2, 2, 7, 100, NULL), (3, 2, 7, 200, NULL), (4, 2, 7, 200, NULL), "
        "(5, 2, 7, 300, NULL), (1, 2, 8, 100, NULL)");

    ArchFileMarkedForRecopy_t* list = nullptr;
    int count = -1;
    ASSERT_EQ(misc.getAFsToRecopyForCopy(7, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].archFileId, 1);
    ASSERT_NE(list[0].reserveStr, nullptr);
    EXPECT_STREQ(list[0].reserveStr, "r1");
    misc.DeleteList(list, __FILE__, __LINE__);
    EXPECT_EQ(list, nullptr);
    // The list pointer is now null, so this second DeleteList must do nothing.
    misc.DeleteList(list, __FILE__, __LINE__);

    // Copy 9 has no marks: the list comes back null with count 0.
    ASSERT_EQ(misc.getAFsToRecopyForCopy(9, list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);

    // A failed fetch answers -1 with the fetch status and still leaves a null list and count 0.
    db::injectFailure("archFileMarkedForRecopy", 1105, {.operations = db::Op::Fetch});
    EXPECT_EQ(misc.getAFsToRecopyForCopy(7, list, count, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(ArchFiles, ClearingRemovesTheCopysMarksUpToTheTime) {
    sql("INSERT INTO archFileMarkedForRecopy (archFileId, tarrovinId, archCopyId, markTime) VALUES "
        "(1, 2, 7, 100), (2, 2, 7, 200), (3, 2, 7, 300), (1, 2, 8, 100)");
    // Time 50 is earlier than every mark of copy 7, so nothing goes; at 200 the marks at 100 and
    // 200 go, while the mark at 300 and copy 8's mark stay.
    ASSERT_EQ(misc.clearAFsToRecopyInfoForCopy(7, 50, nullptr), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM archFileMarkedForRecopy"), "4");
    ASSERT_EQ(misc.clearAFsToRecopyInfoForCopy(7, 200, nullptr), 0);
    EXPECT_EQ(joined("SELECT archFileId || ':' || archCopyId FROM archFileMarkedForRecopy ORDER BY archCopyId"),
              "3:7,1:8");
    // Injected without naming an operation, the clear fails with the delete status.
    db::injectFailure("archFileMarkedForRecopy", 1105);
    EXPECT_EQ(misc.clearAFsToRecopyInfoForCopy(7, 900, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_DELETE_FAILED);
}

// Child 10 has links on copies 5 and 3, added in that order, and child 11 one link on copy 5.
class VmaLinks : public StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        sql("INSERT INTO archVMAAppAFLink (ParentIndexAFId, childAFId, tarrovinId, flags, VMGUID, mountVMGUID, copyId) "
            "VALUES (1, 10, 2, 0, 'vm', 'mount-a', 5), (1, 10, 2, 0, 'vm', 'mount-b', 3), "
            "(1, 11, 2, 0, 'vm', 'other', 5)");
    }
};

TEST_F(VmaLinks, TheLookUpTakesTheGivenCopyOrTheFirstLink) {
    int copyId = 5;
    std::string guid;
    // Given copy 5, its own link's mount GUID comes back and copyId is left at 5.
    ASSERT_EQ(misc.getArchVMAAppAFLinkMountVMGUID(10, copyId, guid, nullptr), 0);
    EXPECT_EQ(guid, "mount-a");
    EXPECT_EQ(copyId, 5);
    // Copy 0 picks copy 3's link although copy 5's was added first, and writes 3 back into copyId.
    copyId = 0;
    ASSERT_EQ(misc.getArchVMAAppAFLinkMountVMGUID(10, copyId, guid, nullptr), 0);
    EXPECT_EQ(guid, "mount-b");
    EXPECT_EQ(copyId, 3);

    // Status seeded with 42: a copy with no link answers -1 and sets the error text but leaves the
    // status as it was.
    misc.setErrorCode(42);
    copyId = 9;
    EXPECT_EQ(misc.getArchVMAAppAFLinkMountVMGUID(10, copyId, guid, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), 42);
    EXPECT_STREQ(misc.getLastErrorText(), "Cannot get info from archVMAAFLink table for Child AFId = 10");
}

TEST_F(VmaLinks, SettersWriteTheLinkTheLookUpFound) {
    // Copy 0: the look-up picks the first link (copy 3) and the setter writes that one.
    int copyId = 0;
    const std::string hostile = "g'%s%d";
    ASSERT_EQ(misc.updateArchVMAAppAFLinkMountVMGUID(10, copyId, hostile, nullptr), 0);
    EXPECT_EQ(copyId, 3);
    EXPECT_EQ(joined("SELECT mountVMGUID FROM archVMAAppAFLink ORDER BY childAFId, copyId", "|"),
              hostile + "|mount-a|other");

    copyId = 5;
    // An empty text stores NULL, not an empty string.
    ASSERT_EQ(misc.updateArchVMAAppAFLinkMountVMGUID(10, copyId, "", nullptr), 0);
    EXPECT_EQ(value("SELECT CASE WHEN mountVMGUID IS NULL THEN 1 ELSE 0 END FROM archVMAAppAFLink WHERE childAFId = 10 AND "
                    "copyId = 5"), "1");

    // copyId is still 5, the only link of child 11, so only that row's flags change.
    ASSERT_EQ(misc.updateArchVMAAppAFLinkFlag(11, copyId, 6, nullptr), 0);
    EXPECT_EQ(joined("SELECT flags FROM archVMAAppAFLink ORDER BY childAFId, copyId"),
              "0,0,6");

    // A link that is not there: nothing is written and the status stays.
    misc.setErrorCode(42);
    copyId = 0;
    EXPECT_EQ(misc.updateArchVMAAppAFLinkFlag(12, copyId, 9, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), 42);
    EXPECT_EQ(value("SELECT COUNT(*) FROM archVMAAppAFLink WHERE flags = 9"), "0");

    // A forced update failure answers -1 with the update status.
    db::injectFailure("archVMAAppAFLink", 1105, {.operations = db::Op::Update});
    copyId = 5;
    EXPECT_EQ(misc.updateArchVMAAppAFLinkFlag(10, copyId, 7, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_UPDATE_FAILED);
}

TEST_F(VmaLinks, AMountGuidWiderThanItsColumnIsRefusedWithStatus289Alone) {
    int copyId = 5;
    // checkTextWidths gets the setter, the column width 1024, a query reading the stored GUID
    // back, and the status expected on refusal.
    checkTextWidths({
        {"mount GUID", misc,
         [&](const std::string& text) { return misc.updateArchVMAAppAFLinkMountVMGUID(10, copyId, text, nullptr); },
         1024, "SELECT mountVMGUID FROM archVMAAppAFLink WHERE childAFId = 10 AND copyId = 5",
         MM_STATUS_UPDATE_FAILED, false},
    });
}

}  // namespace
}  // namespace mmdb::test
