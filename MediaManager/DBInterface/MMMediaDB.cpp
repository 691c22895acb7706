/*
 * Implements MMMediaDB's frame for table MMMedia: updates, single-row reads, list reads and list
 * freeing forward to the generic templates updateForQuery, rowForQuery, listForQuery and
 * BaseDeleteList. checkValues vets a new record before insertion. createMedia gives the record a
 * zero-filled description buffer only for the length of the insert.
 */
#include "MediaManager/DBInterface/MMMediaDB.h"

#include <cstring>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMMediaDB::MMMediaDB(MMDebug& logger) { initBase(logger, "MMMediaDB"); }

MMMediaDB::~MMMediaDB() = default;

MmStatus MMMediaDB::executeUpdateQuery(char* where, char* setText, int& rc, DBtran* tran) {
    return updateForQuery<MMMedia>(where, setText, tran, &rc);
}

MmStatus MMMediaDB::checkString(const char* text, int maxLength) { return MMBaseDB::checkString(text, maxLength); }

MmStatus MMMediaDB::checkValues(const MMMedia_t& media) {
    // Stores the status and raises the error flag so getErrorCode() reports it, then answers -1.
    auto refuse = [this](int status) {
        setErrorCode(status);
        setErrorFlag(true);
        return -1;
    };
    // The checks run in order and the first failure decides the status; a non-magnetic media with
    // SpareGroupId 0 reaches 103 only after all earlier checks pass.
    if (media.UniqueId[0] != '\0') return refuse(MM_STATUS_INVALID_ARGUMENT);
    if (media.ExportLocationId < 0) return refuse(MM_STATUS_INVALID_ARGUMENT);
    if (std::strlen(media.BarCode) > 256) return refuse(MM_STATUS_STRING_TOO_LONG);
    if (media.MediaId != 0) return refuse(MM_STATUS_INVALID_ARGUMENT);
    if (media.LibraryId == 0 || media.MediaTypeId == 0) return refuse(MM_STATUS_INVALID_ARGUMENT);
    if (media.SpareGroupId < 0) return refuse(MM_STATUS_INVALID_ARGUMENT);
    if (media.MediaTypeId != mmdb::media::kMagneticMediaType && media.SpareGroupId == 0)
        return refuse(MM_STATUS_INVALID_ARGUMENT);
    return 0;
}

MmStatus MMMediaDB::createMedia(MMMedia_t& media, int& mediaId, DBtran* tran) {
    // The insert is handed a zero-filled description, so the stored description is empty.
    delete[] media.Descript;
    media.Descript = new (std::nothrow) char[4096]();
    if (media.Descript == nullptr) {
        setError(MM_STATUS_ALLOCATION_FAILED);
        return -1;
    }
    const MmStatus answer = insertRow<MMMedia>(media, tran);
    if (answer == 0) mediaId = media.MediaId;
    // The buffer is released on success and on failure alike, so the record never keeps it.
    delete[] media.Descript;
    media.Descript = nullptr;
    return answer;
}

MmStatus MMMediaDB::getRowForQuery(char* where, MMMedia_t& media, DBtran* tran) {
    return rowForQuery<MMMedia>(where, media, tran);
}

MmStatus MMMediaDB::GetListForQuery(char* where, char* orderBy, MMMedia_t*& list, int& count, DBtran* tran,
                                    const char* file, int line) {
    return listForQuery<MMMedia>(where, orderBy, list, count, tran, file, line);
}

void MMMediaDB::DeleteList(MMMedia_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
