// MMMiscDB: the data-transfer requests and streams of deduplication-database and mount-path moves,
// the files a stream moves, its progress, and the close of a deleted mount path's clean-up task.
//
// None of these joins a caller's transaction: reads and updates run on their own, and the three
// operations that create rows commit them in a transaction of their own, so what they create
// survives whatever becomes of a transaction the caller holds. None records a status: a failure
// is the answer -1 and a line on the logger.
#include <cstring>
#include <ctime>
#include <string>

#include "Db/Tbl/MMDataTransferRequest.h"
#include "Db/Tbl/MMDataTransferStreamToFiles.h"
#include "Db/Tbl/MMDataTransferStreams.h"
#include "Db/Tbl/MMTask.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMTaskDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Events/EvEvent.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Xml/AppMessages.h"

namespace {

// The status given to a new stream, and to a failed or aborted stream when it is taken up again.
constexpr int kStreamCreated = 1;
constexpr int kStreamFailedState = 4;
constexpr int kStreamAbortedState = -1;
// Mask of the three lowest flag bits (1, 2 and 4), cleared when an existing stream is taken up
// again.
constexpr int kStreamResetFlags = 7;
// File type compared only to choose the wording of the debug line in
// insertIntoTransferStreamToFiles.
constexpr int kSidbFiles = 1;
// The path columns of a file row hold at most this many characters.
constexpr std::size_t kTransferPathMax = 1024;
constexpr int kCleanupCompleted = 2;
constexpr int kCleanupFailed = 4;
// A failed clean-up task is resumed only while RetryCount is at most this: counts 0, 1 and 2
// resume, 3 does not.
constexpr int kCleanupMaxRetries = 2;
constexpr int kCleanupFailedEvent = 0x3E000BCE;
constexpr int kCleanupDoneEvent = 0x3E000BCF;

// Seconds of the system clock cut to int, the type the LastUpdateTime values are written with.
int transferNow() { return static_cast<int>(std::time(nullptr)); }

// Only these three fields are copied; every other field of the caller's request keeps its earlier
// value.
void copyRequestKey(const MMDataTransferRequest_t& from, MMDataTransferRequest_t& to) {
    to.TransferId = from.TransferId;
    to.JobId = from.JobId;
    to.Flags = from.Flags;
}

// As with requests, only the key fields and Flags are copied; status and progress fields are not.
void copyStreamKey(const MMDataTransferStreams_t& from, MMDataTransferStreams_t& to) {
    to.TransferStreamId = from.TransferStreamId;
    to.TransferId = from.TransferId;
    to.SourceMAClientId = from.SourceMAClientId;
    to.TargetMAClientId = from.TargetMAClientId;
    to.Flags = from.Flags;
}

// Inserts the bound row in the own transaction and commits it; a failed insert or commit rolls
// back. Answers the insert's or the commit's code.
int insertOwn(DBtran& own, DBtable& binding) {
    own.startTran();
    int rc = binding.rowInsert(true);
    // The commit runs only after a successful insert; a failure of either rolls back, so no
    // half-made row is left in the own transaction.
    if (rc == 0) rc = own.commitTran(false);
    if (rc != 0) own.rollbackTran();
    return rc;
}

// Reads the one row of the binding's WHERE into row. A failure other than "no row" is logged by
// logFailure; both answer -1.
template <class Binding, class Row, class LogFailure>
MmStatus readTransferRow(Binding& binding, Row& row, LogFailure logFailure) {
    const int rc = getOneRow(binding, false, -1, 0);
    if (rc == 0) {
        row = *binding.getDataPtr();
        return 0;
    }
    if (rc != mmdb::db::kNoData) logFailure();
    return -1;
}

}  // namespace

// ---- Look-ups ---------------------------------------------------------------------------------

