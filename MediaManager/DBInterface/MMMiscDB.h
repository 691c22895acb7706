#pragma once

// Look-ups that belong to no one table: clients, data movers and installation domains by id,
// name, host name or GUID, a client's operating system, sub-clients, named counters, jobs and
// restore tasks, the data paths of a sub-client, cluster peers, notification users, schedules
// and two maintenance procedures. Other data-access classes and the services create one on
// their logger whenever they need any of these.
//
//   MMMiscDB misc(log);
//   APP_Client_t client;
//   if (misc.getClientInfo(clientId, client, tran) != 0) report(misc.getErrorCode(), misc.getErrorText());
//
// One object serves one caller at a time; it keeps nothing but the error state of the last
// failure (a successful operation does not clear it). Every binding, list and lock an operation
// uses lives on that operation's stack.

#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Db/Tbl/ArchGroup.h"
#include "Db/Tbl/ArchGroupCopy.h"
#include "Db/Tbl/APP_AppToDataPath.h"
#include "Db/Tbl/APP_Application.h"
#include "Db/Tbl/APP_Client.h"
#include "Db/Tbl/APP_Tarrovin.h"
#include "Db/Tbl/JMBkpJobInfo.h"
#include "Db/Tbl/JMJobInfo.h"
#include "Db/Tbl/SimOperatingSystem.h"
#include "Db/Tbl/ZTGlobalParam.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// Records of the array inventory, replication pairs, store properties and off-site actions
// (MMMiscDBInventory.cpp): callers include the table's header (Db/Tbl/<table>.h) to use one.
struct BlrPair_t;
struct KQAction_t;
struct SMArray_t;
struct SMArrayVolume_t;
struct SMDataSet_t;
struct SMLUN_t;
struct SMRelation_t;
struct SMRelationNode_t;
struct SMStoragePool_t;

// Records of the storage-policy, archive-file, chunk, transfer, move and storage-pool areas
// (MMMiscDBArchFiles.cpp, MMMiscDBChunks.cpp, …): callers include the table's header.
struct ArchChunkDDBDrop_t;
struct ArchFile_t;
struct ArchFileCopy_t;
struct ArchFileMarkedForRecopy_t;
struct MMDataTransferRequest_t;
struct MMDataTransferStreams_t;
struct MMDataTransferStreamToFiles_t;
struct MMSDSStoragePool_t;
struct MMTapetoTapeCopyInfo_t;
class ZTCounter;

// What a tape-to-tape copy job tells the library about its copy (the target media before the
// source media, as the job fills it).
struct Tape2TapeCopyDS {
    int TapeCopyId = 0;  // set by checkAndInsertIntoTapeToTapeCopyTbl
    long long JobId = 0;
    int TargetMediaId = 0;
    int SourceMediaId = 0;
    int SourceLibraryId = 0;
    int RevevEzuzeId = 0;  // the data mover of both sides
    int StartFM = 0;
    int EndFM = 0;
    int Flags = 0;
    float DataToCopyMB = 0;
    float DataCopiedMB = 0;
    float CurrentTransferSpeed = 0;
    int TargetLibraryId = 0;
};

// Mount path -> (device, (data mover, mount-path name)), one entry per combination.
using MissingStoragePoolCombinations = std::multimap<int, std::pair<int, std::pair<int, std::string>>>;

// A job's operation type: the job manager's opType numbers (any 32-bit value).
enum ZKOpType : int {};

// Statuses of this class beyond the core's.
enum MMMiscStatus : int {
    MM_STATUS_LOCK_FAILED = 107,       // a named lock could not be taken
    MM_STATUS_PROCEDURE_FAILED = 210,  // a procedure ran but reported an error of its own
    MM_STATUS_AMBIGUOUS_CLIENT = 341,  // a name or host name that matches more than one candidate
};

class MMMiscDB : public MMBaseDB {
public:
    explicit MMMiscDB(MMDebug& logger);
    ~MMMiscDB() override;

    // ---- Clients, installation domains, operating systems --------------------------------------
    // One-row reads: 0 with the caller's record filled; -1 with 261 and the record untouched.
    // A missing client row carries the text "The APP_Client may not be installed?".
    MmStatus getClientRow(char* where, APP_Client_t& row, DBtran* tran);
    MmStatus getTarrovinRow(char* where, APP_Tarrovin_t& row, DBtran* tran);
    MmStatus getSimOSRow(char* where, SimOperatingSystem_t& row, DBtran* tran);

    MmStatus getClientInfo(int id, APP_Client_t& row, DBtran* tran);
    MmStatus getInfoByClientName(const char* name, APP_Client_t& row, DBtran* tran);
    // Only a client that is a data mover (has an MMHost row).
    MmStatus getMAInfoByClientName(const char* name, APP_Client_t& row, DBtran* tran);

