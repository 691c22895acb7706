// The procedures that the alert senders read.
//
// MMS2GetKQAlerts(state): one row per media of each off-site tracking action (KQAction) in the
// given action state (the senders pass 2), or one row with media id 0 for an action without
// media (KQActionMedia); ordered by action id, then media id, so the rows of one action follow
// each other. The initiator is the login of the action's user (UMUsers, "" when unknown); the
// locations are the names of the action's source, in-transit and destination export locations
// (MMExportLocation, "" when unset); the current location is the source until the action has
// started (ActionStartTime set), then the in-transit location; the policy name comes from
// KQPolicy.
//
// The fallen-behind procedures compare the copies of a storage policy's archive files
// (ArchFileCopy, valid rows only); a job's end time is its files' cTime:
// archAuxCopyFallenBehindAlert(0): for each active secondary copy (not the policy's primary nor a
// snapshot copy) the files on the primary copy missing on it; a copy is listed when the oldest
// such file is older than the policy's AuxCopyAlertDays (reason bit 0x1) or the missing bytes
// reach its AuxCopyAlertGB (reason bit 0x2); a threshold of 0 is off. Media are not counted
// (o_nMediaNotCopied 0) and every row is an alert (o_onlyEvent 0).
// ArchBackupCopyFallenBehindAlert(0): for each policy with a primary snapshot copy, the jobs on
// that snapshot copy that have no file on the primary copy yet; listed with the snapshot copy
// when there is at least one.
// archContentIndexFallenBehindAlert(): for each policy, the files on its primary copy that were
// never content-indexed (contentIndexTime 0) and are older than a day; listed when there is one.
// MMS2getMountPathNameGUI(id): the mount path's display name (for a Centera path, type 1, its
// cluster's friendly name when known, else the path's name), side, pool, library, type, states,
// with the media of its side and its storage device (0 when none); no row for an unknown id.

#include "Db/Embedded/BuiltIn.h"
#include "Platform/Util/TimeSource.h"

