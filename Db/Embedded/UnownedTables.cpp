#include "Db/Embedded/UnownedTables.h"

namespace mmdb::embedded {

std::span<const UnownedTable> unownedTables() {
    static const UnownedTable tables[] = {
        // Which archive file each chunk holds data of.
        {"archChunkMapping",
         "CREATE TABLE IF NOT EXISTS archChunkMapping (archChunkId INTEGER NOT NULL, archFileId INTEGER NOT NULL)"},
        {"APP_ClientProp",
         "CREATE TABLE IF NOT EXISTS APP_ClientProp (componentNameId INTEGER NOT NULL, attrName TEXT COLLATE MMTEXT, "
         "attrVal TEXT COLLATE MMTEXT, modified INTEGER NOT NULL DEFAULT 0)"},
        {"APP_CredentialAssoc",
         "CREATE TABLE IF NOT EXISTS APP_CredentialAssoc (id INTEGER PRIMARY KEY, credentialId INTEGER NOT NULL, "
         "entityId INTEGER NOT NULL, entityType INTEGER NOT NULL)"},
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
         "flag INTEGER NOT NULL)"},
        {"JMAdminJobStatsTable",
         "CREATE TABLE IF NOT EXISTS JMAdminJobStatsTable (JobId INTEGER NOT NULL, Status INTEGER NOT NULL, "
         "opType INTEGER NOT NULL)"},
        {"TM_SubTask",
         "CREATE TABLE IF NOT EXISTS TM_SubTask (subTaskId INTEGER PRIMARY KEY, taskId INTEGER NOT NULL, "
         "operationType INTEGER NOT NULL)"},
        {"TM_SubTaskOptions",
         "CREATE TABLE IF NOT EXISTS TM_SubTaskOptions (subTaskId INTEGER NOT NULL, optionId INTEGER NOT NULL, "
         "value TEXT COLLATE MMTEXT)"},
        {"ntnotificationrule",
         "CREATE TABLE IF NOT EXISTS ntnotificationrule (id INTEGER PRIMARY KEY, alertTypeId INTEGER NOT NULL)"},
        {"ntselcriteria",
         "CREATE TABLE IF NOT EXISTS ntselcriteria (ruleId INTEGER NOT NULL, availCriteriaId INTEGER NOT NULL)"},
    };
    return tables;
}

}  // namespace mmdb::embedded