    // Resolves a text that is a client name or a host name into one client. A client of a release
    // below 16 may be found by its host name; a later one only by its name, unless it is an NDMP
    // host. -1 with 261 when nothing (or only a later client's host name) matches, 341 when several
    // candidates conflict; after a name hit, out holds the hit even on -1. revevEzuzesOnly limits
    // both look-ups to data movers.
    MmStatus getClientInfo(const char* name, APP_Client_t& out, DBtran* tran, bool revevEzuzesOnly);

    MmStatus getTarrovinInfo(int id, APP_Tarrovin_t& row, DBtran* tran);
    // The installation domain (type 1) of the client with this host name.
    MmStatus getTarrovinInfo(const char* hostName, APP_Tarrovin_t& row, DBtran* tran);
    MmStatus getTarrovinInfoByClientName(const char* name, APP_Tarrovin_t& row, DBtran* tran);
    MmStatus getTarrovinInfoByGUID(const char* guid, APP_Tarrovin_t& row, DBtran* tran);
    MmStatus getTarrovinInfoByTarrovinNo(int number, APP_Tarrovin_t& row, DBtran* tran);
    // The operating system of the client with this id.
    MmStatus getSimInfo(int clientId, SimOperatingSystem_t& row, DBtran* tran);
    MmStatus getSubClientInfo(int id, APP_Application_t& row, DBtran* tran);

    // Every installation domain but 0 and 1, by id; freed with DeleteList. On failure the list is
    // null and count 0 (283, 262, 105 or 259).
    MmStatus getTarrovinList(APP_Tarrovin_t*& list, int& count, DBtran* tran);
    void DeleteList(APP_Client_t*& list, const char* file, int line);
    void DeleteList(APP_Tarrovin_t*& list, const char* file, int line);

    // Type "Windows" or "Any" / "Unix" / "Netware", ignoring case.
    bool isWindowsOS(SimOperatingSystem_t& os);
    bool isUnixOS(SimOperatingSystem_t& os);
    bool isNetwareOS(SimOperatingSystem_t& os);
    // False when the client's operating system cannot be read.
    bool isNativeDriverSupported(int clientId);
    bool isSDTSupported(int clientId);
    MmStatus isUpgradedQuenwold(bool& upgraded, DBtran* tran);

    // ---- Named counters -------------------------------------------------------------------------
    // Numbers unique across every process, from 1 to 2,147,483,647 (a counter that leaves that
    // range restarts at 1). 0 with the number; -1 with value -1 and a status when no number could
    // be drawn: 107 (named lock, with its text), 289 (draw), 287 (restart). Each draw is atomic
    // across every process and machine; the locked forms take the counter's named lock
    // ("RCID_COUNTER_LOCK", "MPID_COUNTER_LOCK") shared, so that they wait only while a caller
    // holds it exclusively (an MDLock); such a caller may call getNextCounterNoLock. Draws never
    // join a caller's transaction, so a number drawn is never given back.
    MmStatus getNextRCIDCounter(int& value);
    MmStatus getNextMountPathId(int& value);
    MmStatus getNextCounterNoLock(char* name, int& value);

    // ---- Restore tasks and jobs (a 64-bit job id selects by its low 32 bits) --------------------
    // No row is no failure: 0 with the outputs at 0.
    MmStatus getRestoreTask(long long jobId, ZKOpType& opType, long& restoreTaskId, DBtran* tran);
    MmStatus getRestoreRevevEzuze(long restoreTaskId, int& revevEzuzeId, DBtran* tran);
    MmStatus getRestoreDrivePool(long restoreTaskId, int& drivePoolId, DBtran* tran);
    // flag: the job of the own installation exists and is in state 1.
    MmStatus getJobStatus(long long jobId, bool& flag);
    // -1 when the job has no statistics row; the job id -123456 answers 0 and type 0 unread.
    MmStatus getJobOpType(int jobId, ZKOpType& opType);
    MmStatus getBkpJobInfo(int jobId, int tarrovinId, JMBkpJobInfo_t& row, DBtran* tran);
    // True when the storage policy is not the one the sub-client uses at this backup level (its
    // data policy, or at level 4 a log policy of its own); false when it is, or the count fails.
    bool isIncrementalSPUsedByJob(int subClientId, int storagePolicyId, int backupLevel);

