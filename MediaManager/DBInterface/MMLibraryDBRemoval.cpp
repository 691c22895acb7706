// MMLibraryDB: uninstalling a library, removing a deconfigured one, and its removal from the
// task manager.
#include <string>

#include "Db/Proc/MMDelSpareAndAgedMediaForLib.h"
#include "Db/Proc/RunTMRemoveLibrary.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMBayDB.h"
#include "MediaManager/DBInterface/MMConfigsDB.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMDrivePoolDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "MediaManager/DBInterface/StatementText.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/MMDebug.h"

using namespace mmdb::library;

namespace {

// Uninstalling refuses while any drive or drive pool still belongs to the library. It then clears
// spare, aged and exported media outside the transaction, retrying on lock answers, and removes
// bays and spares inside it. The row is kept as deconfigured if media still reference it, or
// removed if none do. The library is then removed from the task manager and the transaction
// committed, with an event posted only afterwards. A library already deconfigured takes the
// shorter removeDeconfiguredLibrary path, which removes all its media and then the row.
constexpr const char* kUninstall = "MMLibraryDB::uninstallLibrary";
// These two database return codes are treated as lock answers and retried up to the configured
// count.
constexpr int kLockTimeOut = 1012;
constexpr int kLockConflict = 1025;

bool isLockAnswer(int returnCode) { return returnCode == kLockTimeOut || returnCode == kLockConflict; }

}  // namespace

MmStatus MMLibraryDB::uninstallLibrary(int libraryId, DBtran* tran) {
    MMDebug& log = *getLogger();
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    DBtran* use = work.get();

    MMLibrary_t library;
    // The row is read with no transaction, before anything is changed.
    if (getInfo(libraryId, library, nullptr) != 0) return work.fail();
    if (library.LibraryTypeId == kTypeDeconfigured) {
        if (removeDeconfiguredLibrary(libraryId, use) != 0) return work.fail();
        return work.commit();
    }

    {
        MMDriveDB drives(log);
        MMDrive_t* list = nullptr;
        int count = 0;
        if (drives.getList(libraryId, list, count, nullptr) != 0) {
            getErrCodeAndString(drives);
            return work.fail();
        }
        // Only the count matters, so the list is freed at once.
        drives.DeleteList(list, __FILE__, __LINE__);
        if (count > 0) {
            setError(kStatusDrivesRemain);
            return work.fail();
        }
        MMDrivePoolDB pools(log);
        MMDrivePool_t* poolList = nullptr;
        // `count` is reused for the drive pools.
        if (pools.getList(libraryId, poolList, count, nullptr) != 0) {
            getErrCodeAndString(pools);
            return work.fail();
        }
        pools.DeleteList(poolList, __FILE__, __LINE__);
        if (count > 0) {
            setError(kStatusDrivePoolsRemain);
            return work.fail();
        }
    }

    MMConfigsDB configs(log);
    int tries = mmdb::configkey::kNumberOfRetryOnLockDefault;
    if (configs.getConfigParamValue(mmdb::configkey::kNumberOfRetryOnLock, tries, nullptr) != 0)
        tries = mmdb::configkey::kNumberOfRetryOnLockDefault;
    // At least one attempt is made even when the configuration gives zero or a negative count.
    if (tries < 1) tries = 1;

    // The media clean-up runs outside the transaction: what it removed stays removed.
    for (int attempt = 0; attempt < tries; ++attempt) {
        // Only lock answers are retried. If every attempt gets one, the loop ends without setting
        // an error and the uninstall goes on.
        MMDelSpareAndAgedMediaForLib call(nullptr);
        call.setValues(libraryId, 0, 0, "");
        const int rc = getOneRow(call, false, -1, 0);
        if (isLockAnswer(rc)) continue;
        if (rc != mmdb::db::kOk) {
            const std::string text = call.getErrorStr(rc);
            log.Debug(kUninstall, "Failed to delete spare and aged media for library [%s], due to error [%s].",
                      library.LibraryName, text.c_str());
            setError(MM_STATUS_UPDATE_FAILED, text.c_str());
            return work.fail();
        }
        // A successful fetch can still carry the procedure's own error, which is copied into this
        // object as the status.
        const MMDelSpareAndAgedMediaForLib_t& answer = *call.getDataPtr();
        if (answer.o_ErrorNumber != 0) {
            log.Debug(kUninstall, "Failed to delete spare and aged media for library [%s], due to error [%s].",
                      library.LibraryName, answer.o_ErrorMessage);
            setError(answer.o_ErrorNumber, answer.o_ErrorMessage);
            return work.fail();
        }
        break;
    }
    MMMediaDB media(log);
    for (int attempt = 0; attempt < tries; ++attempt) {
        // Same retry rule: a lock answer tries again, and any other error copies the media DB's
        // error and fails.
        if (media.removeSpareAndExportMedia(libraryId, nullptr) == 0) break;
        if (isLockAnswer(media.getDBError())) continue;
        getErrCodeAndString(media);
        return work.fail();
    }

    MMBayDB bays(log);
    // Bays and spares are removed within `use`, so unlike the media clean-up they roll back on
    // failure.
    if (bays.removeAllBays(libraryId, use) != 0) {
        getErrCodeAndString(bays);
        return work.fail();
    }
    MMSpareGroupDB spares(log);
    if (spares.removeAllSpares(libraryId, use) != 0) {
        getErrCodeAndString(spares);
        return work.fail();
    }
    MMMedia_t* remaining = nullptr;
    int remainingCount = 0;
    if (media.getList(libraryId, remaining, remainingCount, use) != 0) {
        getErrCodeAndString(media);
        return work.fail();
    }
    media.DeleteList(remaining, __FILE__, __LINE__);
    // If media still reference the library, its type becomes deconfigured instead of the row being
    // removed; a later uninstall then takes the deconfigured branch.
    const MmStatus kept = remainingCount > 0 ? setLibraryTypeId(libraryId, kTypeDeconfigured, use)
                                             : removeLibrary(libraryId, use);
    if (kept != 0 || RemoveLibraryFromTM(libraryId, use) != 0) return work.fail();
    if (work.commit() != 0) return -1;
    // The removal event is posted only after a successful commit; a failed commit returns -1 with
    // no event.
    postInfoEvent(library, 0, kRemovedEvent, true, nullptr);
    return 0;
}

