// MMMediaDB: how a media row enters the table (inventory and dummy media, their barcodes) and
// leaves it (deleteMedia and the bulk removals of a library), and where media are declared to be
// when a library loses track of them.
#include <cstring>
#include <ctime>
#include <list>
#include <string>

#include "Db/Proc/MMS2AddMedia.h"
#include "Db/Proc/MMS2AddTapeMovement.h"
#include "Db/Proc/MMS2GetStdAlnBarCodeSP.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMConfigsDB.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaSideDB.h"
#include "MediaManager/DBInterface/MMMediaStateHistoryDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMSlotDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Config/ZKPlatformAccessors.h"
#include "Platform/DB/TransactionLock.h"
#include "Platform/Locks/CNamedMutex.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/TaskEngine/CTMEngine.h"

namespace {

constexpr int kStatusNoCentralServer = 501;
constexpr int kStatusNoTarrovin = 64030;
constexpr int kStatusBadBarcode = 1301;
constexpr int kPoolAged = 64;
constexpr int kReasonBarcodeChanged = 9;
constexpr const char* kDummyPrefix = "StdAln";
constexpr const char* kDummyLock = "ZK_MM_DUMMY_MEDIA_LOCK";
constexpr const char* kRemoveAll = "MMMediaDB::removeAllMedia";

}  // namespace

// ---- Adding ----------------------------------------------------------------------------------------

MmStatus MMMediaDB::addMedia(MMMedia_t& media, int recordingFormatId, const IdentifyGUIDs* guids, int& mediaId,
                             DBtran* tran) {
    // A row that fails checkValues or has an empty barcode is rejected before any transaction is
    // opened, so nothing has to be undone.
    if (checkValues(media) != 0) return -1;
    if (media.BarCode[0] == '\0') return -1;
    // A location of 0 is taken as not given and becomes slot.
    if (media.MediaLocation == 0) media.MediaLocation = mmdb::media::kLocationSlot;
    if (guids != nullptr) {
        // The buffer is one byte longer than the GUID field and zero-filled, so the copy is
        // terminated even when all GUID bytes are used.
        char guid[sizeof guids->GUID + 1] = {};
        std::memcpy(guid, guids->GUID, sizeof guids->GUID);  // read within its 33 bytes
        zkstrcpy(media.ExternalGUID, guid, sizeof media.ExternalGUID);
    }
    MMDebug& logger = *getLogger();
    // Every exit after this point goes through work, and the later calls get work.get() as their
    // transaction.
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;

    ZKPI_PlatformBase platform;
    platform.setFocus(ZKPI_Focus::getFocus());
    // An empty central host name fails the add with 501 before the client name is read.
    if (platform.getQuenwoldHostName().empty()) {
        setError(kStatusNoCentralServer);
        return work.fail();
    }
    char clientName[1024];
    // The client name is copied into a fixed buffer bounded by its size before the lookup uses it.
    zkstrcpy(clientName, platform.getQuenwoldClientName().c_str(), sizeof clientName);
    MMMiscDB misc(logger);
    APP_Tarrovin_t tarrovin;
    // The client's tarrovin id is the first value given to the add procedure, so a failed lookup
    // fails the add with 64030.
    if (misc.getTarrovinInfoByClientName(clientName, tarrovin, nullptr) != 0) {
        setError(kStatusNoTarrovin);
        logger.Error("addMedia",
                     "Failed to query tarrovin information. Possible cause: The Quenwold hostname in the registry (%s) "
                     "and database do not match.",
                     clientName);
        return work.fail();
    }
    {
        MMS2AddMedia call(work.get());
        call.setValues(tarrovin.id, media.BarCode, media.MediaTypeId, recordingFormatId, media.LibraryId,
                       media.SpareGroupId, media.MediaLocation, media.IsOMLWritten, media.ExternalGUID,
                       media.ExportLocationId);
        // getOneRow reports only the fetch itself; the procedure's own outcome arrives separately
        // in i_ErrorCode.
        const int rc = getOneRow(call, false, -1, 0);
        if (rc != 0) {
            setError(MM_STATUS_FETCH_FAILED, call.getErrorStr(rc));
            setDBError(rc);
            return work.fail();
        }
        // Zero means the row was added; 1301 is passed on as a barcode error, and any other
        // nonzero code becomes a generic fetch failure.
        const int code = call.getDataPtr()->i_ErrorCode;
        if (code == kStatusBadBarcode) {
            setError(kStatusBadBarcode);
            logger.Error("addMedia",
                         "Barcode [%s] contains Invalid Characters. It should contain Alpha-Numeric Characters Only. "
                         "Error: [%d].",
                         media.BarCode, kStatusBadBarcode);
            return work.fail();
        }
        if (code != 0) {
            setError(MM_STATUS_FETCH_FAILED);
            return work.fail();
        }
        // The new id goes back through mediaId. It is also what the movement record below and
        // addDummyMedia's barcode rewrite use.
        mediaId = call.getDataPtr()->i_MediaId;
    }
    {
        // The movement record is written on its own; its failure never fails the add.
        MMS2AddTapeMovement movement(nullptr);
        // This call is built with no transaction, unlike the add call above, which runs on
        // work.get().
        movement.setValues(mediaId);
        const int rc = getOneRow(movement, false, -1, 0);
        // The failure is logged only for a no-data result or a nonzero procedure error code.
        if (rc == mmdb::db::kNoData || (rc == 0 && movement.getDataPtr()->o_ErrorCode != 0))
            logger.Error("addMedia", "Failed to update State History for media [%s]", media.BarCode);
    }
    return work.commit();
}