namespace mmdb::embedded {
namespace {

db::SqlValue now() { return static_cast<std::int64_t>(nowSeconds()); }

db::ProcedureResult query(db::ProcedureCall& call, const char* sql, const std::vector<db::SqlValue>& parameters) {
    db::ProcedureResult result;
    result.rc = call.query(sql, parameters, result.rows);
    return result;
}

db::ProcedureResult kqAlerts(db::ProcedureCall& call) {
    return query(call,
                 "SELECT A.ActionType, COALESCE(U.login, ''), A.ActionId, COALESCE(M.MediaId, 0), "
                 "COALESCE(S.ExportLocation, ''), COALESCE(T.ExportLocation, ''), COALESCE(D.ExportLocation, ''), "
                 "CASE WHEN A.ActionStartTime > 0 THEN COALESCE(T.ExportLocation, '') "
                 "ELSE COALESCE(S.ExportLocation, '') END, A.ContainerId, A.PolicyId, COALESCE(P.PolicyName, '') "
                 "FROM KQAction A LEFT JOIN KQActionMedia M ON M.ActionId = A.ActionId "
                 "LEFT JOIN UMUsers U ON U.id = A.UserId LEFT JOIN KQPolicy P ON P.PolicyId = A.PolicyId "
                 "LEFT JOIN MMExportLocation S ON S.ExportLocationId = A.SourceId "
                 "LEFT JOIN MMExportLocation T ON T.ExportLocationId = A.InTransitId "
                 "LEFT JOIN MMExportLocation D ON D.ExportLocationId = A.DestinationId "
                 "WHERE A.ActionState = ? ORDER BY A.ActionId, M.MediaId",
                 {call.input(0)});
}

db::ProcedureResult auxCopyFallenBehind(db::ProcedureCall& call) {
    return query(call,
                 "WITH Missing AS (SELECT G.id AS policyId, G.name AS policyName, C.id AS copyId, C.name AS copyName, "
                 "G.AuxCopyAlertGB AS alertGB, G.AuxCopyAlertDays AS alertDays, P.physicalSize AS size, F.jobId AS jobId, "
                 "F.appId AS appId, F.cTime AS endTime FROM ArchGroup G "
                 "JOIN ArchGroupCopy C ON C.archGroupId = G.id AND C.id <> G.defaultCopy AND C.isActive = 1 "
                 "AND C.isSnapCopy = 0 "
                 "JOIN ArchFileCopy P ON P.archCopyId = G.defaultCopy AND P.isValid = 1 "
                 "JOIN ArchFile F ON F.id = P.archFileId AND F.tarrovinId = P.tarrovinId "
                 "WHERE NOT EXISTS (SELECT 1 FROM ArchFileCopy X WHERE X.archFileId = P.archFileId "
                 "AND X.tarrovinId = P.tarrovinId AND X.archCopyId = C.id AND X.isValid = 1)), "
                 "Behind AS (SELECT policyId, policyName, copyId, copyName, SUM(size) AS bytes, "
                 "COUNT(DISTINCT jobId) AS jobs, MIN(endTime) AS oldest, COUNT(DISTINCT appId) AS subClients, "
                 "(CASE WHEN MAX(alertDays) > 0 AND ?1 - MIN(endTime) > MAX(alertDays) * 86400 THEN 1 ELSE 0 END) | "
                 "(CASE WHEN MAX(alertGB) > 0 AND SUM(size) >= MAX(alertGB) * CAST(1073741824 AS bigint) THEN 2 "
                 "ELSE 0 END) AS reason "
                 "FROM Missing GROUP BY policyId, policyName, copyId, copyName) "
                 "SELECT policyId, policyName, copyId, copyName, bytes, 0, jobs, oldest, (?1 - oldest) / 3600, "
                 "subClients, reason, 0 FROM Behind WHERE reason <> 0 ORDER BY policyId, copyId",
                 {now()});
}

db::ProcedureResult backupCopyFallenBehind(db::ProcedureCall& call) {
    return query(call,
                 "SELECT G.id, G.name, C.id, C.name, COUNT(DISTINCT F.jobId) FROM ArchGroup G "
                 "JOIN ArchGroupCopy C ON C.id = G.defaultSnapCopy "
                 "JOIN ArchFileCopy S ON S.archCopyId = C.id AND S.isValid = 1 "
                 "JOIN ArchFile F ON F.id = S.archFileId AND F.tarrovinId = S.tarrovinId "
                 "WHERE NOT EXISTS (SELECT 1 FROM ArchFile F2 JOIN ArchFileCopy P ON P.archFileId = F2.id "
                 "AND P.tarrovinId = F2.tarrovinId AND P.archCopyId = G.defaultCopy AND P.isValid = 1 "
                 "WHERE F2.jobId = F.jobId AND F2.tarrovinId = F.tarrovinId) "
                 "GROUP BY G.id, G.name, C.id, C.name ORDER BY G.id",
                 {});
}

db::ProcedureResult contentIndexFallenBehind(db::ProcedureCall& call) {
    return query(call,
                 "SELECT G.id, G.name, SUM(P.physicalSize), COUNT(DISTINCT F.jobId), MIN(F.cTime) FROM ArchGroup G "
                 "JOIN ArchFileCopy P ON P.archCopyId = G.defaultCopy AND P.isValid = 1 "
                 "JOIN ArchFile F ON F.id = P.archFileId AND F.tarrovinId = P.tarrovinId "
                 "WHERE F.contentIndexTime = 0 AND F.cTime < ?1 - 86400 GROUP BY G.id, G.name ORDER BY G.id",
                 {now()});
}

db::ProcedureResult mountPathName(db::ProcedureCall& call) {
    return query(call,
                 "SELECT MP.MountPathId, CASE WHEN MP.MountPathTypeId = 1 THEN COALESCE((SELECT TOP 1 C.FriendlyName "
                 "FROM MMCenteraInfo C JOIN MMMountPathToStorageDevice D ON D.CenteraId = C.CenteraId WHERE "
                 "D.MountPathId = MP.MountPathId ORDER BY C.CenteraId), MP.MountPathName) "
                 "ELSE MP.MountPathName END, MP.MediaSideId, MP.MasterPoolId, MP.LibraryId, "
                 "MP.MountPathTypeId, COALESCE(MS.MediaId, 0), "
                 "COALESCE((SELECT MIN(DeviceId) FROM MMMountPathToStorageDevice D WHERE D.MountPathId = MP.MountPathId), 0), "
                 "COALESCE((SELECT MIN(CenteraId) FROM MMMountPathToStorageDevice D WHERE D.MountPathId = MP.MountPathId), 0), "
                 "MP.IsEnabled, MP.IsOffline, MP.Attribute FROM MMMountPath MP "
                 "LEFT JOIN MMMediaSide MS ON MS.MediaSideId = MP.MediaSideId WHERE MP.MountPathId = ?",
                 {call.input(0)});
}

void install() {
    db::registerProcedure("MMS2GetKQAlerts", kqAlerts);
    db::registerProcedure("archAuxCopyFallenBehindAlert", auxCopyFallenBehind);
    db::registerProcedure("ArchBackupCopyFallenBehindAlert", backupCopyFallenBehind);
    db::registerProcedure("archContentIndexFallenBehindAlert", contentIndexFallenBehind);
    db::registerProcedure("MMS2getMountPathNameGUI", mountPathName);
}

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
