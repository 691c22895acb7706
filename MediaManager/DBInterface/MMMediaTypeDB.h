#pragma once

// Media types: the catalogue of table MMMediaType (name, cleaning and write-once marks, sides,
// native capacity, reader and writer limits, and the five wear thresholds media and sides are
// judged against). Reads one type by number, name, media side or media; lists the types, and
// the cleaning types, that the drives of a library, a drive pool or a drive type can use; reads
// the default type of a drive pool or drive type; updates the five thresholds of one type.
//
//   MMMediaTypeDB types(log);
//   MMMediaType_t type;
//   if (types.getInfoBySideId(sideId, type, nullptr) == 0) limit = type.ShortLengthDurabilityThreshold;
//
// Reads never run in the caller's transaction: they run on their own at isolation type 4,
// whatever DBtran* is passed. setInfo runs in the caller's transaction. Answers 0, or -1 with
// the status in the error state (261 no row, 109 null name, list statuses of the base, 289).
// Type 10001 is magnetic (disk) media. One object serves one thread at a time.

#include "Db/Tbl/MMMediaType.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMMediaTypeDB : public MMBaseDB {
public:
    explicit MMMediaTypeDB(MMDebug& logger);
    ~MMMediaTypeDB() override;

    // ---- Frame ----------------------------------------------------------------------------------
    MmStatus getRowForQuery(char* where, MMMediaType_t& type, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMMediaType_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMMediaType_t*& list, const char* file, int line);
    static void isMedTypeMagnetic(int mediaTypeId, bool& isMagnetic);

    // ---- One type -------------------------------------------------------------------------------
    MmStatus getInfo(int mediaTypeId, MMMediaType_t& type, DBtran* tran);
    MmStatus getInfo(const char* name, MMMediaType_t& type, DBtran* tran);
    MmStatus getInfoBySideId(int mediaSideId, MMMediaType_t& type, DBtran* tran);
    MmStatus getInfoByMediaId(int mediaId, MMMediaType_t& type, DBtran* tran);
    // The default media type of the drives of a drive pool, or of a drive type.
    MmStatus getDesiredMedTypeForDrvPool(int drivePoolId, MMMediaType_t& type, DBtran* tran);
    MmStatus getDesiredMedTypeForDriveType(int driveTypeId, MMMediaType_t& type, DBtran* tran);

    // ---- Lists ----------------------------------------------------------------------------------
    // Every type numbered above 0.
    MmStatus getList(MMMediaType_t*& list, int& count, DBtran* tran);
    // Usable types: non-WORM first, each part highest number first; each type once.
    MmStatus getMediaTypesForLib(int libraryId, MMMediaType_t*& list, int& count, DBtran* tran);
    MmStatus getMedTypesForDrvPool(int drivePoolId, MMMediaType_t*& list, int& count, DBtran* tran);
    MmStatus getMedTypesForDriveType(int driveTypeId, MMMediaType_t*& list, int& count, DBtran* tran);
    // Cleaning types, highest number first.
    MmStatus getCleaningTypesForLib(int libraryId, MMMediaType_t*& list, int& count, DBtran* tran);
    MmStatus getCleaningTypesForDrvPool(int drivePoolId, MMMediaType_t*& list, int& count, DBtran* tran);
    MmStatus getCleaningTypesForDrvType(int driveTypeId, MMMediaType_t*& list, int& count, DBtran* tran);

    // ---- Update ---------------------------------------------------------------------------------
    // Writes the five thresholds of the type whose number and name both match the record; a
    // record whose name differs from the stored one updates nothing and answers 0.
    MmStatus setInfo(MMMediaType_t& type, DBtran* tran);

private:
    MmStatus listBy(const char* whereFormat, int key, const char* orderBy, MMMediaType_t*& list, int& count);
    MmStatus rowBy(const char* whereFormat, int key, MMMediaType_t& type);
};
