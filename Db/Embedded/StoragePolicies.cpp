// The procedures of storage policies, reconstruction checks and storage pools.
//
// MMGetDataMoverType(copy, 0, drivePool, 0): always one row: the type (MmHostType) of the data
//   mover of the copy's path on the drive pool (the lowest DataPathId of several, 0 when none),
//   the drive pool's DrivePoolType (0 when it has no row), and 0 as the error code.
// MMIsReconRunningForStoreAndSubStore(store, partition): always one row: 1 when a job of opType
//   80 in installation domain 2 reconstructs the store (its job option 1777365717), else 0. The
//   embedded database keeps no partition of a job, so every partition of the store counts.
// MMGetMPDeviceAndMACombinationMissingFromStoragePool(input): the rows of
//   MMStoragePoolMissingCombination for the input, in the order they were recorded. The embedded
//   database has no storage-pool inventory of its own to compare, so what a pool lacks is kept there.

#include "Db/Embedded/BuiltIn.h"

namespace mmdb::embedded {
namespace {

void installStoragePolicyProcedures() {
    db::registerProcedureSql(
        "MMGetDataMoverType",
        "SELECT COALESCE((SELECT TOP 1 H.MmHostType FROM MMDataPath AS P JOIN MMHost AS H ON H.ClientId = P.HostClientId "
        "WHERE P.CopyId = ?1 AND P.DrivePoolId = ?3 ORDER BY P.DataPathId), 0), "
        "COALESCE((SELECT DrivePoolType FROM MMDrivePool WHERE DrivePoolId = ?3), 0), 0");
    db::registerProcedureSql("MMIsReconRunningForStoreAndSubStore",
                             "SELECT CASE WHEN EXISTS (SELECT 1 FROM JMJobInfo WHERE opType = 80 AND tarrovinId = 2 "
                             "AND GetJobOption(jobId, 1777365717) = ?1) THEN 1 ELSE 0 END");
    db::registerProcedureSql("MMGetMPDeviceAndMACombinationMissingFromStoragePool",
                             "SELECT MountPathId, DeviceId, MAId, MountPathName, StoragePoolName FROM "
                             "MMStoragePoolMissingCombination WHERE input = ?1 ORDER BY rowid");
}

}  // namespace

MMDB_EMBEDDED_PROCEDURES(installStoragePolicyProcedures)

}  // namespace mmdb::embedded
