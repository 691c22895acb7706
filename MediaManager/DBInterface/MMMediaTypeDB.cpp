/*
 * Reads and updates rows of table MMMediaType by building SQL WHERE text and handing it to the
 * base class's row templates. Most look-ups go through one of two private formatters: rowBy for
 * one record and listBy for a list. Each prints a single integer key into a 4,096-byte buffer and
 * passes it to getRowForQuery or GetListForQuery, which call rowForQuery or listForQuery with no
 * transaction. Only setInfo goes through executeUpdateQuery with the caller's transaction. Lists
 * are released through DeleteList.
 */
#include "MediaManager/DBInterface/MMMediaTypeDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

namespace {

// Ascending IsWormMedia puts the lower flag value first, then higher ids lead within each flag
// value. For types 3 and 7 with flag 0 and type 5 with flag 1, the list reads 7, 3, 5.
constexpr const char* kUsableOrder = "IsWormMedia, MediaTypeId DESC";
// Cleaning lists ignore the WORM flag and sort by id alone.
constexpr const char* kCleaningOrder = "MediaTypeId DESC";

}  // namespace

MMMediaTypeDB::MMMediaTypeDB(MMDebug& logger) { initBase(logger, "MMMediaTypeDB"); }

MMMediaTypeDB::~MMMediaTypeDB() = default;

// Reads run on their own, whatever transaction the caller holds.
MmStatus MMMediaTypeDB::getRowForQuery(char* where, MMMediaType_t& type, DBtran*) {
    return rowForQuery<MMMediaType>(where, type, nullptr);
}

MmStatus MMMediaTypeDB::GetListForQuery(char* where, char* orderBy, MMMediaType_t*& list, int& count, DBtran*,
                                        const char* file, int line) {
    // file and line are forwarded unchanged; the transaction argument is dropped, as in
    // getRowForQuery.
    return listForQuery<MMMediaType>(where, orderBy, list, count, nullptr, file, line);
}

MmStatus MMMediaTypeDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    // This is the one frame call that passes the caller's transaction through, so setInfo's update
    // runs inside it.
    return updateForQuery<MMMediaType>(where, set, tran);
}

void MMMediaTypeDB::DeleteList(MMMediaType_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

void MMMediaTypeDB::isMedTypeMagnetic(int mediaTypeId, bool& isMagnetic) {
    // The flag is cleared first, so every id but 10001 answers false without the caller presetting
    // it.
    isMagnetic = false;
    if (mediaTypeId == 10001) isMagnetic = true;
}

MmStatus MMMediaTypeDB::rowBy(const char* whereFormat, int key, MMMediaType_t& type) {
    // whereFormat must hold exactly one %d for key; the limit handed to the formatter is sizeof
    // where - 1 (4,095), which leaves the last byte spare.
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, whereFormat, key);
    return getRowForQuery(where, type, nullptr);
}

MmStatus MMMediaTypeDB::listBy(const char* whereFormat, int key, const char* orderBy, MMMediaType_t*& list,
                               int& count) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, whereFormat, key);
    // The order texts are string literals; the const_cast only satisfies GetListForQuery's char*
    // parameter, so the callee must not write through it.
    return GetListForQuery(where, const_cast<char*>(orderBy), list, count, nullptr, __FILE__, __LINE__);
}

MmStatus MMMediaTypeDB::getInfo(int mediaTypeId, MMMediaType_t& type, DBtran*) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "MediaTypeId", mediaTypeId);
    return getRowForQuery(where, type, nullptr);
}

MmStatus MMMediaTypeDB::getInfo(const char* name, MMMediaType_t& type, DBtran*) {
    // A null name stops before any formatting: MM_STATUS_NULL_ARGUMENT is recorded and -1
    // returned.
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    // The name is placed between single quotes as given: Tape becomes MediaTypeName = 'Tape'.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = '%s'", "MediaTypeName", name);
    return getRowForQuery(where, type, nullptr);
}

MmStatus MMMediaTypeDB::getInfoBySideId(int mediaSideId, MMMediaType_t& type, DBtran*) {
    // The query goes from side to media to type. A side id with no media row makes the subquery
    // empty, so the comparison matches nothing and the read fails like any missing row.
    return rowBy("MediaTypeId = (select M.MediaTypeId from MMMedia as M, MMMediaSide as MS where M.MediaId = "
                 "MS.MediaId AND MS.MediaSideId = %d)",
                 mediaSideId, type);
}

MmStatus MMMediaTypeDB::getInfoByMediaId(int mediaId, MMMediaType_t& type, DBtran*) {
    return rowBy("MediaTypeId = (select M.MediaTypeId from MMMedia as M where M.MediaId = %d)", mediaId, type);
}

MmStatus MMMediaTypeDB::getDesiredMedTypeForDrvPool(int drivePoolId, MMMediaType_t& type, DBtran*) {
    // It uses IN rather than = because the pool's drives can yield several default types, any of
    // which satisfies the match.
    return rowBy("MediaTypeId in (select DT.DefaultMediaTypeId from MMDriveType AS DT, MMDrive as D, MMDrivePool as "
                 "DP where DT.DriveTypeId = D.DriveTypeId AND D.MasterPoolId = DP.MasterPoolId AND DP.DrivePoolId = %d)",
                 drivePoolId, type);
}