MmStatus MMMediaDB::addDummyMedia(MMMedia_t& media, int recordingFormatId, const IdentifyGUIDs* guids, int& mediaId,
                                  DBtran* tran) {
    // The insert and the barcode rewrite run in one transaction, and a failure in either goes
    // through work.fail().
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    // Before the insert, dummy media are given the server's own tarrovin and are marked as OML
    // already written.
    media.origTRtarrovinID = mmdb::media::kOwnTarrovin;
    media.IsOMLWritten = OML_WRITTEN;
    if (addMedia(media, recordingFormatId, guids, mediaId, work.get()) != 0) return work.fail();
    // The barcode given to the insert is provisional. updateBarcode replaces it with a generated
    // one and stores the result back in media.
    if (updateBarcode(mediaId, media, false, work.get()) != 0) return work.fail();
    return work.commit();
}

MmStatus MMMediaDB::updateBarcode(int mediaId, MMMedia_t& media, bool flag, DBtran* tran) {
    // Lock order: the write transaction before the named mutex.
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    // The procedure may derive the barcode from the dummies it sees, and a database without dirty
    // reads shows an earlier adder's barcode only once that adder's transaction has ended: adders
    // queue until then, so no two are given one barcode.
    std::string lockError;
    if (const int rc = mmdb::db::lockUntilTransactionEnds(kDummyLock, lockError); rc != 0) {
        // A failed database lock fails the call with the lock's error text and database status,
        // before the mutex is touched.
        setError(MM_STATUS_UPDATE_FAILED, lockError.c_str());
        setDBError(rc);
        return work.fail();
    }
    // The named mutex is taken second, keeping the order noted above, and is held while the
    // barcode is generated and written.
    CNamedMutex mutex(kDummyLock, nullptr, false);
    mutex.lock(-1, false);

    char text[4096];
    MMS2GetStdAlnBarCodeSP call(nullptr);
    call.setIsolationType(4);
    // flag reaches the procedure as 1 or 0.
    call.setValues(mediaId, flag ? 1 : 0);
    // The procedure's barcode is used when the fetch succeeds. On any failure, a fallback is built
    // from the old barcode, the creation time as ctime text and the id, for example "OLD_<ctime
    // text>_17" for media 17.
    if (getOneRow(call, false, -1, 0) == 0) {
        zkstrcpy(text, call.getDataPtr()->r_barcode, sizeof text);
    } else {
        const std::time_t created = static_cast<std::time_t>(media.CreationTime);
        char when[64] = {};
        ctime_r(&created, when);
        // ctime_r ends its text with a newline. Cutting it keeps the newline out of the barcode.
        if (char* end = std::strrchr(when, '\n')) *end = '\0';
        MMCallMMDBsprintf(__FILE__, __LINE__, text, sizeof text - 1, "%s_%s_%d", media.BarCode, when, mediaId);
    }
    // A text that fails checkString with the 256 limit aborts the call. Each exit after lock()
    // unlocks the mutex explicitly.
    if (checkString(text, 256) != 0) {
        mutex.unlock();
        return work.fail();
    }
    // The generated barcode is copied into the caller's media first, then written to the row by
    // the overload below.
    zkstrcpy(media.BarCode, text, 256);
    const MmStatus answer = updateBarcode(mediaId, media.BarCode, work.get());
    mutex.unlock();
    // The status of the written barcode is handed to work.finish, and its result is this call's
    // result.
    return work.finish(answer);
}