    // ---- Data paths of a sub-client (always outside any transaction) ---------------------------
    MmStatus getDataPathCountForSC(int componentNameId, int dataType, int unused, int& count);
    // Lists by ascending precedence; freed with DeleteList; null and 0 when none.
    MmStatus getDataPathListForSC(int componentNameId, int dataType, int backupType, APP_AppToDataPath_t*& list,
                                  int& count, DBtran* tran);
    MmStatus getDataPathListByCopyForSC(int copyId, int componentNameId, int dataType, int unused,
                                        APP_AppToDataPath_t*& list, int& count, DBtran* tran);
    MmStatus getDataPathListByCopyAndClientForSC(int copyId, int hostClientId, int componentNameId, int dataType,
                                                 int unused, APP_AppToDataPath_t*& list, int& count, DBtran* tran);
    void DeleteList(APP_AppToDataPath_t*& list, const char* file, int line);

    // ---- Cluster nodes and peers -----------------------------------------------------------------
    // Appends the host names of the clients that see the mount path's device, by client id.
    MmStatus getPeersInClusterForMountPathId(int mountPathId, std::vector<std::string>& hosts, DBtran* tran);
    // Makes node the active node of the own installation's client: rows of other nodes become
    // inactive, rows of this node or of no node active. Without a caller's transaction both
    // updates run in one of their own. 261 (no own installation), 289 (an update failed).
    MmStatus updateActiveNode(const char* node, DBtran* tran);

    // ---- Notifications, schedules, parameters ----------------------------------------------------
    // Appends the users notified of media in the mail slot.
    MmStatus getUsersForMediaInMailSlotAlert(std::vector<unsigned long>& users, DBtran* tran);
    // Marks the library's schedules of this operation type deleted.
    MmStatus deleteAssociatedScheduleToLibrary(int libraryId, int operationType, DBtran* tran);
    // The global parameter row "MediaPassword"; its value is never logged.
    MmStatus getGlobalParamsPasswordInfo(ZTGlobalParam_t& row, DBtran* tran);

    // ---- Chunks of volumes and media (MMMiscDBChunks.cpp) --------------------------------------------
    // Whether a chunk still holds data on the volume (or on a volume of the media): a chunk with a
    // size other than 0 and without flag 0x100. A failed count answers -1 with referenced false.
    MmStatus isVolumeReferencedInChunk(int volumeId, bool& referenced, DBtran* tran);
    MmStatus isMediaReferencedInChunk(int mediaId, bool& referenced, DBtran* tran);
    // The hardware-encryption key of the chunk at the file marker of the volume (both sizes above
    // 0, of the installation domain with this number, named by a chunk mapping): 0 with key set
    // (empty when the chunk is not encrypted; the media's key for flag 0x100000), 1 with key
    // untouched when there is no such chunk, -1 on failure (an encrypted chunk whose media has no
    // key: 261). key must hold 115 characters; it receives at most 114 and the terminator. An
    // unknown installation number logs one line and searches the own installation (id 2). The
    // chunk is read outside any transaction; tran is used for the media's key only. No key is
    // ever logged.
    int getHwEncKeyFromArchChunk(int volumeId, int fileMarkerNo, int tarrovinNumber, char* key, DBtran* tran);

    // ---- Bad chunks dropped from deduplication stores (MMMiscDBChunks.cpp) ------------------------
    // One drop by its key; the record is cleared first. -1 with 261 (database code 100: none).
    MmStatus getBadChunkInfo(long long archChunkId, int chunkTarrovinId, int SIDBStoreId, ArchChunkDDBDrop_t& row,
                             DBtran* tran);
    // Records the drop unless it is recorded already (0, the stored row unchanged). row.insertTime
    // is set to now either way. The look-up and the insert are atomic only in a caller's
    // transaction; two callers racing on one drop may see 264 on the second insert.
    MmStatus createBadChunkInfo(ArchChunkDDBDrop_t& row, DBtran* tran);
    // The drops of a store from fromTime on. fromChunkId 0: every such drop. Otherwise the drops
    // from the position (fromTime, fromChunkId) in time-then-chunk order, that position included,
    // without flags bit 1. maxRows above 0: at most that many, oldest first (ties by chunk id), so
    // a next page begins with the last row of the previous one (page with maxRows of 2 or more);
    // 0 or less: all, by chunk id. 0 with count 0 and list untouched when none; -1 with 259 (list
    // and count untouched) or 105 (null list, count 0). Freed with DeleteList.
    MmStatus getBadChunkInfoListForStore(int SIDBStoreId, int maxRows, int fromTime, unsigned long long fromChunkId,
                                         ArchChunkDDBDrop_t*& list, int& count, DBtran* tran);
    void DeleteList(ArchChunkDDBDrop_t*& list, const char* file, int line);

