// Libraries: the media created for a library: new cartridges found in its slots, the placeholder
// media of a stand-alone drive pool, and media for an off-site shelf.
#include <algorithm>
#include <cstring>
#include <list>
#include <string>

#include "Db/Proc/MMS2GenerateBarCode.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaTypeDB.h"
#include "MediaManager/DBInterface/MMRecordingFormatsDB.h"
#include "MediaManager/DBInterface/MMSlotDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Util/SafeString.h"

namespace {

// Status codes passed to setError for the failures below.
constexpr int kStatusNoRecordingFormats = 281;
constexpr int kStatusNoMediaType = 390;
constexpr int kStatusNoNewMediaSlot = 335;
constexpr int kStatusUnknownLibraryType = 265;
constexpr const char kDuplicateSuffix[] = "_DUPLICATE_LS";
// IsOMLWritten value stored on media created from slots.
constexpr int kIdentifiedOmlWritten = 2;
// MediaLocation stored on media created for a shelf.
constexpr int kOutsideLibrary = 3;

// Slots marked by an inventory as holding a copy of a barcode seen elsewhere.
bool isDuplicateMarked(const char* barcode) {
    // The suffix length leaves out the terminator, and the barcode must be strictly longer than
    // the suffix. For "ABC123_DUPLICATE_LS" the length is 19 and the suffix is 13, so the
    // comparison starts at offset 6. A barcode that is only the suffix is not marked.
    const std::size_t length = std::strlen(barcode);
    const std::size_t suffix = sizeof kDuplicateSuffix - 1;
    return length > suffix && std::strcmp(barcode + length - suffix, kDuplicateSuffix) == 0;
}

// Media types whose placeholder media take a fixed recording format.
int fixedFormatOf(int mediaTypeId) {
    // Any other type gives 0, which makes identifyDummyMedia fall back to the drive pool's first
    // recording format.
    switch (mediaTypeId) {
        case 2008: return 128;
        case 2006: return 127;
        case 2010: return 129;
        default: return 0;
    }
}

}  // namespace

MmStatus MMLibraryDB::identifyDummyMedia(int libraryId, int drivePoolId, int spareGroupId, int& mediaId,
                                         DBtran* tran) {
    // All steps run inside the lambda given to runInTransaction with tran and use the transaction
    // it passes as use. The lambda's return becomes this method's status.
    return runInTransaction(tran, [&](DBtran* use) -> MmStatus {
        MMRecordingFormatsDB formats(*getLogger());
        MMRecordingFormats_t* list = nullptr;
        int count = 0;
        if (formats.getRecFmtsForDrvPool(drivePoolId, list, count, use) != 0) {
            getErrCodeAndString(formats);
            return -1;
        }
        // The first format is copied out before the list is freed, so the list is released even
        // when it is empty and the call then fails.
        const int firstFormat = count > 0 ? list[0].RecordingFormatId : 0;
        formats.DeleteList(list, __FILE__, __LINE__);
        if (count == 0) {
            setError(kStatusNoRecordingFormats);
            return -1;
        }
        MMLibrary_t library;
        if (getInfo(libraryId, library, nullptr) != 0) return -1;
        // The library's default media type is used when it is 1 or more; otherwise the drive
        // pool's desired media type is fetched.
        int mediaTypeId = library.DefaultMediaTypeId;
        if (mediaTypeId < 1) {
            MMMediaTypeDB types(*getLogger());
            MMMediaType_t type;
            if (types.getDesiredMedTypeForDrvPool(drivePoolId, type, use) != 0) {
                setError(kStatusNoMediaType);
                return -1;
            }
            mediaTypeId = type.MediaTypeId;
        }
        const int fixed = fixedFormatOf(mediaTypeId);
        MMMedia_t media;
        media.LibraryId = libraryId;
        media.MediaTypeId = mediaTypeId;
        media.SpareGroupId = spareGroupId;
        std::snprintf(media.BarCode, sizeof media.BarCode, "%s", "StdAln");
        media.MediaLocation = 3;
        MMMediaDB adder(*getLogger());
        // A type with a fixed format uses it; otherwise the drive pool's first format is used.
        if (adder.addDummyMedia(media, fixed != 0 ? fixed : firstFormat, nullptr, mediaId, use) != 0) {
            getErrCodeAndString(adder);
            return -1;
        }
        return 0;
    });
}

// ---- New media in the library's slots -------------------------------------------------------------

