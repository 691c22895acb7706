// The data-path and drive-pool procedures.
//
// archSetDefaultDataPathForDependentCopies(copy, 0): no row. What it changes for the copies that
//   depend on the copy is the database's; the embedded database has no dependent copies.
// MMS2AreCopyDatapathsSharingSameIndex(copy): one row, the number of distinct data movers
//   (HostClientId) of the copy's paths: each data mover keeps one index cache. 0 for a copy
//   without paths.
// MMS2GetActiveDataPathByJobId(jobLow, jobHigh, copy): one row (the copy's default path, the
//   lowest DataPathId with Flag bit 1, and 0), or (0, 923) when the copy has none. The job does
//   not change the choice.
// MMS2GetDataPathList(copy, component, dataType, backupType, 0, all): the copy's enabled paths
//   (Flag bit 4) linked to the sub-client's component and data type in APP_AppToDataPath, in the
//   links' precedence then DataPathId; with all 0 without the paths whose drive pool has a
//   reservation (an MMResource row). Each row: the number of rows, then the path's twelve
//   columns. backupType does not narrow the choice.
// MMEnableRansomwareOnMA(client, 1, 0): no row.

#include "Db/Embedded/BuiltIn.h"

namespace mmdb::embedded {
namespace {

void install() {
    db::registerProcedureSql("archSetDefaultDataPathForDependentCopies", "SELECT 1 WHERE 1 = 0");
    db::registerProcedureSql("MMS2AreCopyDatapathsSharingSameIndex",
                             "SELECT COUNT(DISTINCT HostClientId) FROM MMDataPath WHERE CopyId = ?1");
    db::registerProcedureSql(
        "MMS2GetActiveDataPathByJobId",
        "SELECT COALESCE(MIN(DataPathId), 0), CASE WHEN COUNT(*) > 0 THEN 0 ELSE 923 END FROM MMDataPath "
        "WHERE CopyId = ?3 AND (Flag & 1) = 1");
    db::registerProcedureSql(
        "MMS2GetDataPathList",
        "SELECT COUNT(*) OVER (), P.CopyId, P.DrivePoolId, P.HostClientId, P.Flag, P.SpareGroupId, P.DataPathId, "
        "P.ReadinessFlag, P.Priority, P.IsHardwareCompressed, P.ChunkSizeMB, P.FlushBlockSizeKB, "
        "P.UseHardwareEncryption FROM MMDataPath AS P JOIN (SELECT dataPathId, MIN(precedence) AS precedence "
        "FROM APP_AppToDataPath WHERE componentNameId = ?2 AND dataType = ?3 GROUP BY dataPathId) AS L "
        "ON L.dataPathId = P.DataPathId WHERE P.CopyId = ?1 AND (P.Flag & 4) = 4 AND (?6 <> 0 OR "
        "P.DrivePoolId NOT IN (SELECT DrivePoolId FROM MMResource)) ORDER BY L.precedence, P.DataPathId");
    db::registerProcedureSql("MMEnableRansomwareOnMA", "SELECT 1 WHERE 1 = 0");
}

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