    // ---- Reconciled chunks and reconstruction checks (MMMiscDBReconstruction.cpp) ---------------
    // Prune status and time of one chunk of the volume's reconciliation list (chunkId 0 or less:
    // every chunk of the volume). No row matched is success; a failure sets 289 alone.
    MmStatus setMagLibVolReconPruneStatus(int volumeId, long long chunkId, int pruneStatus, int pruneTime,
                                          DBtran* tran);
    // Whether automatic reconstruction applies to the volume's store: the dedupeFlags bit
    // 0x2000000 of the store's copy (lowest id), with copyId set. 0 with false and copyId 0 for a
    // sealed store (unless the setting MMCONFIG_ALLOW_SIDB_RECONSTRUCT_FOR_SEALEDSTORES is on) and
    // for a store of Version below 2. -1 (false, 0) when the volume, store or copy cannot be read,
    // with that step's status and text ("No ArchGroupCopy record found for VolumeId[<v>] via
    // SIDBStoreId[<s>]. Copy may have been deleted." when the store has no copy). tran is used
    // for the copy read only.
    MmStatus getAutoSIDBReconstructFlag(int volumeId, int& copyId, bool& autoReconstruct, DBtran* tran);
    // Whether a reconstruction job (opType 80, own installation) runs for the store, for a store of
    // the copy whose link has flags bit 4, or for the store and partition (procedure). Each reads
    // outside any transaction; -1 leaves running untouched and sets no status.
    MmStatus isReconstructionRunningForStore(int SIDBStoreId, bool& running);
    MmStatus isReconstructionRunningForCopy(int copyId, bool& running);
    MmStatus isReconstructionRunningForStoreAndSubStore(int SIDBStoreId, int subStoreId, bool& running);
    // The reconstruction jobs of every store of the copy: (0, rows) or (status, empty).
    std::pair<int, std::vector<JMJobInfo_t>> getRunningDDBReconJobListForACopy(int copyId);

    // ---- Storage policies and their copies (MMMiscDBStoragePolicies.cpp) -------------------------
    // One-row reads: 0 with the row in the caller's record; -1 with 261, the table layer's text
    // and return code, the record untouched. Nothing here writes.
    MmStatus getSPInfo(int storagePolicyId, ArchGroup_t& policy, DBtran* tran);
    MmStatus getSPCopyInfo(int copyId, ArchGroupCopy_t& copy, DBtran* tran);
    // The copy whose streams write to the media group (lowest id); a stream with flag 2 does not
    // tie its copy.
    MmStatus getSPCopyInfoByMediaGroupId(int mediaGroupId, ArchGroupCopy_t& copy, DBtran* tran);
    // A copy linked to the store (lowest id); a copy with dedupeFlags 0x8000000 is never answered.
    MmStatus getCopyInfoForStore(int storeId, ArchGroupCopy_t& copy, DBtran* tran);
    // The policy of the copy. The record is emptied first; -1 with 261 when the copy or the policy
    // is not read, -1 with no status when the copy has no policy (archGroupId 0 or less).
    MmStatus getArchGroupInfoByCopyId(int copyId, ArchGroup_t& policy, DBtran* tran);
    // isPrimary: the copy is its policy's defaultSnapCopy (false on -1; failures as above).
    MmStatus isPrimarySnapCopy(int copyId, bool& isPrimary, DBtran* tran);
    // The active replica of a snapshot copy: a snapshot copy, no mirror, taking its data from the
    // given copy, with extendedFlags 0x100 and 0x80000 both set (lowest id). On -1 (261)
    // replicaCopyId is 0 and isActive untouched; with no such copy the error text is
    // "No Active Replica Copies found for Snap Copy[<id>]".
    MmStatus getSnapCopyId(int snapCopyId, int& replicaCopyId, int& isActive, DBtran* tran);
    // The policies (without flags 0x20) with a copy linked to a store that has a partition on the
    // host, once each by id; null and 0 when none. Freed with DeleteList.
    MmStatus getObjectLevelDedupStoragePolicyListForHost(int clientId, ArchGroup_t*& list, int& count,
                                                         DBtran* tran);
    void DeleteList(ArchGroup_t*& list, const char* file, int line);
    // The two types of the copy's default data path (procedure MMGetDataMoverType). -1 with the
    // data-path look-up's status (923: no default data path) or 259 when the call fails; the
    // outputs are untouched on -1.
    MmStatus getCopyDataMoverType(int copyId, int& dataMoverType, int& drivePoolType, DBtran* tran);
    // The policy and copy that stand for a store. One linked copy: that copy and its policy (-1
    // with copyId already set when the copy row is missing). Several: the first (by CopyId)
    // whose policy has flags 0x100, with isGlobal set true; 0 with the outputs untouched when
    // none has it. -1 with no status when the store has no link, a row is missing or reading the
    // links fails. isGlobal is never set false: the caller clears it.
    MmStatus getArchGroupAndCopyFromStoreId(int storeId, bool& isGlobal, int& policyId, int& copyId, DBtran* tran);
    // Adds to the sets (never emptied) the policies with flags 0x1000 and the secondary snapshot
    // copies with flags 0x40000000 that are left over from offline replication: no control host,
    // no snapshot volume. -1 with no status when a reading fails (the copy scan then does not run;
    // ids added so far stay).
    MmStatus getSPandCopyToDelForOfflineReplication(std::set<int>& policyIds, std::set<int>& copyIds, DBtran* tran);

