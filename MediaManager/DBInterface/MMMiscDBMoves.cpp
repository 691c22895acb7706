// MMMiscDB: the batches and volumes of mount-path moves, and the move jobs a data-mover host takes
// part in. None of these takes a caller's transaction or records a status: a failure is -1 and a
// line on the logger.
#include <list>
#include <vector>

#include "Db/Tbl/JMAdminJobInfoTable.h"
#include "Db/Tbl/MMMPMovePhaseToVolume.h"
#include "Db/Tbl/MMMountPathMove.h"
#include "Db/Tbl/MMMountPathMoveBatches.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/MMDebug.h"

namespace {

// The Status and PhaseId written to a move by cleanupMountPathMoveTables.
constexpr int kMoveCleanedStatus = 1;
constexpr int kMoveCleanedPhase = 3;
// The job opTypes that the two host queries select: mount-path moves and partition moves.
constexpr int kMountPathMoveOpType = 125;
constexpr int kPartitionMoveOpType = 99;

}  // namespace

// ---- Mount-path move batches and volumes ----------------------------------------------------------

MmStatus MMMiscDB::checkAndInsertIntoMMMountPathMoveBatches(const int& moveId, const int& batchId,
                                                            const int& streamId, const int& phaseId) {
    static constexpr const char* kLabel = "MMMiscDB::checkAndInsertIntoMMMountPathMoveBatches";
    // No caller transaction, so the check and the insert below are separate statements.
    MMMountPathMoveBatches batches(nullptr);
    batches.setWhere("MoveId = %d AND BatchId = %d", moveId, batchId);
    // The existence check uses only MoveId and BatchId. When a row exists, its StreamId and
    // PhaseId are neither compared nor changed.
    const int rc = getOneRow(batches, false, -1, 0);
    if (rc == 0) {
        getLogger()->Debug(kLabel, "Entry is already created in MMMountPathMoveBatches table for MoveId [%d], BatchId[%d].",
                           moveId, batchId);
        return 0;
    }
    // Only no data leads on to the insert; any other read failure returns -1.
    if (rc != mmdb::db::kNoData) {
        getLogger()->Error(kLabel, "Failed to GetOneRow() from MMMountPathMoveBatches table for MoveId [%d], BatchId[%d].",
                           moveId, batchId);
        return -1;
    }
    MMMountPathMoveBatches_t row;
    row.MoveId = moveId;
    row.BatchId = batchId;
    row.StreamId = streamId;
    row.PhaseId = phaseId;
    batches.setValues(&row);
    // The insert's result decides the outcome; its error text is logged on failure.
    const int inserted = batches.rowInsert(true);
    if (inserted == 0) return 0;
    getLogger()->Error(kLabel, "Failed to insert new entry to MMMountPathMoveBatches table for MoveId [%d], BatchId[%d] ,Error[%s].",
                       moveId, batchId, batches.getErrorStr(inserted));
    return -1;
}

// One transaction of its own: either every new volume of the call is recorded or none. A volume
// already recorded for the move keeps the batch that recorded it first.
MmStatus MMMiscDB::populateMMMountPathToVolumeTable(int moveId, std::list<int> volumeIds, int batchId) {
    static constexpr const char* kLabel = "MMMiscDB::populateMMMountPathToVolumeTable";
    MMDebug& log = *getLogger();
    // The binding is tied to this transaction before it starts, so all lookups and inserts below
    // run inside it.
    DBtran own(false);
    MMMPMovePhaseToVolume volumes(&own);
    if (own.startTran() != 0) {
        log.Error(kLabel, "Failed to start transaction.");
        return -1;
    }
    // volumeIds is taken by value, so the caller's list is not changed.
    for (const int volumeId : volumeIds) {
        volumes.setWhere("MoveId = %d AND volumeId = %d", moveId, volumeId);
        // Only a found row (result 0) skips the volume. Any other result, whether no data or an
        // error, goes on to the insert.
        if (getOneRow(volumes, false, -1, 0) == 0) {
            log.DebugLvl(kLabel, 3, "Volume [%d] already present in table for move Id[%d], skipping insert.",
                         volumeId, moveId);
            continue;
        }
        MMMPMovePhaseToVolume_t row;
        row.MoveId = moveId;
        row.VolumeId = volumeId;
        row.Flags = 0;
        row.BatchId = batchId;
        volumes.setValues(&row);
        // A failed insert rolls back every volume inserted earlier in this call.
        if (volumes.rowInsert(true) != 0) {
            log.Error(kLabel, "Failed to insert into MMMountPathToVolume table for volumeId [%d].", volumeId);
            own.rollbackTran();
            return -1;
        }
    }
    // A failed commit is rolled back and logged with its error text, and -1 is returned.
    const int committed = own.commitTran(false);
    if (committed == 0) return 0;
    own.rollbackTran();
    log.Error(kLabel, "Failed to commit the volumes of move Id[%d], batch [%d]: %s", moveId, batchId,
              volumes.getErrorStr(committed));
    return -1;
}