MmStatus MMMiscDB::getTransferRequestInfoByJobId(int jobId, MMDataTransferRequest_t& request, DBtran*) {
    // The DBtran parameter is ignored: the read runs with no transaction.
    MMDataTransferRequest requests(nullptr);
    requests.setWhere("jobId = %d", jobId);
    const int rc = getOneRow(requests, false, -1, 0);
    if (rc == 0) {
        copyRequestKey(*requests.getDataPtr(), request);
        return 0;
    }
    // "No row" answers -1 silently; only other read failures write a debug line.
    if (rc != mmdb::db::kNoData)
        getLogger()->Debug("MMMiscDB::getTransferRequestInfoByJobId",
                           " Unable to access info from MMDataTransferRequest table for jobId [%d]", jobId);
    return -1;
}

MmStatus MMMiscDB::getTransferStreamInfoByTransferId(int transferId, MMDataTransferStreams_t& stream, DBtran*) {
    MMDataTransferStreams streams(nullptr);
    // The stream is reset before the read, so a failure leaves a default row;
    // getFilesInfoForStreamId below does not reset its row.
    stream = MMDataTransferStreams_t{};
    streams.setWhere("TransferId = %d", transferId);
    return readTransferRow(streams, stream, [&] {
        getLogger()->Debug("MMMiscDB::getTransferStreamInfoByTransferId",
                           "Unable to obtain streamInfo for transferId [%d].", transferId);
    });
}

MmStatus MMMiscDB::getStreamToFilesInfoByStreamId(int streamId, MMDataTransferStreamToFiles_t& files, DBtran*) {
    MMDataTransferStreamToFiles binding(nullptr);
    files = MMDataTransferStreamToFiles_t{};
    binding.setWhere("TransferStreamId = %d", streamId);
    return readTransferRow(binding, files, [&] {
        getLogger()->Debug("MMMiscDB::getStreamToFilesInfoByStreamId",
                           "Unable to obtain fileInfo from MMDataTransferStreamToFiles table for streamId [%d].",
                           streamId);
    });
}

MmStatus MMMiscDB::getFilesInfoForStreamId(int streamId, MMDataTransferStreamToFiles_t& files) {
    MMDataTransferStreamToFiles binding(nullptr);
    binding.setWhere("TransferStreamId = %d", streamId);
    return readTransferRow(binding, files, [&] {
        // Unlike the look-up above, a failure here leaves files as the caller had it and is logged
        // at error level.
        getLogger()->Error("MMMiscDB::getFilesInfoForStreamId",
                           "Cannot get info from MMDataTransferStreamToFiles table for stream Id = %d", streamId);
    });
}

// ---- Get-or-create ------------------------------------------------------------------------------
// The look-up and the insert are separate statements: callers must not run two of these for the
// same key at once (nothing here makes the key unique).

MmStatus MMMiscDB::checkAndCreateNewTransferID(int jobId, MMDataTransferRequest_t& request, bool& created) {
    static constexpr const char* kLabel = "MMMiscDB::checkAndCreateNewTransferID ";
    DBtran own(false);
    MMDataTransferRequest requests(&own);
    MMDataTransferRequest_t row;
    requests.setWhere("jobId = %d", jobId);
    // The look-up runs through the binding of the own transaction before the transaction is
    // started by insertOwn.
    int rc = getOneRow(requests, false, -1, 0);
    if (rc == 0) {
        copyRequestKey(*requests.getDataPtr(), request);
        created = false;
        return 0;
    }
    if (rc != mmdb::db::kNoData) {
        getLogger()->Error(kLabel, "Unable to accesss MMDataTransferTable with jobId [%d].", jobId);
        return -1;
    }
    row.JobId = jobId;
    requests.setValues(&row);
    if (insertOwn(own, requests) != 0) {
        getLogger()->Error(kLabel, "Insert into MMDataTransferRequest table for jobId [%d] failed.", jobId);
        return -1;
    }
    // The row is read back by jobId, so request gets the TransferId and Flags as stored, fields
    // the inserted row did not set.
    requests.setWhere("jobId = %d", jobId);
    if (getOneRow(requests, false, -1, 0) != 0) {
        getLogger()->Error(kLabel, "Unable to query MMDataTransferRequest for jobId [%d]", jobId);
        return -1;
    }
    copyRequestKey(*requests.getDataPtr(), request);
    created = true;
    return 0;
}