    // ---- Archive files, recopy marks, virtual-machine links (MMMiscDBArchFiles.cpp) ---------------
    // The archive file and its first copy row (by installation domain, then copy). -1 with 261:
    // no archive file ("No ArchFile record found for ArchFileId [<id>]", copy untouched), no copy
    // row ("No ArchFileCopy record found for ArchFileId [<id>]", the file already filled), or the
    // table layer's text when a read fails.
    MmStatus getArchFileInfoByArchFileId(int archFileId, ArchFile_t& file, ArchFileCopy_t& copy, DBtran* tran);
    // Trusted-caller entry: where (null for none) and query (the SET text) are ready SQL that
    // reach the table layer as they are ('%' in them is only a character). No row matched is
    // success; 289 otherwise. dbReturnCode receives the table layer's code.
    MmStatus updateArchFileQuery(char* where, char* query, int& dbReturnCode, DBtran* tran);
    // Writes the clip text (as data, quoted) into column ArchFileCClip of the row whose fileId is
    // the id; where the table has no such columns the update fails with 289.
    MmStatus updateArchFileCClip(int fileId, const char* cclip, DBtran* tran);
    // The marks of the copy whose job's data statistics on that copy carry a status other than
    // 100 and 1000, by archive file; null and 0 when none. Freed with DeleteList.
    MmStatus getAFsToRecopyForCopy(int copyId, ArchFileMarkedForRecopy_t*& list, int& count, DBtran* tran);
    // Removes the copy's marks made at or before markTime; removing none is success.
    MmStatus clearAFsToRecopyInfoForCopy(int copyId, int markTime, DBtran* tran);
    void DeleteList(ArchFileMarkedForRecopy_t*& list, const char* file, int line);
    // The link of a child archive file (on copyId when above 0, else its first link), read outside
    // any transaction: 0 with its mount GUID and copyId set to the link's copy; -1 with the error
    // text "Cannot get info from archVMAAFLink table for Child AFId = <id>" (status unchanged).
    MmStatus getArchVMAAppAFLinkMountVMGUID(int childAFId, int& copyId, std::string& mountVMGUID, DBtran* tran);
    // Set the mount GUID (empty: NULL; the text is data) or the flags of the link that the look-up
    // above finds, on the copy it leaves in copyId. -1 when the look-up fails (nothing written) or
    // the update fails (289 alone); an update that matches no row is success.
    MmStatus updateArchVMAAppAFLinkMountVMGUID(int childAFId, int& copyId, const std::string& mountVMGUID,
                                               DBtran* tran);
    MmStatus updateArchVMAAppAFLinkFlag(int childAFId, int& copyId, int flags, DBtran* tran);

    // ---- Data-transfer requests and streams of moves (MMMiscDBTransfers.cpp) ----------------------
    // None joins a caller's transaction (the DBtran* arguments are not used) and none records a
    // status: a failure is -1 and a line on the logger. Rows created here are committed at once
    // and survive a rollback of a transaction the caller holds.
    // Look-ups: 0 when a row was read; -1 without a line when there is none. The request look-up
    // copies TransferId, JobId and Flags only; the stream look-up (the transfer's lowest stream)
    // and getStreamToFilesInfoByStreamId empty the record first and copy the whole row.
    MmStatus getTransferRequestInfoByJobId(int jobId, MMDataTransferRequest_t& request, DBtran* tran);
    MmStatus getTransferStreamInfoByTransferId(int transferId, MMDataTransferStreams_t& stream, DBtran* tran);
    MmStatus getStreamToFilesInfoByStreamId(int streamId, MMDataTransferStreamToFiles_t& files, DBtran* tran);
    MmStatus getFilesInfoForStreamId(int streamId, MMDataTransferStreamToFiles_t& files);
    // Get-or-create of the job's request (TransferId, JobId, Flags copied) and of the stream of a
    // transfer and source host (TransferStreamId, TransferId, both hosts and Flags as stored
    // copied). A found stream in state 4 or -1 is set back to 1 and loses flag bits 0-2; the
    // target host of a found stream never changes. created tells which happened and is unchanged
    // on -1 (also when the commit of the new row fails: it is rolled back). Callers must not run
    // two of these for one key at once.
    MmStatus checkAndCreateNewTransferID(int jobId, MMDataTransferRequest_t& request, bool& created);
    MmStatus checkAndCreateNewTransferStreamID(int transferId, int sourceClientId, int targetClientId,
                                               MMDataTransferStreams_t& stream, bool& created);
    // The stream's file row (paths and kind: 1 deduplication-database files, else mount-path
    // files), unless it has one (0, the stored row kept). A null source path or a path longer
    // than 1,024 characters is refused (-1, nothing stored).
    MmStatus insertIntoTransferStreamToFiles(int streamId, const char* sourcePath, std::string targetPath,
                                             int fileType);
    // Progress of the stream (copied and to-copy MB, speed, verified, files) and LastUpdateTime
    // now; the stream's state, flags and hosts are not written.
    MmStatus updateDDBMoveStats(MMDataTransferStreams_t& stream);
    MmStatus updateStreamStatusByStreamId(int streamId, int state);
    // Adds the bits to Flags.
    MmStatus updateFlagsInTransferStreamTable(int streamId, int bits);
    MmStatus updateStreamLastUpdateTime(int streamId);
    // Closes the clean-up task of a deleted mount path: status 2 marks it completed, another
    // status resumes it while its RetryCount is at most 2. With readable details in the task's
    // MetaData, one event follows: critical 0x3E000BCE for status 4, else information
    // 0x3E000BCF, with the details' mount-path text. -1 when the task cannot be read or updated;
    // missing or unreadable details answer 0 without an event. The second argument is not read.
    MmStatus updateStatusForDeletedMPCleanup(int taskId, int unused, int status);