MmStatus MMMiscDB::updateMMountPathMovePhaseAndBatchId(int moveId, int phaseId, int currBatchId) {
    MMMountPathMove moves(nullptr);
    moves.setWhere("MoveId = %d", moveId);
    // Only 0 counts as success. Unlike the clean-up below, a move with no row (no data) is
    // reported as a failure.
    if (moves.rowUpdate("PhaseId = %d, CurrBatchId = %d", phaseId, currBatchId) == 0) return 0;
    getLogger()->Error("MMMiscDB::updateMMountPathMovePhaseAndBatchId",
                       "Failed to update phase[%d] and batch[%d] in MMMountPathMove table for moveID [%d].", phaseId,
                       currBatchId, moveId);
    return -1;
}

// A move without volume rows is cleaned up too (the delete answers 100), so a repeated clean-up
// still marks the move.
MmStatus MMMiscDB::cleanupMountPathMoveTables(int moveId) {
    static constexpr const char* kLabel = "MMMiscDB::cleanupMountPathMoveTables";
    MMMPMovePhaseToVolume volumes(nullptr);
    MMMountPathMove moves(nullptr);
    volumes.setWhere("MoveId = %d", moveId);
    // Every volume row of the move is deleted before the move itself is marked.
    const int deleted = volumes.rowDelete();
    if (deleted != 0 && deleted != mmdb::db::kNoData) {
        getLogger()->Error(kLabel, "Failed to delete rows from MMMountPathMove for moveId [%d], Error[%s].", moveId,
                           volumes.getErrorStr(deleted));
        return -1;
    }
    moves.setWhere("MoveId = %d", moveId);
    // The move row gets the cleaned status and phase. A move id with no row makes this return
    // non-zero, which yields -1.
    const int updated = moves.rowUpdate("Status = %d, PhaseId = %d", kMoveCleanedStatus, kMoveCleanedPhase);
    if (updated == 0) return 0;
    getLogger()->Error(kLabel, "Failed to update MMMountPathMove table with status for moveId [%d], Error[%s].", moveId,
                       moves.getErrorStr(updated));
    return -1;
}

// ---- Move jobs of a host -----------------------------------------------------------------------

MmStatus MMMiscDB::getMoveJobsOfHost(int opType, const char* label, const char* failure, int clientId,
                                     std::vector<int>& jobIds, DBtran* tran) {
    // The vector is cleared first, so on failure it holds only the jobs read before the error.
    jobIds.clear();
    JMAdminJobInfoTable jobs(tran);
    jobs.setIsolationType(4);
    // Selects admin jobs of opType that own a transfer request with at least one stream whose
    // source or target client is clientId.
    jobs.setWhere(
        "opType = %d AND EXISTS( SELECT 1 FROM MMDataTransferStreams (READUNCOMMITTED) DTS INNER JOIN "
        "MMDataTransferRequest (READUNCOMMITTED) DTR ON DTR.TransferId = DTS.TransferId WHERE (DTS.SourceMAClientId = "
        "%d OR DTS.TargetMAClientId = %d) AND DTR.JobId = JMAdminJobInfoTable.jobId)",
        opType, clientId, clientId);
    int state = 0;
    int rc = 0;
    while ((rc = getNextRow(jobs, &state, -1, 0)) == 0) jobIds.push_back(jobs.getDataPtr()->jobId);
    // No data is the normal end of rows. Any other result is logged through label and the failure
    // format with clientId, and gives -1.
    if (rc == mmdb::db::kNoData) return 0;
    getLogger()->Debug(label, failure, clientId);
    return -1;
}

// Lists mount-path move jobs that the client takes part in as source or target.
MmStatus MMMiscDB::getMPMoveJobListProcessingByAnMA(int clientId, std::vector<int>& jobIds, DBtran* tran) {
    return getMoveJobsOfHost(kMountPathMoveOpType, "getMPMoveJobListProcessingByAnMA",
                             "Failed to get MP Move Jobs for client[%d]", clientId, jobIds, tran);
}

// Lists partition move jobs that the client takes part in as source or target.
MmStatus MMMiscDB::getDDBMoveJobListProcessingByAnMA(int clientId, std::vector<int>& jobIds, DBtran* tran) {
    return getMoveJobsOfHost(kPartitionMoveOpType, "getDDBMoveJobListProcessingByAnMA",
                             "Failed to get Move Partition Jobs for client[%d]", clientId, jobIds, tran);
}
