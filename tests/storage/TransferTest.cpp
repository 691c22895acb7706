// Data-transfer requests and streams of moves: get-or-create, resets, file rows, progress, and
// the close of a deleted mount path's clean-up task.
#include <gtest/gtest.h>

#include <string>

#include "Db/Tbl/MMDataTransferRequest.h"
#include "Db/Tbl/MMDataTransferStreamToFiles.h"
#include "Db/Tbl/MMDataTransferStreams.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/Events/EventSink.h"
#include "Platform/Xml/AppMessages.h"
#include "tests/storage/StorageFixture.h"
#include "tests/support/CaptureEvents.h"

namespace mmdb::test {
namespace {

class Transfers : public StorageFixture {};

TEST_F(Transfers, TheRequestOfAJobIsCreatedOnce) {
    MMDataTransferRequest_t request;
    // A field set before the call survives creation, so the call fills JobId and TransferId
    // without resetting the record.
    request.ReserveField1 = 77;
    bool created = false;
    ASSERT_EQ(misc.checkAndCreateNewTransferID(40, request, created), 0);
    EXPECT_TRUE(created);
    EXPECT_EQ(request.JobId, 40);
    EXPECT_EQ(request.ReserveField1, 77);
    const int id = request.TransferId;
    ASSERT_GT(id, 0);

    MMDataTransferRequest_t again;
    ASSERT_EQ(misc.checkAndCreateNewTransferID(40, again, created), 0);
    EXPECT_FALSE(created);
    EXPECT_EQ(again.TransferId, id);
    // A second call for job 40 finds the existing request: created is false, the id is the same
    // and there is still one row.
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMDataTransferRequest"), "1");

    MMDataTransferRequest_t found;
    ASSERT_EQ(misc.getTransferRequestInfoByJobId(40, found, nullptr), 0);
    EXPECT_EQ(found.TransferId, id);
    CaptureLog log;
    found.TransferId = -3;
    EXPECT_EQ(misc.getTransferRequestInfoByJobId(41, found, nullptr), -1);
    EXPECT_EQ(found.TransferId, -3);
    // A missing job fails, keeps the caller's TransferId of -3 and writes no log line.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Transfers, AStreamTakenUpAgainIsResetButKeepsItsTarget) {
    // state and flags are written into the stream before it is taken up again; stateAfter and
    // flagsAfter are what the table must then hold. For example, {4, 15, 1, 8} turns status 4 into
    // 1 and keeps only flag 8 of 15, while {2, 16, 2, 16} keeps both.
    struct Case {
        int state, flags, stateAfter, flagsAfter;
    } cases[] = {{4, 15, 1, 8}, {-1, 0, 1, 0}, {0, 7, 0, 0}, {2, 16, 2, 16}, {3, 1, 3, 0}};
    for (const auto& c : cases) {
        // Each case starts from an empty table, so the first call always takes the create branch.
        sql("DELETE FROM MMDataTransferStreams");
        MMDataTransferStreams_t stream;
        bool created = false;
        ASSERT_EQ(misc.checkAndCreateNewTransferStreamID(9, 100, 200, stream, created), 0);
        EXPECT_TRUE(created);
        // A new stream starts with status 1 and flags 0.
        EXPECT_EQ(value("SELECT StreamStatus || ',' || Flags FROM MMDataTransferStreams"), "1,0");
        const int id = stream.TransferStreamId;
        sql("UPDATE MMDataTransferStreams SET StreamStatus = " + std::to_string(c.state) + ", Flags = " +
            std::to_string(c.flags));

        MMDataTransferStreams_t again;
        again.DataCopiedMB = 5;
        // Target 300 differs from the stored 200; the stream keeps 200 and reports it back.
        ASSERT_EQ(misc.checkAndCreateNewTransferStreamID(9, 100, 300, again, created), 0);
        EXPECT_FALSE(created);
        EXPECT_EQ(again.TransferStreamId, id);
        EXPECT_EQ(again.TargetMAClientId, 200);
        // The record returns the flags as they stood before the reset, while the table holds
        // flagsAfter.
        EXPECT_EQ(again.Flags, c.flags);
        // A field the caller set on the output, and the reset does not touch, keeps its value.
        EXPECT_EQ(again.DataCopiedMB, 5);
        EXPECT_EQ(value("SELECT StreamStatus || ',' || Flags || ',' || TargetMAClientId FROM MMDataTransferStreams"),
                  std::to_string(c.stateAfter) + "," + std::to_string(c.flagsAfter) + ",200")
            << "state " << c.state << " flags " << c.flags;
    }
    // Another source host is another stream.
    MMDataTransferStreams_t other;
    bool created = false;
    // Same transfer 9 but source 101, so a new stream is created.
    ASSERT_EQ(misc.checkAndCreateNewTransferStreamID(9, 101, 200, other, created), 0);
    EXPECT_TRUE(created);
}

TEST_F(Transfers, CreatedRowsOutliveTheCallersRollback) {
    DBtran outer(false);
    int rc = 0;
    // The caller's own transaction wraps its clearAFsToRecopyInfoForCopy work.
    ASSERT_EQ(misc.startTransaction(&outer, rc), 0);
    ASSERT_EQ(misc.clearAFsToRecopyInfoForCopy(1, 1, &outer), 0);  // the caller's own work
    MMDataTransferRequest_t request;
    MMDataTransferStreams_t stream;
    bool created = false;
    // The creators take no transaction argument; after the rollback below, the test requires their
    // request, stream and file rows to still be readable.
    ASSERT_EQ(misc.checkAndCreateNewTransferID(50, request, created), 0);
    ASSERT_EQ(misc.checkAndCreateNewTransferStreamID(request.TransferId, 1, 2, stream, created), 0);
    ASSERT_EQ(misc.insertIntoTransferStreamToFiles(stream.TransferStreamId, "/src", "/dst", 1), 0);
    misc.rollbackTransaction(&outer);

    MMDataTransferRequest_t found;
    ASSERT_EQ(misc.getTransferRequestInfoByJobId(50, found, nullptr), 0);
    EXPECT_EQ(found.TransferId, request.TransferId);
    MMDataTransferStreams_t foundStream;
    ASSERT_EQ(misc.getTransferStreamInfoByTransferId(request.TransferId, foundStream, nullptr), 0);
    EXPECT_EQ(foundStream.TransferStreamId, stream.TransferStreamId);
    MMDataTransferStreamToFiles_t files;
    ASSERT_EQ(misc.getFilesInfoForStreamId(stream.TransferStreamId, files), 0);
    EXPECT_STREQ(files.DDBSourcePath, "/src");
}

TEST_F(Transfers, AFailedCommitCreatesNothing) {
    MMDataTransferRequest_t request;
    MMDataTransferStreams_t stream;
    bool created = true;
    // A fresh commit failure is injected before each of the three creators.
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    EXPECT_EQ(misc.checkAndCreateNewTransferID(60, request, created), -1);
    // After the failed commit, created still reads true.
    EXPECT_TRUE(created);
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    EXPECT_EQ(misc.checkAndCreateNewTransferStreamID(3, 1, 2, stream, created), -1);
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    EXPECT_EQ(misc.insertIntoTransferStreamToFiles(4, "/a", "/b", 2), -1);
    created = false;
    db::injectFailure("MMDataTransferRequest", 1105, {.operations = db::Op::Insert});
    EXPECT_EQ(misc.checkAndCreateNewTransferID(60, request, created), -1);
    // An insert failure leaves created false, unlike the commit failure above.
    EXPECT_FALSE(created);
    // Not one of the three tables holds a row, so none of the failed calls left data behind.
    EXPECT_EQ(value("SELECT (SELECT COUNT(*) FROM MMDataTransferRequest) + (SELECT COUNT(*) FROM "
                    "MMDataTransferStreams) + (SELECT COUNT(*) FROM MMDataTransferStreamToFiles)"),
              "0");
}

TEST_F(Transfers, AStreamHasOneFileRowWithWholePaths) {
    ASSERT_EQ(misc.insertIntoTransferStreamToFiles(7, "/src/a", "/dst/a", 1), 0);
    ASSERT_EQ(misc.insertIntoTransferStreamToFiles(7, "/src/b", "/dst/b", 2), 0);
    MMDataTransferStreamToFiles_t files;
    ASSERT_EQ(misc.getStreamToFilesInfoByStreamId(7, files, nullptr), 0);
    EXPECT_STREQ(files.DDBSourcePath, "/src/a");
    EXPECT_STREQ(files.DDBTargetPath, "/dst/a");
    // Two inserts for stream 7 both return 0, and the look-up gives the first row's paths and type
    // 1.
    EXPECT_EQ(files.FileType, 1);

    const std::string longest(1024, 'p');
    const std::string tooLong(1025, 'p');
    // 1024 characters are accepted and stored whole, as the length check below shows.
    ASSERT_EQ(misc.insertIntoTransferStreamToFiles(8, longest.c_str(), longest, 2), 0);
    EXPECT_EQ(value("SELECT length(DDBSourcePath) FROM MMDataTransferStreamToFiles WHERE TransferStreamId = 8"),
              "1024");
    // 1025 characters in either path, or a null source, fail, and no row of stream 9 is written.
    EXPECT_EQ(misc.insertIntoTransferStreamToFiles(9, tooLong.c_str(), "/dst", 2), -1);
    EXPECT_EQ(misc.insertIntoTransferStreamToFiles(9, "/src", tooLong, 2), -1);
    EXPECT_EQ(misc.insertIntoTransferStreamToFiles(9, nullptr, "/dst", 2), -1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMDataTransferStreamToFiles WHERE TransferStreamId = 9"), "0");

    // No row: the record is emptied by one look-up and left by the other.
    files.FileType = 5;
    EXPECT_EQ(misc.getFilesInfoForStreamId(9, files), -1);
    EXPECT_EQ(files.FileType, 5);
    EXPECT_EQ(misc.getStreamToFilesInfoByStreamId(9, files, nullptr), -1);
    // The stream-to-files look-up zeroes the record's type and paths when no row exists.
    EXPECT_EQ(files.FileType, 0);
    EXPECT_STREQ(files.DDBSourcePath, "");
}

TEST_F(Transfers, ProgressStateFlagsAndTimeOfAStream) {
    MMDataTransferStreams_t stream;
    bool created = false;
    ASSERT_EQ(misc.checkAndCreateNewTransferStreamID(9, 100, 200, stream, created), 0);
    const int id = stream.TransferStreamId;
    // 2^33 = 8589934592, above the 32-bit range, so the stored value shows the column keeps 64
    // bits.
    stream.DataCopiedMB = 1LL << 33;
    stream.DataToCopyMB = 10;
    stream.CurrentTransferSpeed = 3;
    stream.PercentVerified = 4;
    stream.TotalNumberOfFiles = 5;
    stream.NumberOfFilesProcessed = 6;
    // The 9 written by the stats update is later replaced by the 6 of
    // updateStreamStatusByStreamId.
    stream.StreamStatus = 9;
    ASSERT_EQ(misc.updateDDBMoveStats(stream), 0);
    ASSERT_EQ(misc.updateFlagsInTransferStreamTable(id, 0x10), 0);
    // Flags 0x10 and then 0x3 give 19 (0x13), so the flag update ORs into the existing flags.
    ASSERT_EQ(misc.updateFlagsInTransferStreamTable(id, 0x3), 0);
    ASSERT_EQ(misc.updateStreamStatusByStreamId(id, 6), 0);
    EXPECT_EQ(value("SELECT DataCopiedMB || ',' || DataToCopyMB || ',' || CurrentTransferSpeed || ',' || "
                    "PercentVerified || ',' || TotalNumberOfFiles || ',' || NumberOfFilesProcessed || ',' || "
                    "StreamStatus || ',' || Flags || ',' || CASE WHEN LastUpdateTime > 0 THEN 1 ELSE 0 END FROM "
                    "MMDataTransferStreams"),
              "8589934592,10,3,4,5,6,6,19,1");
    sql("UPDATE MMDataTransferStreams SET LastUpdateTime = 0");
    // With LastUpdateTime zeroed first, a positive value afterwards proves this call wrote it.
    ASSERT_EQ(misc.updateStreamLastUpdateTime(id), 0);
    EXPECT_EQ(value("SELECT CASE WHEN LastUpdateTime > 0 THEN 1 ELSE 0 END FROM MMDataTransferStreams"), "1");

    CaptureLog log;
    EXPECT_EQ(misc.updateStreamStatusByStreamId(id + 1, 6), -1);
    EXPECT_EQ(misc.updateFlagsInTransferStreamTable(id + 1, 1), -1);
    EXPECT_EQ(misc.updateStreamLastUpdateTime(id + 1), -1);
    stream.TransferStreamId = id + 1;
    EXPECT_EQ(misc.updateDDBMoveStats(stream), -1);
    // Three of the four failures log a line containing this fragment with the missing id.
    EXPECT_EQ(lines(log, "for  transferStreamId[" + std::to_string(id + 1) + "]"), 3u);
    // The stats update's failure is logged under the function name
    // MMMiscDB::updateMoveFilesReqStats.
    EXPECT_EQ(log.lines().back().function, "MMMiscDB::updateMoveFilesReqStats");
}

class DeletedMountPathCleanup : public StorageFixture {
protected:
    // Serialized DeletedMPDetails XML carrying the given path, used as the task's metadata.
    static std::string details(const std::string& path) {
        EVGui::DeletedMPDetails message;
        message.setstring(3, 3, 0x0D011346, 0x00AE7FBE, path);
        std::string xml;
        EXPECT_EQ(message.serialize(xml, false), 0);
        return xml;
    }
    // Puts one MMTask row with TaskId 5 and the given retry count, with the metadata as a literal
    // or NULL.
    static void task(int retryCount, const std::string& metadata, bool withMetadata = true) {
        sql("DELETE FROM MMTask");
        std::string text = metadata;
        std::string::size_type at = 0;
        while ((at = text.find('\'', at)) != std::string::npos) text.insert(at, "'"), at += 2;
        sql("INSERT INTO MMTask (TaskId, TaskType, Status, RetryCount, MetaData) VALUES (5, 1, 0, " +
            std::to_string(retryCount) + ", " + (withMetadata ? "'" + text + "'" : std::string("NULL")) + ")");
    }
};

TEST_F(DeletedMountPathCleanup, TheStatusAndRetriesDecideTheTaskAndTheEvent) {
    // status is passed to the call, retries is stored in the task, taskStatus is the task's Status
    // afterwards and event is the one posted message id.
    struct Case {
        int status, retries;
        const char* taskStatus;  // after the call
        int event;
    } cases[] = {{2, 0, "1", 0x3E000BCF}, {2, 3, "1", 0x3E000BCF}, {3, 0, "0", 0x3E000BCF},
                 {3, 2, "0", 0x3E000BCF}, {3, 3, "7", 0x3E000BCF}, {4, 0, "0", 0x3E000BCE},
                 {4, 3, "7", 0x3E000BCE}};
    for (const auto& c : cases) {
        task(c.retries, details("/mnt/gone"));
        // Status is set to 7 first, so a 7 afterwards means the call left it. Status 2 gives 1 at
        // any retry count; statuses 3 and 4 give 0 below 3 retries and leave 7 at 3.
        sql("UPDATE MMTask SET Status = 7");
        CaptureEvents events;
        ASSERT_EQ(misc.updateStatusForDeletedMPCleanup(5, 99, c.status), 0) << c.status << "/" << c.retries;
        EXPECT_EQ(value("SELECT Status FROM MMTask"), c.taskStatus) << c.status << "/" << c.retries;
        const auto posted = events.events();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].messageId, c.event);
        EXPECT_EQ(posted[0].severity,
                  c.status == 4 ? events::EventSeverity::Critical : events::EventSeverity::Info);
        ASSERT_EQ(posted[0].arguments.size(), 1u);
        // The single event argument carries the path from the task's metadata.
        EXPECT_NE(posted[0].arguments[0].bytes.find("/mnt/gone"), std::string::npos);
    }
}

TEST_F(DeletedMountPathCleanup, MissingTasksAndDetails) {
    CaptureEvents events;
    CaptureLog log;
    EXPECT_EQ(misc.updateStatusForDeletedMPCleanup(5, 0, 2), -1);  // no task

    task(0, "", false);
    ASSERT_EQ(misc.updateStatusForDeletedMPCleanup(5, 0, 2), 0);
    // A NULL metadata still lets status 2 set the task's Status to 1.
    EXPECT_EQ(value("SELECT Status FROM MMTask"), "1");

    const std::string secret = "<not xml user='admin' password='hunter2'";
    task(0, secret);
    // Unparsable metadata still succeeds, but no event is posted, the metadata text never reaches
    // the log, and one line reports the parse failure.
    ASSERT_EQ(misc.updateStatusForDeletedMPCleanup(5, 0, 4), 0);
    EXPECT_TRUE(events.events().empty());
    EXPECT_EQ(lines(log, "hunter2"), 0u);
    EXPECT_EQ(lines(log, "Failed to unserialize MountPath details xml"), 1u);

    db::injectFailure("MMTask", 1105, {.operations = db::Op::Update});
    // A failed MMTask update returns -1 and logs the TaskId.
    EXPECT_EQ(misc.updateStatusForDeletedMPCleanup(5, 0, 2), -1);
    EXPECT_EQ(lines(log, "Failed to update MMTask table for TaskId[5]"), 1u);
}

}  // namespace
}  // namespace mmdb::test
