/*
 * Reads recording formats only; no method here inserts, updates or deletes. Every read ignores the
 * caller's transaction and passes none to the base templates. Lookups by drive pool, master pool,
 * drive type, library or media type each build an IN subquery over MMRecFmtMedTyp joined to drive
 * tables. listBy runs that subquery with the highest RecordingFormatId first. Two helpers answer
 * fixed per-id decisions without any database access.
 */
#include "MediaManager/DBInterface/MMRecordingFormatsDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMRecordingFormatsDB::MMRecordingFormatsDB(MMDebug& logger) { initBase(logger, "MMRecordingFormatsDB"); }

MMRecordingFormatsDB::~MMRecordingFormatsDB() = default;

// Reads run on their own, whatever transaction the caller holds.
MmStatus MMRecordingFormatsDB::getRowForQuery(char* where, MMRecordingFormats_t& format, DBtran*) {
    // The transaction parameter is unnamed and replaced by nullptr, so a row read here never sees
    // changes that are still uncommitted in the caller's transaction.
    return rowForQuery<MMRecordingFormats>(where, format, nullptr);
}

MmStatus MMRecordingFormatsDB::GetListForQuery(char* where, char* orderBy, MMRecordingFormats_t*& list, int& count,
                                               DBtran*, const char* file, int line) {
    // Also drops the transaction, so all lists are read on their own as well.
    return listForQuery<MMRecordingFormats>(where, orderBy, list, count, nullptr, file, line);
}

void MMRecordingFormatsDB::DeleteList(MMRecordingFormats_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

MmStatus MMRecordingFormatsDB::listBy(char* where, MMRecordingFormats_t*& list, int& count) {
    // Every filtered list from the lookups below comes out in descending id order. getList keeps
    // the default order instead.
    char order[] = "RecordingFormatId DESC";
    return GetListForQuery(where, order, list, count, nullptr, __FILE__, __LINE__);
}

MmStatus MMRecordingFormatsDB::getInfo(int recordingFormatId, MMRecordingFormats_t& format, DBtran*) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "RecordingFormatId", recordingFormatId);
    return getRowForQuery(where, format, nullptr);
}

MmStatus MMRecordingFormatsDB::getInfo(const char* name, MMRecordingFormats_t& format, DBtran*) {
    // A null name answers 109 before any text is formatted.
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    // The name is placed between single quotes, so it is matched as a text value.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = '%s'", "RecordingFormatName", name);
    return getRowForQuery(where, format, nullptr);
}

MmStatus MMRecordingFormatsDB::getList(MMRecordingFormats_t*& list, int& count, DBtran*) {
    // Excludes ids of 0 and below.
    char where[] = "RecordingFormatId > 0";
    return GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__);
}

MmStatus MMRecordingFormatsDB::getRecFmtsForDrvPool(int drivePoolId, MMRecordingFormats_t*& list, int& count,
                                                    DBtran*) {
    char where[4096];
    // Path for a drive pool: pool → master pool → drives in it → their drive types → formats of
    // those types. Pool 4 lists the formats of every drive type present in pool 4's master pool.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "RecordingFormatId IN (select RFMT.RecordingFormatId from MMRecFmtMedTyp as RFMT, MMDrive as D, "
                      "MMDrivePool as DP where RFMT.DriveTypeId = D.DriveTypeId AND D.MasterPoolId = DP.MasterPoolId "
                      "AND DP.DrivePoolId = %d)",
                      drivePoolId);
    return listBy(where, list, count);
}

MmStatus MMRecordingFormatsDB::getRecFmtsForMasterPool(int masterPoolId, MMRecordingFormats_t*& list, int& count,
                                                       DBtran*) {
    char where[4096];
    // Same as the drive-pool form without the drive-pool join, so every drive in master pool
    // masterPoolId counts.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "RecordingFormatId IN (select RFMT.RecordingFormatId from MMRecFmtMedTyp as RFMT, MMDrive as D "
                      "where RFMT.DriveTypeId =  D.DriveTypeId AND D.MasterPoolId = %d)",
                      masterPoolId);
    return listBy(where, list, count);
}

MmStatus MMRecordingFormatsDB::getRecFmtsForDrvType(int driveTypeId, MMRecordingFormats_t*& list, int& count,
                                                    DBtran*) {
    char where[4096];
    // Needs no drive table: formats come straight from the pairings with the drive type.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "RecordingFormatId IN (select RFMT.RecordingFormatId from MMRecFmtMedTyp as RFMT where "
                      "RFMT.DriveTypeId = %d)",
                      driveTypeId);
    return listBy(where, list, count);
}

MmStatus MMRecordingFormatsDB::getRecFmtsForLibrary(int libraryId, MMRecordingFormats_t*& list, int& count,
                                                    DBtran*) {
    char where[4096];
    // Reaches drives through every master pool of the library. A format counts once even if
    // several drives share its type.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "RecordingFormatId IN (select RFMT.RecordingFormatId from MMRecFmtMedTyp as RFMT, MMDrive as D, "
                      "MMMasterPool as MP where RFMT.DriveTypeId = D.DriveTypeId AND D.MasterPoolId = MP.MasterPoolId "
                      "AND MP.LibraryId = %d)",
                      libraryId);
    return listBy(where, list, count);
}

MmStatus MMRecordingFormatsDB::getRecFmtsForMedType(int libraryId, int mediaTypeId, MMRecordingFormats_t*& list,
                                                    int& count, DBtran*) {
    char where[4096];
    // mediaTypeId is passed twice, so a format matches when the type is either its media type or
    // its cleaning media type. Its drive type must also be present in a drive of the library.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "RecordingFormatId in (select RecordingFormatId from MMRecFmtMedTyp where (MediaTypeId = %d or "
                      "CleaningMediaTypeId = %d) AND DriveTypeId in (select D.DriveTypeId from MMDrive as D, "
                      "MMMasterPool as MP where D.MasterPoolId = MP.MasterPoolId and  MP.LibraryId = %d))",
                      mediaTypeId, mediaTypeId, libraryId);
    return listBy(where, list, count);
}

void MMRecordingFormatsDB::setInitialized(int recordingFormatId, bool& initialized) {
    // initialized is false for exactly the four listed ids and true for every other id, including
    // ids that are not in the table.
    initialized = !(recordingFormatId == 10001 || recordingFormatId == 20001 || recordingFormatId == 20020 ||
                    recordingFormatId == 20030);
}

void MMRecordingFormatsDB::createDefaultVolume(int recordingFormatId, bool& create) {
    // create is false only for 10001; 20001 and the other ids give true.
    create = recordingFormatId != 10001;
}