MmStatus MMMediaDB::updateBarcode(int mediaId, const char* barCode, DBtran* tran) {
    char where[4096];
    char set[4096];
    // A null barcode writes an empty string. The value is placed between quotes exactly as given.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = '%s'", "Barcode", barCode ? barCode : "");
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "MediaId", mediaId);
    // Only a failed update fails the call. If the re-read after it fails, the call still returns 0
    // and no history row is written.
    if (updateWhere(where, set, tran) != 0) return -1;
    MMMedia_t row;
    // A separate reader fetches the row without a transaction, only to fill the history entry.
    MMMediaDB reader(*getLogger());
    if (reader.getInfo(mediaId, row, nullptr) != 0) return 0;
    // The history row records the media's current flags as its state, with the barcode-changed
    // reason.
    writeHistory(row, row.MediaFlags, kReasonBarcodeChanged);
    return 0;
}

// ---- Removing --------------------------------------------------------------------------------------

MmStatus MMMediaDB::deleteMedia(int mediaId, DBtran* tran) {
    // Id 0 means nothing to delete, and the call succeeds without opening a transaction.
    if (mediaId == 0) return 0;
    MMDebug& logger = *getLogger();
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    bool pending = false;
    // If the media has a pending action, the task engine handles it first, inside the same
    // transaction; the engine's error is copied on failure.
    if (IsMediaInPendingAction(mediaId, pending, work.get()) != 0) return work.fail();
    if (pending) {
        CTMEngine engine(logger);
        if (engine.RunActionCommand(2, 0, mediaId, 0, work.get()) != 0) {
            getErrCodeAndString(engine);
            return work.fail();
        }
    }
    MMMedia_t row;
    // An id that getInfo cannot read fails the delete before any dependent rows are touched.
    if (getInfo(mediaId, row, nullptr) != 0) return work.fail();
    bool pruned = false;
    int volumeId = 0;
    // Dependent data go first, in this order: backups on the media, its sides, its slot
    // declaration and its drive reference. The media row is deleted last, and each failure copies
    // the helper's error and fails work.
    if (deleteAllBackupsFromOldMedia(mediaId, -1, pruned, volumeId, true, true, work.get(), nullptr) != 0)
        return work.fail();
    MMMediaSideDB sides(logger);
    if (sides.deleteSides(mediaId, work.get()) != 0) {
        getErrCodeAndString(sides);
        return work.fail();
    }
    MMSlotDB slots(logger);
    if (slots.undeclareMedia(mediaId, work.get()) != 0) {
        getErrCodeAndString(slots);
        return work.fail();
    }
    MMDriveDB drives(logger);
    if (drives.unsetMediaIdForMedia(mediaId, work.get()) != 0) {
        getErrCodeAndString(drives);
        return work.fail();
    }
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d", mediaId);
    // A row already gone counts as deleted (the delete's status 287 stays).
    if (deleteForQuery<MMMedia>(where, work.get()) != 0) return work.fail();
    return work.commit();
}