    // ---- Mount-path moves and move jobs of a host (MMMiscDBMoves.cpp) -----------------------------
    // None takes a transaction or records a status; failures are -1 and a line on the logger.
    // The batch row of a move, unless it exists (0, the stored stream and phase kept).
    MmStatus checkAndInsertIntoMMMountPathMoveBatches(const int& moveId, const int& batchId, const int& streamId,
                                                      const int& phaseId);
    // Records the volumes of one batch in one transaction of its own: all of them, or none (-1)
    // when an insert or the commit fails. A volume already recorded for the move (in any batch,
    // or earlier in the same list) is skipped and keeps its batch.
    MmStatus populateMMMountPathToVolumeTable(int moveId, std::list<int> volumeIds, int batchId);
    // -1 also when the move has no row.
    MmStatus updateMMountPathMovePhaseAndBatchId(int moveId, int phaseId, int currBatchId);
    // Removes the move's volume rows (none is fine) and marks the move Status 1, PhaseId 3; the
    // batch rows stay. The two statements are not one transaction.
    MmStatus cleanupMountPathMoveTables(int moveId);
    // The jobs of JMAdminJobInfoTable (mount-path moves: opType 125; partition moves: 99) whose
    // transfer has a stream from or to the host, once per job row. jobIds is emptied first; on -1
    // it keeps the ids read before the failure.
    MmStatus getMPMoveJobListProcessingByAnMA(int clientId, std::vector<int>& jobIds, DBtran* tran);
    MmStatus getDDBMoveJobListProcessingByAnMA(int clientId, std::vector<int>& jobIds, DBtran* tran);

    // ---- Tape-to-tape copy records (MMMiscDBTapeCopies.cpp) --------------------------------------
    // Each statement runs on its own; failures set the status code alone (288 insert, 289 update,
    // none for a failed read). The job's record, created with CopyJobStatus 1 when missing;
    // copy.TapeCopyId receives its id. An existing record is never changed here.
    MmStatus checkAndInsertIntoTapeToTapeCopyTbl(Tape2TapeCopyDS& copy);
    // The three progress figures and LastUpdateTime now; -1 with 289 also when no record matches.
    MmStatus updateTape2TapeCopyProgress(const Tape2TapeCopyDS& copy);
    // tran is not used: the update runs on its own.
    MmStatus setTape2TapeCopyJobStatus(int tapeCopyId, int copyJobStatus, DBtran* tran);
    // The record of a job (a 32-bit job id); row untouched on -1.
    MmStatus getTapeCopyInfoByJobId(int jobId, MMTapetoTapeCopyInfo_t& row);