bool MMLibraryDB::barcodeIsNew(const char* barcode, bool& isNew) {
    // Returns false only when a lookup fails. isNew is true only when exactly one slot holds the
    // barcode and no media row has it. One slot and no media counts as new; two slots, or an
    // existing media row, do not.
    MMSlotDB slots(*getLogger());
    MMSlot_t* slotList = nullptr;
    int slotCount = 0;
    if (slots.getListByBarcode(barcode, slotList, slotCount, nullptr) != 0) {
        getErrCodeAndString(slots);
        return false;
    }
    slots.DeleteList(slotList, __FILE__, __LINE__);
    MMMediaDB media(*getLogger());
    MMMedia_t* mediaList = nullptr;
    int mediaCount = 0;
    if (media.getListByBarcode(barcode, mediaList, mediaCount, nullptr) != 0) {
        getErrCodeAndString(media);
        return false;
    }
    media.DeleteList(mediaList, __FILE__, __LINE__);
    isNew = slotCount == 1 && mediaCount == 0;
    return true;
}

MmStatus MMLibraryDB::identifySlots(const IdentifyMedParams& params, const IdentifyGUIDs* guids, const int* slotIds,
                                    int count, int& identified, DBtran* tran) {
    identified = 0;
    // After begin succeeds, every exit goes through work.fail or work.finish, so the transaction
    // is always ended.
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    DBtran* use = work.get();
    MMSlotDB slots(*getLogger());
    MMSlot_t* newSlots = nullptr;
    int newCount = 0;
    if (slots.getNewMediaList(params.LibraryId, newSlots, newCount, use) != 0) {
        getErrCodeAndString(slots);
        return work.fail();
    }
    // Frees the new-slot list and ends the transaction with the given status; every return after
    // the list is fetched uses it.
    auto done = [&](MmStatus answer) {
        slots.DeleteList(newSlots, __FILE__, __LINE__);
        return work.finish(answer);
    };
    if (newCount == 0) {
        setError(kStatusNoNewMediaSlot);
        return done(-1);
    }
    MMRecordingFormatsDB formats(*getLogger());
    MMRecordingFormats_t* formatList = nullptr;
    int formatCount = 0;
    if (formats.getRecFmtsForMedType(params.LibraryId, params.MediaTypeId, formatList, formatCount, use) != 0) {
        getErrCodeAndString(formats);
        return done(-1);
    }
    // This single format, the first one for the library's media type, is used for every media
    // created in this call.
    const int recordingFormat = formatCount > 0 ? formatList[0].RecordingFormatId : 0;
    formats.DeleteList(formatList, __FILE__, __LINE__);
    if (formatCount == 0) {
        setError(kStatusNoRecordingFormats);
        return done(-1);
    }

    MMMediaDB media(*getLogger());
    // By slot ids every given id is examined; the library's own list is bounded by count.
    const int examined = slotIds != nullptr ? count : std::min(count, newCount);
    // With a count of 10 and 4 new slots, the whole-library mode examines 4 slots. In slot-id
    // mode, ids not found among the new slots are skipped, and guids is never passed.
    for (int i = 0; i < examined; ++i) {
        const MMSlot_t* slot = nullptr;
        if (slotIds != nullptr) {
            for (int k = 0; k < newCount && slot == nullptr; ++k)
                if (newSlots[k].SlotId == slotIds[i]) slot = &newSlots[k];
            if (slot == nullptr) continue;
        } else {
            slot = &newSlots[i];
            // Only the whole-library mode skips slots marked as duplicates.
            if (isDuplicateMarked(slot->BarCode)) continue;
        }
        const IdentifyGUIDs* guid = guids != nullptr ? &guids[i] : nullptr;
        // A supplied guid bypasses the newness check, and its barcode is used in place of the
        // slot's.
        if (guid == nullptr) {
            bool isNew = false;
            if (!barcodeIsNew(slot->BarCode, isNew)) return done(-1);
            if (!isNew) continue;
        }
        MMMedia_t row;
        row.LibraryId = params.LibraryId;
        row.MediaTypeId = params.MediaTypeId;
        row.SpareGroupId = params.SpareGroupId;
        zkstrcpy(row.BarCode, guid != nullptr ? guid->barcode : slot->BarCode, 256);
        row.IsOMLWritten = kIdentifiedOmlWritten;
        int mediaId = 0;
        if (media.addMedia(row, recordingFormat, guid, mediaId, use) != 0) {
            getErrCodeAndString(media);
            return done(-1);
        }
        // The slot is linked to the media id just created. A failure here ends the whole call with
        // -1.
        if (slots.declareMediaKnown(slot->SlotId, mediaId, use) != 0) {
            getErrCodeAndString(slots);
            return done(-1);
        }
        // Counts only slots that received media; skipped slots leave it unchanged.
        ++identified;
    }
    // Barcode-pattern distribution runs only for whole-library identification; its status is not
    // checked.
    if (slotIds == nullptr) media.distributeMediaOnBarcodePatterns(params.LibraryId, use);
    return done(0);
}