MmStatus MMMediaDB::rehomePoolMedia(int libraryId, DBtran* tran) {
    MMDebug& logger = *getLogger();
    MMMedia_t* list = nullptr;
    int count = 0;
    // These are the media in the library's scratch pools. If the list cannot be read, nothing was
    // allocated and only -1 is returned.
    if (getListInSpareGroupOfLibrary(libraryId, list, count, nullptr) != 0) {
        logger.Debug(kRemoveAll, "Failed to get media list in scratch pools for library [%d] due to error: [%d].",
                     libraryId, getErrorCode());
        return -1;
    }
    MMSpareGroupDB pools(logger);
    // Every error exit after the list was fetched frees it through this lambda.
    auto fail = [&] {
        DeleteList(list, __FILE__, __LINE__);
        return -1;
    };
    // The target pool is looked up once for each run of consecutive media that share a
    // SpareGroupId. For example, pools 5, 5, 7 need two lookups, and the second media of pool 5
    // reuses target.
    int previousPool = 0;
    int target = 0;
    for (int i = 0; i < count; ++i) {
        const MMMedia_t& media = list[i];
        if (media.SpareGroupId != previousPool) {
            MMSpareGroup_t source;
            if (pools.getInfo(media.SpareGroupId, source, nullptr) != 0) {
                getErrCodeAndString(pools);
                logger.Debug(kRemoveAll, "Failed to get Scratch Pool info for SpareGroup [%d], due to error [%d].",
                             media.SpareGroupId, pools.getErrorCode());
                return fail();
            }
            // A media without a library of its own is re-homed in the library it was last written in.
            const int home = media.LibraryId >= 1 ? media.LibraryId : media.LastWriteLibraryId;
            MMSpareGroup_t* candidates = nullptr;
            int found = 0;
            if (pools.getGrpListByMediaType(home, media.MediaTypeId, source.SpareGroupType, candidates, found,
                                            nullptr) != 0) {
                getErrCodeAndString(pools);
                logger.Debug(kRemoveAll,
                             "Failed to get Scratch Pool list for Library [%d], MediaType [%d], SpareGroupType [%d], "
                             "due to error [%d].",
                             home, media.MediaTypeId, source.SpareGroupType, pools.getErrorCode());
                return fail();
            }
            // The first pool of the same media type and pool type in the home library wins. If
            // there is none, a media with no usable library is skipped; otherwise the home
            // library's default pool is used.
            if (found > 0) {
                target = candidates[0].SpareGroupId;
            } else if (media.LibraryId < 1 && media.LastWriteLibraryId <= 0) {
                logger.Debug(kRemoveAll, "LibraryId is invalid for media [%d, %s].. Skip..", media.MediaId,
                             media.BarCode);
                pools.DeleteList(candidates, __FILE__, __LINE__);
                // The skip leaves previousPool unchanged, so the next media repeats the lookups.
                continue;
            } else {
                MMSpareGroup_t defaultPool;
                if (pools.getDefaultSpareGrp(home, defaultPool, nullptr) != 0) {
                    logger.Debug(kRemoveAll, "Failed to get default scratch pool for library [%d] due to error [%d].",
                                 home, pools.getErrorCode());
                    getErrCodeAndString(pools);
                    pools.DeleteList(candidates, __FILE__, __LINE__);
                    return fail();
                }
                target = defaultPool.SpareGroupId;
            }
            pools.DeleteList(candidates, __FILE__, __LINE__);
        }
        // Only the pool id changes, and it is written in tran. All lookups above run without a
        // transaction.
        if (setSpareGroupIdOnly(media.MediaId, target, tran) != 0) {
            logger.Debug(kRemoveAll, "Failed to set scratch pool Id to [%d] for Media [%d, %s] due to error [%d].",
                         target, media.MediaId, media.BarCode, getErrorCode());
            return fail();
        }
        logger.Debug(kRemoveAll, "Moved media [%s] in deconfigured library's scratch pool to Scratch Pool [%d] in "
                                 "Library [%d].",
                     media.BarCode, target, media.LibraryId);
        // The pool is remembered only after a successful move, so the next media of the same pool
        // skips the lookups.
        previousPool = media.SpareGroupId;
    }
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

MmStatus MMMediaDB::readLibraryForRemoval(int libraryId, MMMedia_t*& list, int& count, int& setting,
                                          bool missingIsZero, DBtran* tran) {
    // The library's media list is read first. If the setting read below fails, the list is already
    // filled, and callers free it.
    if (getList(libraryId, list, count, nullptr) != 0) return -1;
    MMConfigsDB configs(*getLogger());
    MMConfigs_t entry;
    // entry.value starts at 0, so a setting that is absent reads as 0 when missingIsZero accepts
    // the no-data result.
    entry.value = 0;
    // With missingIsZero, a no-data result counts as 0. Any other failure, or no data without
    // missingIsZero, fails with the configs error.
    if (configs.getValue(mmdb::configkey::kDoNotDeleteScratchMediaDuringLibraryDeconfig, entry, tran) != 0 &&
        !(missingIsZero && configs.getDBError() == mmdb::db::kNoData)) {
        getErrCodeAndString(configs);
        return -1;
    }
    setting = entry.value;
    return 0;
}

MmStatus MMMediaDB::removeAllMedia(int libraryId, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMMedia_t* list = nullptr;
    int count = 0;
    auto fail = [&] {
        DeleteList(list, __FILE__, __LINE__);
        return work.fail();
    };
    int setting = 0;
    if (readLibraryForRemoval(libraryId, list, count, setting, true, work.get()) != 0) return fail();
    // Any nonzero setting keeps media here, while removeSpareAndExportMedia keeps them only for
    // the value 1.
    const bool kept = setting != 0;
    for (int i = 0; i < count; ++i) {
        const int id = list[i].MediaId;
        // Without the keep setting, media in no group are deleted. For example, setting 0 and
        // IsInMediaGroup 0 lead to deleteMedia. All other media lose their pool, their location
        // and their library.
        if (!kept && list[i].IsInMediaGroup == 0) {
            if (deleteMedia(id, work.get()) != 0) return fail();
        } else if (resetSpareGroup(id, work.get()) != 0 || setExportedButNoLocation(id, work.get()) != 0 ||
                   resetLibraryId(id, work.get()) != 0) {
            return fail();
        }
    }
    DeleteList(list, __FILE__, __LINE__);
    // The first list is freed, and the same pointer is reused for the library's exported media.
    if (getExportedList(libraryId, list, count, work.get()) != 0) return fail();
    for (int i = 0; i < count; ++i)
        if (!kept && list[i].IsInMediaGroup == 0 && deleteMedia(list[i].MediaId, work.get()) != 0) return fail();
    DeleteList(list, __FILE__, __LINE__);
    // Scratch-pool media left in the library are moved to other pools. By this point both lists
    // are freed, so work.fail() is called directly.
    if (rehomePoolMedia(libraryId, work.get()) != 0) return work.fail();
    return work.commit();
}

MmStatus MMMediaDB::removeSpareAndExportMedia(int libraryId, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMMedia_t* list = nullptr;
    int count = 0;
    auto fail = [&] {
        DeleteList(list, __FILE__, __LINE__);
        return work.fail();
    };
    int setting = 0;
    // Here a missing setting is an error, not 0.
    if (readLibraryForRemoval(libraryId, list, count, setting, false, work.get()) != 0) return fail();
    // Only the value 1 keeps media here. For example, 2 counts as not kept here, but as kept in
    // removeAllMedia.
    const bool kept = setting == 1;
    MMSpareGroupDB pools(*getLogger());
    // aged starts true, so a media counts as aged unless isSpareGrpOfType says otherwise. The
    // lambda returns false only when that call fails, after copying its error.
    auto agedPool = [&](const MMMedia_t& media, bool& aged) {
        aged = true;
        if (pools.isSpareGrpOfType(media.SpareGroupId, kPoolAged, aged, nullptr) == 0) return true;
        getErrCodeAndString(pools);
        return false;
    };
    for (int i = 0; i < count; ++i) {
        const MMMedia_t& media = list[i];
        bool aged = true;
        // The pool type is asked only for media in no group.
        if (media.IsInMediaGroup == 0 && !agedPool(media, aged)) return fail();
        // Grouped media, media in an aged pool, and all media when kept lose their pool and
        // location; the rest are deleted. For example, IsInMediaGroup 0, aged false and kept false
        // lead to deleteMedia.
        if (media.IsInMediaGroup != 0 || aged || kept) {
            if (resetSpareGroup(media.MediaId, work.get()) != 0 ||
                setExportedButNoLocation(media.MediaId, work.get()) != 0)
                return fail();
        } else if (deleteMedia(media.MediaId, work.get()) != 0) {
            return fail();
        }
    }
    DeleteList(list, __FILE__, __LINE__);
    if (getExportedList(libraryId, list, count, work.get()) != 0) return fail();
    for (int i = 0; i < count; ++i) {
        const MMMedia_t& media = list[i];
        // Media in a group stay; media in no pool were detached above (or never had one): they
        // are kept, and there is no pool whose type could be asked for.
        if (media.IsInMediaGroup != 0 || media.SpareGroupId == 0) continue;
        bool aged = true;
        if (!agedPool(media, aged)) return fail();
        // Exported media that stay lose only their pool and keep their exported location.
        const MmStatus done =
            aged || kept ? resetSpareGroup(media.MediaId, work.get()) : deleteMedia(media.MediaId, work.get());
        if (done != 0) return fail();
    }
    DeleteList(list, __FILE__, __LINE__);
    return work.commit();
}

MmStatus MMMediaDB::removeAllBlindMediaWithNoOML(std::list<MMMedia_t>& removed, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMMedia_t* list = nullptr;
    int count = 0;
    MMMediaSideDB sides(*getLogger());
    MMMediaSide_t* sideList = nullptr;
    int sideCount = 0;
    // After a failure past begin, removed is cleared together with both lists.
    auto fail = [&] {
        removed.clear();
        sides.DeleteList(sideList, __FILE__, __LINE__);
        DeleteList(list, __FILE__, __LINE__);
        return work.fail();
    };
    char where[4096];
    // The candidates are media whose IsOMLWritten equals OML_BEING_WRITTEN.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "IsOMLWritten = %d", OML_BEING_WRITTEN);
    if (GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__) != 0) return fail();
    for (int i = 0; i < count; ++i) {
        if (sides.getSides(list[i].MediaId, sideList, sideCount, nullptr) != 0) {
            getErrCodeAndString(sides);
            return fail();
        }
        // Blind means one or two sides with none OML_WRITTEN. A media with zero or more than two
        // sides is not deleted here.
        const bool blind = (sideCount == 1 && sideList[0].IsOMLWritten != OML_WRITTEN) ||
                           (sideCount == 2 && sideList[0].IsOMLWritten != OML_WRITTEN &&
                            sideList[1].IsOMLWritten != OML_WRITTEN);
        // The side list is freed before the decision, so the continue path does not keep it.
        sides.DeleteList(sideList, __FILE__, __LINE__);
        if (!blind) continue;
        if (deleteMedia(list[i].MediaId, work.get()) != 0) return fail();
        // A copy of each deleted row is collected for the caller.
        removed.push_back(list[i]);
    }
    DeleteList(list, __FILE__, __LINE__);
    // A failed commit clears removed and returns -1.
    if (work.commit() != 0) {
        removed.clear();
        return -1;
    }
    return 0;
}

