/*
 * Holds the fixed catalogue of tables and views outside any data-access class: for each, a name,
 * one SQLite CREATE statement and up to three secondary-index column lists. unownedTables() hands
 * the catalogue out as a read-only span, in declaration order. Every DDL text uses IF NOT EXISTS,
 * so running all the statements on a database that already has the objects leaves them as they
 * are; by the same rule, a column added to a text here does not reach a table that already exists.
 * Three entries are views rather than tables (MMS2VolumeToMediaGroup, mms2drive,
 * mms2drivetodrivecontroller). They select from MMVolume, MMDrive and MMDriveController, which no
 * entry here creates, and they carry no index lists.
 */
#include "Db/Embedded/UnownedTables.h"

namespace mmdb::embedded {

// Returns a span over a function-local static array, which is built once on the first call and
// lives until program exit, so the span never dangles and every caller sees the same 28 entries in
// the same order.
std::span<const UnownedTable> unownedTables() {
    // The array's length follows from its initializers, so adding an entry needs no count to
    // change. An entry that gives no index list keeps the member's default {}, three nulls, and a
    // shorter list is padded with null; for example, JMAdminJobStatsTable's indexes are {"JobId",
    // "opType", nullptr}, and a fourth column list would not compile. In each entry the name
    // matches the object named in its CREATE text. Composite keys (JMJobOptions,
    // JZ5SearchServerCoreInfo) are declared as PRIMARY KEY inside the DDL, not through indexes.
    static const UnownedTable tables[] = {
        // Which archive file each chunk holds data of.
        {"archChunkMapping",
         "CREATE TABLE IF NOT EXISTS archChunkMapping (archChunkId INTEGER NOT NULL, archFileId INTEGER NOT NULL)",
         {"archChunkId"}},
        {"APP_ClientProp",
         "CREATE TABLE IF NOT EXISTS APP_ClientProp (componentNameId INTEGER NOT NULL, attrName TEXT COLLATE MMTEXT, "
         "attrVal TEXT COLLATE MMTEXT, modified INTEGER NOT NULL DEFAULT 0)",
         {"attrName"}},
        {"APP_CredentialAssoc",
         "CREATE TABLE IF NOT EXISTS APP_CredentialAssoc (id INTEGER PRIMARY KEY, credentialId INTEGER NOT NULL, "
         "entityId INTEGER NOT NULL, entityType INTEGER NOT NULL)",
         {"entityId"}},
        // The service-pack level of each host's software (the pruner election of cloud mount paths).
        {"APP_ClientServicePack",
         "CREATE TABLE IF NOT EXISTS APP_ClientServicePack (clientId INTEGER PRIMARY KEY, servicePack INTEGER NOT NULL "
         "DEFAULT 0)"},
        // Sub-clients routed through a data path (the platform's TRRToSubClientDB).
        {"TRRToSubClient",
         "CREATE TABLE IF NOT EXISTS TRRToSubClient (SubClientId INTEGER NOT NULL, DataPathId INTEGER NOT NULL)",
         {"DataPathId"}},
        {"KQActionMedia", "CREATE TABLE IF NOT EXISTS KQActionMedia (ActionId INTEGER, MediaId INTEGER NOT NULL)"},
        {"MMRecFmtMedTyp",
         "CREATE TABLE IF NOT EXISTS MMRecFmtMedTyp (RecordingFormatId INTEGER NOT NULL, MediaTypeId INTEGER NOT NULL, "
         "CleaningMediaTypeId INTEGER NOT NULL DEFAULT 0, DriveTypeId INTEGER NOT NULL)"},
        // The media group of every volume.
        {"MMS2VolumeToMediaGroup",
         "CREATE VIEW IF NOT EXISTS MMS2VolumeToMediaGroup AS SELECT VolumeId, MediaGroupId FROM MMVolume"},
        // Calls of AppNotifyMountPathChangesToClient, one row each.
        {"AppMountPathChangeNotice",
         "CREATE TABLE IF NOT EXISTS AppMountPathChangeNotice (id INTEGER PRIMARY KEY, mountPathId INTEGER NOT NULL, "
         "flag INTEGER NOT NULL)",
         {"mountPathId"}},
        {"JMAdminJobStatsTable",
         "CREATE TABLE IF NOT EXISTS JMAdminJobStatsTable (JobId INTEGER NOT NULL, Status INTEGER NOT NULL, "
         "opType INTEGER NOT NULL)",
         {"JobId", "opType"}},
        {"TM_SubTask",
         "CREATE TABLE IF NOT EXISTS TM_SubTask (subTaskId INTEGER PRIMARY KEY, taskId INTEGER NOT NULL, "
         "operationType INTEGER NOT NULL)"},
        {"TM_SubTaskOptions",
         "CREATE TABLE IF NOT EXISTS TM_SubTaskOptions (subTaskId INTEGER NOT NULL, optionId INTEGER NOT NULL, "
         "value TEXT COLLATE MMTEXT)",
         {"subTaskId", "optionId"}},
        {"ntnotificationrule",
         "CREATE TABLE IF NOT EXISTS ntnotificationrule (id INTEGER PRIMARY KEY, alertTypeId INTEGER NOT NULL)"},
        {"ntselcriteria",
         "CREATE TABLE IF NOT EXISTS ntselcriteria (ruleId INTEGER NOT NULL, availCriteriaId INTEGER NOT NULL)"},
        {"JMJobOptions",
         "CREATE TABLE IF NOT EXISTS JMJobOptions (jobId INTEGER NOT NULL, optionId INTEGER NOT NULL, value NUMERIC, "
         "PRIMARY KEY (jobId, optionId))"},
        {"JMBkpStats",
         "CREATE TABLE IF NOT EXISTS JMBkpStats (jobId INTEGER NOT NULL, TarrovinId INTEGER NOT NULL, "
         "appId INTEGER NOT NULL)",
         {"jobId", "appId"}},
        {"JMJobDataStats",
         "CREATE TABLE IF NOT EXISTS JMJobDataStats (jobId INTEGER NOT NULL, tarrovinId INTEGER NOT NULL, "
         "dataType INTEGER NOT NULL, archGrpCopyId INTEGER NOT NULL, status INTEGER NOT NULL)",
         {"archGrpCopyId"}},
        {"APP_ClientGroupAssoc",
         "CREATE TABLE IF NOT EXISTS APP_ClientGroupAssoc (ClientGroupId INTEGER NOT NULL, ClientId INTEGER NOT NULL)",
         {"ClientId"}},
        {"UMUsers", "CREATE TABLE IF NOT EXISTS UMUsers (id INTEGER PRIMARY KEY, login TEXT COLLATE MMTEXT)"},
        {"ArchGroupControlHost",
         "CREATE TABLE IF NOT EXISTS ArchGroupControlHost (ArchGroupId INTEGER NOT NULL, ControlHostId INTEGER)",
         {"ArchGroupId"}},
        {"IdxCache",
         "CREATE TABLE IF NOT EXISTS IdxCache (IdxCacheId INTEGER PRIMARY KEY, Enabled INTEGER NOT NULL DEFAULT 1, "
         "SoftState INTEGER NOT NULL DEFAULT 1)"},
        {"IdxSIDBSubStoreStateHistory",
         "CREATE TABLE IF NOT EXISTS IdxSIDBSubStoreStateHistory (SubStoreId INTEGER NOT NULL, Time INTEGER NOT NULL)",
         {"SubStoreId", "Time"}},
        {"KQPolicy",
         "CREATE TABLE IF NOT EXISTS KQPolicy (PolicyId INTEGER PRIMARY KEY, PolicyName TEXT COLLATE MMTEXT, "
         "ContainerId INTEGER NOT NULL DEFAULT 0)",
         {"ContainerId"}},
        {"MMOstrelinStorage", "CREATE TABLE IF NOT EXISTS MMOstrelinStorage (MountPathId INTEGER NOT NULL)",
         {"MountPathId"}},
        // The combinations of mount path, device and data mover that a storage pool lacks, as
        // MMGetMPDeviceAndMACombinationMissingFromStoragePool answers them for its input.
        {"MMStoragePoolMissingCombination",
         "CREATE TABLE IF NOT EXISTS MMStoragePoolMissingCombination (input INTEGER NOT NULL, MountPathId INTEGER NOT "
         "NULL, DeviceId INTEGER NOT NULL, MAId INTEGER NOT NULL, MountPathName TEXT COLLATE MMTEXT, StoragePoolName "
         "TEXT COLLATE MMTEXT)"},
        // Views of the database over owned tables.
        {"mms2drive", "CREATE VIEW IF NOT EXISTS mms2drive AS SELECT * FROM MMDrive"},
        {"mms2drivetodrivecontroller",
         "CREATE VIEW IF NOT EXISTS mms2drivetodrivecontroller AS SELECT DC.DriveControllerId, DC.ClientId, "
         "DC.DriveId AS driveid, DC.DrivePoolId AS drivepoolid, D.DriveEnabled, D.DriveSoftState, D.DriveBroken "
         "FROM MMDriveController DC JOIN MMDrive D ON D.DriveId = DC.DriveId"},
        {"JZ5SearchServerCoreInfo",
         "CREATE TABLE IF NOT EXISTS JZ5SearchServerCoreInfo (ClientId INTEGER NOT NULL, CoreId INTEGER NOT NULL, "
         "Text3 TEXT, Text4 TEXT, Figure5 INTEGER, Figure6 INTEGER, Figure7 INTEGER, Figure8 INTEGER, "
         "CollectionSize INTEGER, FreeSpace INTEGER, OccupiedSpace INTEGER, Text12 TEXT, Figure13 INTEGER, "
         "Figure14 INTEGER, Figure15 INTEGER, Figure16 INTEGER, Figure17 INTEGER, Figure18 INTEGER, "
         "Figure19 INTEGER, PRIMARY KEY (ClientId, CoreId))"},
    };
    // The array converts to std::span<const UnownedTable> with its extent taken from the array, so
    // the size is exact and no terminator entry is needed.
    return tables;
}

}  // namespace mmdb::embedded