MmStatus MMMediaTypeDB::getDesiredMedTypeForDriveType(int driveTypeId, MMMediaType_t& type, DBtran*) {
    return rowBy("MediaTypeId in (select DT.DefaultMediaTypeId from MMDriveType AS DT where DT.DriveTypeId = %d)",
                 driveTypeId, type);
}

MmStatus MMMediaTypeDB::getList(MMMediaType_t*& list, int& count, DBtran*) {
    // A writable array is used instead of a literal because GetListForQuery takes char*; no order
    // text is passed.
    char where[] = "MediaTypeId > 0";
    return GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__);
}

MmStatus MMMediaTypeDB::getMediaTypesForLib(int libraryId, MMMediaType_t*& list, int& count, DBtran*) {
    // The chain runs from library to its master pools, their drives, the drives' types, and the
    // recording formats of those types. IN collapses repeats, so a type shared by many drives
    // appears once.
    return listBy("MediaTypeId in (select RFMT.MediaTypeId from MMRecFmtMedTyp as RFMT, MMDrive as D, MMMasterPool as "
                  "MP where RFMT.DriveTypeId = D.DriveTypeId AND D.MasterPoolId = MP.MasterPoolId AND MP.LibraryId = %d)",
                  libraryId, kUsableOrder, list, count);
}

MmStatus MMMediaTypeDB::getMedTypesForDrvPool(int drivePoolId, MMMediaType_t*& list, int& count, DBtran*) {
    return listBy("MediaTypeId in (select RFMT.MediaTypeId from MMRecFmtMedTyp as RFMT, MMDrive as D, MMDrivePool as "
                  "DP where RFMT.DriveTypeId = D.DriveTypeId AND D.MasterPoolId = DP.MasterPoolId AND DP.DrivePoolId = "
                  "%d)",
                  drivePoolId, kUsableOrder, list, count);
}

MmStatus MMMediaTypeDB::getMedTypesForDriveType(int driveTypeId, MMMediaType_t*& list, int& count, DBtran*) {
    return listBy("MediaTypeId in (select RFMT.MediaTypeId from MMRecFmtMedTyp as RFMT where RFMT.DriveTypeId = %d)",
                  driveTypeId, kUsableOrder, list, count);
}

MmStatus MMMediaTypeDB::getCleaningTypesForLib(int libraryId, MMMediaType_t*& list, int& count, DBtran*) {
    // Same chain as getMediaTypesForLib, but it selects the CleaningMediaTypeId column of each
    // recording format.
    return listBy("MediaTypeId in (select RFMT.CleaningMediaTypeId from MMRecFmtMedTyp as RFMT, MMDrive as D, "
                  "MMMasterPool as MP where RFMT.DriveTypeId = D.DriveTypeId AND D.MasterPoolId = MP.MasterPoolId AND "
                  "MP.LibraryId = %d)",
                  libraryId, kCleaningOrder, list, count);
}

MmStatus MMMediaTypeDB::getCleaningTypesForDrvPool(int drivePoolId, MMMediaType_t*& list, int& count, DBtran*) {
    return listBy("MediaTypeId in (select RFMT.CleaningMediaTypeId from MMRecFmtMedTyp as RFMT, MMDrive as D, "
                  "MMDrivePool as DP where RFMT.DriveTypeId = D.DriveTypeId AND D.MasterPoolId = DP.MasterPoolId AND "
                  "DP.DrivePoolId = %d)",
                  drivePoolId, kCleaningOrder, list, count);
}

MmStatus MMMediaTypeDB::getCleaningTypesForDrvType(int driveTypeId, MMMediaType_t*& list, int& count, DBtran*) {
    return listBy("MediaTypeId in (select RFMT.CleaningMediaTypeId from MMRecFmtMedTyp as RFMT where "
                  "RFMT.DriveTypeId = %d)",
                  driveTypeId, kCleaningOrder, list, count);
}

MmStatus MMMediaTypeDB::setInfo(MMMediaType_t& type, DBtran* tran) {
    char where[4096];
    char set[4096];
    // Id 4 named X gives MediaTypeId = 4 AND MediaTypeName = 'X'. Thresholds 10, 2, 50, 36 and 5
    // fill the five columns in the order listed, so set reads NumberOfSoftErrorsThreshold = 10,
    // NumberOfHardErrorsThreshold = 2, and so on to ShortLengthDurabilityThreshold = 5.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaTypeId = %d AND MediaTypeName = '%s'",
                      type.MediaTypeId, type.MediaTypeName);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d, %s = %d, %s = %d, %s = %d",
                      "NumberOfSoftErrorsThreshold", type.NumberOfSoftErrorsThreshold, "NumberOfHardErrorsThreshold",
                      type.NumberOfHardErrorsThreshold, "NumberOfReUsesThreshold", type.NumberOfReUsesThreshold,
                      "MonthsInUseThreshold", type.MonthsInUseThreshold, "ShortLengthDurabilityThreshold",
                      type.ShortLengthDurabilityThreshold);
    return executeUpdateQuery(where, set, tran);
}