MmStatus MMMediaDB::removeAllDummyMedia(DBtran* tran) {
    char where[4096];
    // The query selects media whose barcode starts with the dummy prefix, that were reused at most
    // once and never backed up, and that no MMResource row with a positive MediaId references.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "BarCode like '%s%%' AND (NumberOfReuses = %d OR NumberOfReuses = %d) AND LastBackupTime = 0 "
                      "AND MediaId not in (select MediaId from MMResource where MediaId > %d) ",
                      kDummyPrefix, 1, 0, 0);
    MMMedia_t* list = nullptr;
    int count = 0;
    // Only a failure of this query fails the call. Every later problem skips that media, and the
    // result is 0.
    if (GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__) != 0) return -1;
    MMMediaSideDB sides(*getLogger());
    MMVolumeDB volumes(*getLogger());
    for (int i = 0; i < count; ++i) {
        const int id = list[i].MediaId;
        MMMediaSide_t* sideList = nullptr;
        int sideCount = 0;
        // A media whose sides cannot be read is skipped rather than failing the pass.
        if (sides.getSides(id, sideList, sideCount, nullptr) != 0) continue;
        bool labelled = false;
        // Any side with a valid OML keeps the media.
        for (int s = 0; s < sideCount; ++s) labelled = labelled || sideList[s].IsOMLValid != 0;
        sides.DeleteList(sideList, __FILE__, __LINE__);
        if (labelled) continue;
        MMVolume_t* volumeList = nullptr;
        int volumeCount = 0;
        if (volumes.getListByMid(id, volumeList, volumeCount, nullptr) != 0) continue;
        bool inUse = false;
        // Any active or appendable volume keeps the media.
        for (int v = 0; v < volumeCount; ++v)
            inUse = inUse || volumeList[v].VolumeFlags == VOLUME_FLAG_ACTIVE ||
                    volumeList[v].VolumeFlags == VOLUME_FLAG_APPENDABLE;
        volumes.DeleteList(volumeList, __FILE__, __LINE__);
        if (inUse) continue;
        // The delete runs in tran, the same transaction the query used.
        deleteMedia(id, tran);
    }
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