MmStatus MMMiscDB::checkAndCreateNewTransferStreamID(int transferId, int sourceClientId, int targetClientId,
                                                     MMDataTransferStreams_t& stream, bool& created) {
    static constexpr const char* kLabel = "MMMiscDB::checkAndCreateNewTransferStreamID ";
    DBtran own(false);
    MMDataTransferStreams streams(&own);
    MMDataTransferStreams_t row;
    // A stream is found by transfer and source client only; an existing stream keeps its target
    // client even when targetClientId differs.
    streams.setWhere("TransferId = %d AND SourceMAClientId = %d", transferId, sourceClientId);
    int rc = getOneRow(streams, false, -1, 0);
    if (rc == 0) {
        // Taken up again: a failed or aborted stream starts over, and the low flag bits go.
        const MMDataTransferStreams_t& found = *streams.getDataPtr();
        copyStreamKey(found, stream);
        created = false;
        const int state = found.StreamStatus;
        const int flags = found.Flags;
        const int streamId = found.TransferStreamId;
        // Both updates reuse the WHERE of the look-up; their failures are only logged, the answer
        // stays 0, and stream keeps the status and flags read before them.
        if (state == kStreamFailedState || state == kStreamAbortedState) {
            if (streams.rowUpdate("StreamStatus = %d", kStreamCreated) != 0)
                getLogger()->Error(kLabel, "Failed to update MMDataTransferStreams for transferStreamId [%d].",
                                   streamId);
        }
        if ((flags & kStreamResetFlags) != 0) {
            // The low three bits are cleared in the database; Flags copied into stream above still
            // show them set.
            if (streams.rowUpdate("Flags &= ~%d", kStreamResetFlags) != 0)
                getLogger()->Error(kLabel, "Failed to update MMDataTransferStreams for transferStreamId [%d].",
                                   streamId);
        }
        return 0;
    }
    if (rc != mmdb::db::kNoData) {
        getLogger()->Error(kLabel, "Unable to accesss MMDataTransferStreamTable with transferId [%d].", transferId);
        return -1;
    }
    row.TransferId = transferId;
    row.SourceMAClientId = sourceClientId;
    row.TargetMAClientId = targetClientId;
    row.StreamStatus = kStreamCreated;
    streams.setValues(&row);
    if (insertOwn(own, streams) != 0) {
        getLogger()->Error(kLabel, "Insert into MMDataTransferStreams table for transferId [%d] failed.", transferId);
        return -1;
    }
    // The read back gives stream the TransferStreamId that the inserted row did not carry.
    streams.setWhere("TransferId = %d AND SourceMAClientId = %d", transferId, sourceClientId);
    if (getOneRow(streams, false, -1, 0) != 0) {
        getLogger()->Error(kLabel, "Unable to query MMDataTransferStreams for transferId [%d]", transferId);
        return -1;
    }
    copyStreamKey(*streams.getDataPtr(), stream);
    created = true;
    return 0;
}