MmStatus MMLibraryDB::identifyNewMedia(const IdentifyMedParams& params, const IdentifyGUIDs* guids, int count,
                                       int& identified, DBtran* tran) {
    return identifySlots(params, guids, nullptr, count, identified, tran);
}

MmStatus MMLibraryDB::identifyNewMediaBySlotId(const IdentifyMedParams& params, const int* slotIds, int count,
                                               int& identified, DBtran* tran) {
    // A null array is refused here because identifySlots treats a null slotIds as whole-library
    // mode.
    if (slotIds == nullptr) return -1;
    return identifySlots(params, nullptr, slotIds, count, identified, tran);
}

// ---- Shelf media --------------------------------------------------------------------------------------

MmStatus MMLibraryDB::createMediaForShelf(int libraryId, int spareGroupId, const char* barcodePattern, int count,
                                          int exportLocationId, int& created, DBtran* tran) {
    // The generator's rows are gathered until getNextRow returns anything other than kOk. A null
    // pattern is sent as an empty string.
    MMS2GenerateBarCode call(nullptr);
    call.setIsolationType(4);
    call.setValues(barcodePattern != nullptr ? barcodePattern : "", count);
    std::list<std::string> barcodes;
    int state = 0;
    while (getNextRow(call, &state, -1, 0) == mmdb::db::kOk) barcodes.emplace_back(call.getDataPtr()->r_barcode);
    return createMediaForShelf(libraryId, spareGroupId, barcodes, exportLocationId, created, tran);
}

MmStatus MMLibraryDB::createMediaForShelf(int libraryId, int spareGroupId, std::list<std::string> barcodes,
                                          int exportLocationId, int& created, DBtran* tran) {
    created = 0;
    MMSpareGroupDB spares(*getLogger());
    MMSpareGroup_t pool;
    // An id of 1 or more selects that spare group; otherwise the library's default is used. The
    // group supplies the media type and spare group id for every new row.
    if ((spareGroupId >= 1 ? spares.getInfo(spareGroupId, pool, nullptr)
                           : spares.getDefaultSpareGrp(libraryId, pool, nullptr)) != 0)
        return -1;
    MMSlotDB slots(*getLogger());
    MMMediaDB media(*getLogger());
    for (const std::string& barcode : barcodes) {
        MMMedia_t row;
        row.LibraryId = libraryId;
        row.MediaTypeId = pool.MediaTypeId;
        row.SpareGroupId = pool.SpareGroupId;
        zkstrcpy(row.BarCode, barcode.c_str(), 256);
        row.MediaLocation = kOutsideLibrary;
        row.ExportLocationId = exportLocationId;
        MMSlot_t* slotList = nullptr;
        int slotCount = 0;
        // A barcode is skipped when either lookup fails, or when it is already in a slot or a
        // media row. The method still returns 0 even if every barcode is skipped.
        if (slots.getListByBarcode(row.BarCode, slotList, slotCount, nullptr) != 0) continue;
        slots.DeleteList(slotList, __FILE__, __LINE__);
        if (slotCount > 0) continue;
        MMMedia_t* mediaList = nullptr;
        int mediaCount = 0;
        if (media.getListByBarcode(row.BarCode, mediaList, mediaCount, nullptr) != 0) continue;
        media.DeleteList(mediaList, __FILE__, __LINE__);
        if (mediaCount > 0) continue;
        // A separate OwnTransaction is opened for each barcode. A failed begin, add or commit
        // skips that barcode without counting it.
        OwnTransaction work(*this, tran);
        if (work.begin() != 0) continue;
        int mediaId = 0;
        if (media.addMedia(row, 0, nullptr, mediaId, work.get()) != 0) {
            work.fail();
            continue;
        }
        if (work.commit() != 0) continue;
        ++created;
    }
    // Redistribution by barcode pattern happens only when something was created and no explicit
    // spare group was given.
    if (created > 0 && spareGroupId <= 0) media.distributeMediaOnBarcodePatterns(libraryId, nullptr);
    return 0;
}

MmStatus MMLibraryDB::shouldMediaBeIn(int libraryTypeId, bool& in) {
    // Type ids from 1 up to kTypeMagnetic set in to true, and the two stand-alone types set it to
    // false. Any other id sets kStatusUnknownLibraryType, leaves in unchanged and returns -1.
    if (libraryTypeId >= 1 && libraryTypeId <= mmdb::library::kTypeMagnetic) {
        in = true;
        return 0;
    }
    if (libraryTypeId == mmdb::library::kTypeStandAlone || libraryTypeId == mmdb::library::kTypeStandAloneOptical) {
        in = false;
        return 0;
    }
    setError(kStatusUnknownLibraryType);
    return -1;
}