// ---- Declaring where media are ---------------------------------------------------------------------

MmStatus MMMediaDB::declareMediaUnknown(int libraryId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "LibraryId", libraryId);
    // Every media of the library is set to outside, its exportable and pinned bits are cleared and
    // the pin expiry is reset; LibraryId itself stays.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "%s = %d, Attributes = Attributes & ~%d, PinMediaExpireTime = 0", "MediaLocation",
                      mmdb::media::kLocationOutside, mmdb::media::kAttrExportableAndPinned);
    return updateWhere(where, set, tran);
}

MmStatus MMMediaDB::declareMediaUnknown(const char* barCode, DBtran* tran) {
    // This overload makes the same update by barcode. A null barcode fails with
    // MM_STATUS_NULL_ARGUMENT before any query.
    if (barCode == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    char set[4096];
    // Every row carrying that barcode is updated.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "BarCode = '%s'", barCode);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "%s = %d, Attributes = Attributes & ~%d, PinMediaExpireTime = 0", "MediaLocation",
                      mmdb::media::kLocationOutside, mmdb::media::kAttrExportableAndPinned);
    return updateWhere(where, set, tran);
}

MmStatus MMMediaDB::declareMediaInDrivesKnown(int libraryId, DBtran* tran) {
    MMDriveDB drives(*getLogger());
    MMDrive_t* list = nullptr;
    int count = 0;
    // Each media in an occupied drive of the library is set to that library and to drive location.
    if (drives.getOccupiedDriveList(libraryId, list, count, nullptr) != 0) {
        getErrCodeAndString(drives);
        return -1;
    }
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d", "LibraryId", libraryId,
                      "MediaLocation", mmdb::media::kLocationDrive);
    MmStatus answer = 0;
    // The loop stops at the first failed update, and drive entries with MediaId below 1 are
    // skipped. The drive list is freed on every path after it was fetched.
    for (int i = 0; answer == 0 && i < count; ++i)
        if (list[i].MediaId >= 1) answer = updateMedia(list[i].MediaId, set, tran);
    drives.DeleteList(list, __FILE__, __LINE__);
    return answer;
}

MmStatus MMMediaDB::changeDummyUniqueId(int mediaId, const char* uniqueId, DBtran* tran) {
    // A null id fails without touching the row; otherwise UniqueId is written between quotes as
    // given.
    if (uniqueId == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = '%s'", "UniqueId", uniqueId);
    return updateMedia(mediaId, set, tran);
}

MmStatus MMMediaDB::changeDummyBarcode(int mediaId, const char* barCode, DBtran* tran) {
    // BarCode is set directly, without updateBarcode's lock, generation or history row.
    if (barCode == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = '%s'", "BarCode", barCode);
    return updateMedia(mediaId, set, tran);
}