// A path that does not fit its column is refused: a move that later reads a cut path would copy
// from or to the wrong place.
MmStatus MMMiscDB::insertIntoTransferStreamToFiles(int streamId, const char* sourcePath, std::string targetPath,
                                                   int fileType) {
    static constexpr const char* kLabel = "MMMiscDB::insertIntoTransferStreamToFiles";
    MMDebug& log = *getLogger();
    log.Debug(kLabel, "Move Files Operation ==> Source Path [%s], TargetPath [%s], FileType [%s].",
              sourcePath != nullptr ? sourcePath : "(Null)", targetPath.c_str(),
              fileType == kSidbFiles ? "SIDB FILE" : "MOUNT PATH FILE");
    // Example: a 1024-character path passes and a 1025-character one is refused; a null source
    // path is refused before any query.
    if (sourcePath == nullptr || std::strlen(sourcePath) > kTransferPathMax || targetPath.size() > kTransferPathMax) {
        log.Error(kLabel,
                  "Refusing the file row of transferStreamId [%d]: a path is missing or longer than %zu characters.",
                  streamId, kTransferPathMax);
        return -1;
    }
    DBtran own(false);
    MMDataTransferStreamToFiles binding(&own);
    MMDataTransferStreamToFiles_t row;
    binding.setWhere("TransferStreamId = %d", streamId);
    const int rc = getOneRow(binding, false, -1, 0);
    // An existing file row for the stream answers 0 without comparing paths, so the paths of a
    // later call are dropped.
    if (rc == 0) return 0;
    if (rc != mmdb::db::kNoData) {
        log.Error(kLabel, "Unable to insert into MMDataTransferStreamsToFiles table with transferStreamId [%d].",
                  streamId);
        return -1;
    }
    row.TransferStreamId = streamId;
    // Both paths are copied with their terminators; their lengths were checked against
    // kTransferPathMax above.
    std::memcpy(row.DDBSourcePath, sourcePath, std::strlen(sourcePath) + 1);
    std::memcpy(row.DDBTargetPath, targetPath.c_str(), targetPath.size() + 1);
    row.FileType = fileType;
    binding.setValues(&row);
    if (insertOwn(own, binding) != 0) {
        log.Error(kLabel, "Insert into MMDataTransferStreams table for transferStreamId [%d] failed.", streamId);
        return -1;
    }
    binding.setWhere("TransferStreamId = %d", streamId);
    // The read back only confirms the committed row; nothing from it is returned to the caller.
    if (getOneRow(binding, false, -1, 0) != 0) {
        log.Error(kLabel, "Unable to query MMDataTransferStreams for transferStreamId [%d]", streamId);
        return -1;
    }
    return 0;
}

// ---- Progress, state, flags, time ---------------------------------------------------------------
// Each update runs on its own; no row matched (100) is a failure.

MmStatus MMMiscDB::updateTransferStream(const char* label, int streamId, const char* set, const char* failure) {
    // The three setters below share this body; failure is a format taking the stream id as its one
    // value.
    MMDataTransferStreams streams(nullptr);
    streams.setWhere("transferStreamId = %d", streamId);
    if (streams.rowUpdate(set) == 0) return 0;
    getLogger()->Error(label, failure, streamId);
    return -1;
}

MmStatus MMMiscDB::updateDDBMoveStats(MMDataTransferStreams_t& stream) {
    MMDataTransferStreams streams(nullptr);
    // The row must match both ids; LastUpdateTime is taken from the clock, not from stream.
    streams.setWhere(" transferId = %d AND transferStreamId = %d", stream.TransferId, stream.TransferStreamId);
    const int rc = streams.rowUpdate(
        "DataCopiedMB = %lld,DataToCopyMB = %lld,CurrentTransferSpeed = %d,PercentVerified = %d,TotalNumberOfFiles = "
        "%d,NumberOfFilesProcessed = %d,LastUpdateTime = %d",
        static_cast<long long>(stream.DataCopiedMB), static_cast<long long>(stream.DataToCopyMB),
        stream.CurrentTransferSpeed, stream.PercentVerified, stream.TotalNumberOfFiles, stream.NumberOfFilesProcessed,
        transferNow());
    if (rc == 0) return 0;
    getLogger()->Error("MMMiscDB::updateMoveFilesReqStats",
                       "Failed to update MMDataTransferStreams with ddb move details for transferId[%d] and "
                       "transferStreamId[%d]",
                       stream.TransferId, stream.TransferStreamId);
    return -1;
}