    // ---- Distributed storage, storage pools, log-cache dumps (MMMiscDBStoragePools.cpp) --------
    // Only when the global parameter "EnableStoragePool" is on: the combinations the procedure
    // answers (combinations emptied first) and the pool name of its last row. Off: 0, nothing
    // runs, storagePoolName untouched. -1 when a fetch fails (entries read so far stay).
    MmStatus getMissingMPDeviceAndMAFromStoragePool(MissingStoragePoolCombinations& combinations,
                                                    std::string& storagePoolName, int input, DBtran* tran);
    // Inserts the pool; its new StoragePoolId is not handed back (pool is unchanged).
    MmStatus addSDSStoragePool(MMSDSStoragePool_t& pool, DBtran* tran);
    // Writes the whole record over the row of pool.StoragePoolId; -1 also when there is none.
    MmStatus updateSDSStoragePool(MMSDSStoragePool_t& pool, DBtran* tran);
    // The library's pool (lowest StoragePoolId); pool untouched on -1.
    MmStatus getSDSStoragePoolByLibraryId(int libraryId, MMSDSStoragePool_t& pool, DBtran* tran);
    // The following run outside any transaction and set no error text.
    MmStatus isMPHasSubclientLogCacheDump(int mountPathId, bool& has);
    // Nothing when the mount path has that storage already; otherwise updates its link rows or
    // inserts one. -1 with 261 (read), 289 (update) or 288 (insert) and the database code.
    MmStatus setDistributedStorageForMountPath(int mountPathId, int distributedStorageId);
    // -1 with 261 and the database code (100: no link), the output untouched.
    MmStatus getDistributedStorageForMountPath(int mountPathId, int& distributedStorageId);
    // Appends the linked mount paths by MountPathId; -1 with 261 when a fetch fails.
    MmStatus getMountPathsForDistributedStorage(int distributedStorageId, std::vector<int>& mountPaths);

    // ---- Maintenance procedures ---------------------------------------------------------------------
    // -1 when the call fails, or (with 210 and the procedure's text) when the procedure reports
    // an error in its result row.
    MmStatus pruneData(DBtran* tran);
    MmStatus updateMASearchServerCoreCollectionInfo(int clientId, int coreId, unsigned long long collectionSize,
                                                    unsigned long long freeSpace, unsigned long long occupiedSpace,
                                                    unsigned long long value13, unsigned long long value14,
                                                    unsigned long long value15, unsigned long long value16,
                                                    int value17, unsigned long long value18, int value19,
                                                    DBtran* tran);

    // ---- Data movers: power management, roles, version, scale-out status (MMMiscDBHosts.cpp) -----
    // Power-management statements run outside any transaction, whatever the caller holds, so a
    // hold survives the caller's rollback. None sets this object's error state.
    // A hold: NoPowerOff 1 and the reason bit (reason 2 also counts one more index-server hold).
    // -1 when the host has no power-management row.
    MmStatus MarkCloudVMNoPowerOff(int hostId, int reason, DBtran* tran);
    // Takes one hold away: the reason bit goes (for reason 2 only with the last index-server hold,
    // the count never below 0); NoPowerOff 0 when neither hold bit 0x1 nor 0x2 remains.
    MmStatus MarkCloudVMCanPowerOff(int hostId, int reason, DBtran* tran);
    bool isMAPoweringDownByPowerManagement(int hostId);  // PowerStatus 4
    bool isPowerMgmtMAOffline(int hostId);               // powered off by power management
    int isPowerManagementFeatureEnabled();               // the setting's value; 0 when off or unreadable
    bool isHostApplicableForPowerManagement(int clientId);
    // reached: true when Flags has 0x4; never written false.
    MmStatus isPrunableDataReachedMaxThreshold(int hostId, bool& reached);
    // groups: a comma-separated list of client-group ids; anything else is refused (-1).
    MmStatus canUpdatePowerMgmtForclientOnCGChange(int clientId, bool& canUpdate, std::string groups);

    // The roles of MMHostDB; this object's error state is not changed.
    MmStatus getRevevEzuzeRoles(int clientId, int& roles, DBtran* tran);
    MmStatus addRevevEzuzeRoles(int clientId, int roles, DBtran* tran);
    MmStatus removeRevevEzuzeRoles(int clientId, int roles, DBtran* tran);
    // -1 with the outputs untouched when the procedure gives no row.
    MmStatus getMAVersionInfo(int clientId, int& releaseId, int& spVersion);
    // online false when more disks are offline than the pool's factors tolerate; -1 (online
    // true) when the procedure gives no row.
    MmStatus isScaleOutMountPathOnline(int mountPathId, bool& online);

    // ---- Array inventory, replication pairs, store properties, off-site actions -----------------
    // (MMMiscDBInventory.cpp) Reads only, except setRPStoreProp; none opens a transaction. Without
    // a caller's transaction each read runs at isolation type 4 (the store properties set none).

