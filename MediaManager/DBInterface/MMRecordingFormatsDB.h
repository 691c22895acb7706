#pragma once

// Recording formats: the formats a volume is written in (table MMRecordingFormats), with block
// size and space figures. Reads a format by id or name, lists all of them and those usable by a
// drive pool, a master pool, a drive type, a library or a media type in a library (through the
// link table MMRecFmtMedTyp), and answers two fixed rules about formats.
//
//   MMRecordingFormatsDB formats(log);
//   bool create = false;
//   formats.createDefaultVolume(recordingFormatId, create);   // false only for disk format 10001
//
// Every read runs on its own at isolation type 4, whatever DBtran* the caller passes. Answers 0,
// or -1 with 261 (no row), 109 (null name) or the list statuses of the base. Lists of formats
// usable by something come highest id first, each format once. One object serves one thread.

#include "Db/Tbl/MMRecordingFormats.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMRecordingFormatsDB : public MMBaseDB {
public:
    explicit MMRecordingFormatsDB(MMDebug& logger);
    ~MMRecordingFormatsDB() override;

    MmStatus getRowForQuery(char* where, MMRecordingFormats_t& format, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMRecordingFormats_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMRecordingFormats_t*& list, const char* file, int line);

    MmStatus getInfo(int recordingFormatId, MMRecordingFormats_t& format, DBtran* tran);
    // An empty name is looked up as it is; only null is refused (109).
    MmStatus getInfo(const char* name, MMRecordingFormats_t& format, DBtran* tran);
    // Every format numbered above 0, ascending.
    MmStatus getList(MMRecordingFormats_t*& list, int& count, DBtran* tran);
    MmStatus getRecFmtsForDrvPool(int drivePoolId, MMRecordingFormats_t*& list, int& count, DBtran* tran);
    MmStatus getRecFmtsForMasterPool(int masterPoolId, MMRecordingFormats_t*& list, int& count, DBtran* tran);
    MmStatus getRecFmtsForDrvType(int driveTypeId, MMRecordingFormats_t*& list, int& count, DBtran* tran);
    MmStatus getRecFmtsForLibrary(int libraryId, MMRecordingFormats_t*& list, int& count, DBtran* tran);
    // Formats linked to the media type (as usable or cleaning type) for a drive type of the library.
    MmStatus getRecFmtsForMedType(int libraryId, int mediaTypeId, MMRecordingFormats_t*& list, int& count,
                                  DBtran* tran);

    // Whether a volume created in the format starts initialized: false for 10001, 20001, 20020
    // and 20030, true otherwise.
    static void setInitialized(int recordingFormatId, bool& initialized);
    // Whether a new side in the format gets a default volume at once: false only for 10001.
    static void createDefaultVolume(int recordingFormatId, bool& create);

private:
    MmStatus listBy(char* where, MMRecordingFormats_t*& list, int& count);
};