MmStatus MMMiscDB::updateStreamStatusByStreamId(int streamId, int state) {
    char set[64];
    // A status text and one int fit well within the 64-character buffer.
    std::snprintf(set, sizeof set, "StreamStatus = %d", state);
    return updateTransferStream("MMMiscDB::updateStreamStatusByStreamId", streamId, set,
                                "Failed to update MMDataTransferStreams with ddb move details for  transferStreamId[%d]");
}

MmStatus MMMiscDB::updateFlagsInTransferStreamTable(int streamId, int bits) {
    char set[64];
    // The OR keeps every bit already set; bits are only added, never removed.
    std::snprintf(set, sizeof set, "Flags = (Flags | %d)", bits);
    return updateTransferStream("MMMiscDB::updateFlagsInTransferStreamTable", streamId, set,
                                "Failed to update MMDataTransferStreams with ddb move details for  transferStreamId[%d]");
}

MmStatus MMMiscDB::updateStreamLastUpdateTime(int streamId) {
    char set[64];
    std::snprintf(set, sizeof set, "LastUpdateTime = %d", transferNow());
    return updateTransferStream("MMMiscDB::updateStreamLastUpdateTime", streamId, set,
                                "Failed to update lastUpdateTime in MMDataTransferStreams for  transferStreamId[%d]");
}

// ---- Clean-up of a deleted mount path ---------------------------------------------------------

MmStatus MMMiscDB::updateStatusForDeletedMPCleanup(int taskId, int, int status) {
    static constexpr const char* kLabel = "MMMiscDB::updateStatusForDeletedMPCleanup";
    MMDebug& log = *getLogger();
    EvEvent event;
    MMTaskDB tasks(log);
    MMTask_t task;
    EVGui::DeletedMPDetails details;
    // The second parameter is ignored; the task row is read first because its RetryCount and
    // MetaData decide the rest.
    if (tasks.getInfoByTaskId(taskId, task, nullptr) != 0) {
        log.Error(kLabel, "Failed to get info from MMTask table for TaskId[%d]", taskId);
        return -1;
    }
    MmStatus updated = 0;
    // Example: status 4 with RetryCount 3 updates nothing, yet events still follow; status 2
    // always marks the task complete.
    if (status == kCleanupCompleted) {
        updated = tasks.markTaskCompleted(taskId, nullptr);
        if (updated == 0) log.DebugMM(1, 0, kLabel, -1, 0, "Task[%d] marked complete.", taskId);
    } else if (task.RetryCount <= kCleanupMaxRetries) {
        updated = tasks.resumeTask(taskId, nullptr);
        if (updated == 0) log.DebugMM(1, 0, kLabel, -1, 0, "Task[%d] resumed.", taskId);
    }
    // Only a failed task update stops the call; skipped events below still answer 0.
    if (updated != 0) {
        log.Error(kLabel, "Failed to update MMTask table for TaskId[%d]", taskId);
        return -1;
    }
    // The task update has already happened, so empty details only skip the event and still answer
    // 0.
    if (task.MetaData == nullptr || task.MetaData[0] == '\0') {
        log.Error(kLabel, "MountPath details are empty for task[%d]. Skipping events for MountPath cleanup.", taskId);
        return 0;
    }
    // The details may carry account data: the line names only their length.
    if (details.unserialize(task.MetaData) != 0) {
        log.Error(kLabel,
                  "Failed to unserialize MountPath details xml of %zu characters for task[%d]. Skipping events for "
                  "MountPath cleanup.",
                  std::strlen(task.MetaData), taskId);
        return 0;
    }
    // The text taken from the unserialized details becomes the event's message.
    event << details.getstringByRef(3, 3, 0x0D011346, 0x00AE7FBE).c_str();
    // Only status 4 raises the critical event; every other status, including 2, raises the info
    // event.
    if (status == kCleanupFailed) event.CriticalEvent(kCleanupFailedEvent, 0, 0);
    else event.InfoEvent(kCleanupDoneEvent, 0, 0);
    return 0;
}