    // The live arrays (Id above 0, no DeleteTime) by ascending Id, null and 0 when none. The
    // caller frees the list with delete[]. On failure null and 0 (283, 262, 105 or 259).
    MmStatus getSMArrayList(SMArray_t*& list, int& count, DBtran* tran);
    // One row by its Id (a deleted array too): 0 with the caller's record filled; -1 with 261,
    // last return code 100 when no row has the Id, and the record untouched.
    MmStatus getArrayInfo(int arrayId, SMArray_t& row, DBtran* tran);
    MmStatus getStoragePoolInfo(int poolId, SMStoragePool_t& row, DBtran* tran);
    MmStatus getArrayVolumeInfo(int id, SMArrayVolume_t& row, DBtran* tran);
    MmStatus getLunInfo(int id, SMLUN_t& row, DBtran* tran);
    MmStatus getDataSetInfo(int dataSetId, SMDataSet_t& row, DBtran* tran);
    MmStatus getRelationInfo(int relationId, SMRelation_t& row, DBtran* tran);
    MmStatus getRelationNodeInfo(int nodeId, SMRelationNode_t& row, DBtran* tran);
    // The array's identifier and name of a data-set member; both outputs are emptied first and
    // stay empty on failure (261; for a missing member the text "No DataSetMember found for
    // Id[<id>]."). Every failure writes a debug line.
    MmStatus getDataSetMemberDetails(int memberId, std::string& extId, std::string& extName, DBtran* tran);

    // Whether the copy and the application hold any replica group. reserved is false on -1 (262).
    MmStatus isReplicaGroupReserved(int copyId, int appId, bool& reserved, DBtran* tran);

    // The replication pairs whose recovery-point store currently lies on the mount path, by
    // ascending id; null and 0 when none. Freed with DeleteList. On failure null and 0.
    MmStatus getBLRPairsForMountPath(int mountPathId, BlrPair_t*& list, int& count, DBtran* tran);
    void DeleteList(BlrPair_t*& list, const char* file, int line);

    // A named property of a recovery-point store. get: 0 with the value (a NULL value reads as
    // ""); -1 with 259 (also when the store has no such property) and propVal untouched. set:
    // updates every row of the store and name (value and modified), or inserts one (created and
    // modified now, propType and trId 0); -1 with 112 for a name longer than 1,024 characters
    // (nothing runs), 259 when the read fails, 289 when the write fails. Both write an error line
    // on every failure and leave the error text as it was. Neither sets an isolation type; with
    // no transaction, set runs its read and its write each on its own.
    MmStatus getRPStoreProp(int rpStoreId, const char* propName, std::string& propVal, DBtran* tran);
    MmStatus setRPStoreProp(int rpStoreId, const char* propName, std::string& propVal, DBtran* tran);

    // The off-site tracking actions of a policy by ascending ActionId; null when none or on
    // failure. count is taken by value and never changed: a non-null list holds at least one
    // action, and the caller learns no number. Freed with deleteActionList or DeleteList.
    MmStatus getKQActionListByPolicyId(int policyId, KQAction_t*& list, int count, DBtran* tran);
    void deleteActionList(KQAction_t*& list);
    void DeleteList(KQAction_t*& list, const char* file, int line);

    // An interval of the engine of a snapshot record, read outside any transaction whatever tran
    // holds. interval is written only on 0; -1 with 261 (for no engine row the text "No
    // SnapShotEngineInfo available for SnapShotId [<id>]").
    MmStatus getSnapMountCacheExpiryInterval(int snapShotId, int& interval, DBtran* tran);
    MmStatus getSnapMountStatusUpdateExpiryInterval(int snapShotId, int& interval, DBtran* tran);

    // ---- Backups of deduplication databases (MMMiscDBDedupBackups.cpp) --------------------------
    // Saves the partition's current snapshot record as a history row (procedure
    // MMSetOldDDBBackupInfo) before a new one is recorded. In the caller's transaction, or in one
    // of its own: 290 when that cannot start, 259 (error flag set) when the procedure fails (the
    // own transaction rolled back), 254 when the own commit fails. The caller's transaction is
    // never committed or rolled back here.
    MmStatus updateOldDDBBackupJobInfo(int SIDBStoreId, int subStoreId, DBtran* tran);

private:
    // ---- Helpers of the named counters ----------------------------------------------------------
    MmStatus getNextCounterUnderLock(char* name, const char* lockName, int& value);
    MmStatus handOutCounterNumber(ZTCounter& counter, char* name, bool restartFirst, int& value);
    // ---- Helpers of the archive-file area -------------------------------------------------------
    MmStatus findVMAAppAFLink(const char* label, int childAFId, int& copyId, DBtran* tran);
    MmStatus updateVMAAppAFLink(int childAFId, int copyId, const char* set, DBtran* tran);
    // ---- Helpers of the transfer area -----------------------------------------------------------
    MmStatus updateTransferStream(const char* label, int streamId, const char* set, const char* failure);
    // ---- Helpers of the move and storage-pool areas ----------------------------------------------
    MmStatus getMoveJobsOfHost(int opType, const char* label, const char* failure, int clientId,
                               std::vector<int>& jobIds, DBtran* tran);
    // Status, error flag and database code, leaving the error text as it is.
    void setFailureCode(int status, int returnCode);
};
