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

#include <string>
#include <vector>

#include "Db/Tbl/ArchGroup.h"
#include "Db/Tbl/ArchGroupCopy.h"
#include "Db/Tbl/APP_AppToDataPath.h"
#include "Db/Tbl/APP_Application.h"
#include "Db/Tbl/APP_Client.h"
#include "Db/Tbl/APP_Tarrovin.h"
#include "Db/Tbl/JMBkpJobInfo.h"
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
    // be drawn: 107 (named lock), 289 (draw), 287 (restart). The locked forms serialise each
    // counter under its named lock ("RCID_COUNTER_LOCK", "MPID_COUNTER_LOCK"); a caller that holds
    // the right lock itself may call getNextCounterNoLock. Draws never join a caller's
    // transaction, so a number drawn is never given back.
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

    // ---- Chunks of volumes and media -----------------------------------------------------------------
    // Whether a chunk still holds data on the volume (or on a volume of the media): a chunk with a
    // size other than 0 and without flag 0x100. A failed count answers -1 with referenced false.
    MmStatus isVolumeReferencedInChunk(int volumeId, bool& referenced, DBtran* tran);
    MmStatus isMediaReferencedInChunk(int mediaId, bool& referenced, DBtran* tran);

    // ---- Storage policies and their copies (MMMiscDBStoragePolicies.cpp) -------------------------
    // One-row reads: 0 with the row in the caller's record; -1 with 261, the table layer's text
    // and return code, the record untouched. Nothing here writes.
    MmStatus getSPInfo(int storagePolicyId, ArchGroup_t& policy, DBtran* tran);
    MmStatus getSPCopyInfo(int copyId, ArchGroupCopy_t& copy, DBtran* tran);
    // The copy whose streams write to the media group (lowest id); a stream with flag 2 does not
    // tie its copy.
    MmStatus getSPCopyInfoByMediaGroupId(int mediaGroupId, ArchGroupCopy_t& copy, DBtran* tran);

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
};