// Runs in the caller's transaction and commits nothing: all media of the library go first, then
// the row.
MmStatus MMLibraryDB::removeDeconfiguredLibrary(int libraryId, DBtran* tran) {
    MMMediaDB media(*getLogger());
    if (media.removeAllMedia(libraryId, tran) != 0) {
        getErrCodeAndString(media);
        return -1;
    }
    return removeLibrary(libraryId, tran);
}

MmStatus MMLibraryDB::RemoveLibraryFromTM(int libraryId, DBtran* tran) {
    RunTMRemoveLibrary call(tran);
    call.setValues(kOwnInstallation, libraryId);
    int code = getOneRow(call, false, -1, 0);
    // Only a fetched row is read; on a failed fetch the database code stays the result.
    const bool fetched = code == mmdb::db::kOk;
    const RunTMRemoveLibrary_t& answer = *call.getDataPtr();
    if (fetched) {
        code = answer.retVal;
        // A nonzero destination count raises an info event tagged with this library id.
        if (answer.numDestination != 0) {
            MMDebug& event = *getLogger();
            event.setLibraryId(libraryId);
            event.InfoEvent(kTaskManagerDestinationsEvent, 0, 0);
        }
    }
    // No data counts as success, so a library unknown to the task manager is not an error.
    if (code == mmdb::db::kOk || code == mmdb::db::kNoData) return 0;
    // A failed fetch leaves the row empty: the table layer's text says what went wrong.
    const std::string text = fetched ? std::string(answer.errorString) : call.getErrorStr(code);
    setError(kStatusTaskManagerRemoval, text.c_str());
    return -1;
}

MmStatus MMLibraryDB::setLibraryTypeId(int libraryId, int libraryTypeId, DBtran* tran) {
    return executeUpdateQuery(StatementText(*this, "%s = %d", "LibraryId", libraryId),
                              StatementText(*this, "%s = %d", "LibraryTypeId", libraryTypeId), tran);
}
