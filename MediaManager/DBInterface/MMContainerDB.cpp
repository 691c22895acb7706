/*
 * Keeps the MMContainer table: it creates, edits and deletes containers and reads their rows. Each
 * change first runs its checks (name uniqueness, media inside, policy references, free places),
 * several of them with no transaction, and only then writes through runInTransaction. Counting and
 * moving media goes through a temporary MMMediaDB built on the same logger, whose error is copied
 * into this object when it fails. The generic helpers at the end pass ready WHERE and SET texts to
 * the base row templates for MMContainer.
 */
#include "MediaManager/DBInterface/MMContainerDB.h"

#include <cstring>

#include "Db/Proc/MMS2GetContainerDetails.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "Platform/Util/SafeString.h"
#include "Platform/Util/TimeSource.h"

// The name given to initBase labels this object's log output and errors.
MMContainerDB::MMContainerDB(MMDebug& logger) { initBase(logger, "MMContainerDB"); }

MMContainerDB::~MMContainerDB() = default;

// A size of 0 or less leaves field untouched. A null source is copied as the empty string, so the
// field is always overwritten when size is positive.
int MMContainerDB::ReformatString(const char* source, char* field, int size) {
    if (size > 0) mmdb::utf8BoundedCopy(field, source ? source : "", static_cast<std::size_t>(size));
    return 0;
}

// ---- Changes -----------------------------------------------------------------------------------------

MmStatus MMContainerDB::IsNameUnique(const char* name, bool& unique, DBtran* tran) {
    // The flag starts true, so on a failed count (-1) it still reads true and callers must check
    // the status first.
    unique = true;
    std::string where = MMDBsprintfSized("%s = N'%b'", "ContainerName", name ? name : "");
    int count = 0;
    // Any match at all, even one row, makes the name taken.
    if (countForQuery<MMContainer>(where.data(), count, tran) != 0) return -1;
    if (count > 0) unique = false;
    return 0;
}

MmStatus MMContainerDB::addContainer(int& newId, const char* name, int flag, int capacity, int mediaType,
                                     const char* description, const char* trackingId, DBtran* tran) {
    if (name == nullptr) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    MMContainer_t row;
    // The name is cut to the column size before the uniqueness test, so the test checks the text
    // that will really be stored.
    ReformatString(name, row.ContainerName, sizeof row.ContainerName);
    bool unique = true;
    // This test runs with no transaction, apart from the insert below.
    if (IsNameUnique(row.ContainerName, unique, nullptr) != 0) return -1;
    if (!unique) {
        setError(mmdb::container::kStatusNameTaken);
        return -1;
    }
    // A null description or an empty tracking id keeps the column's default from the fresh row.
    if (description != nullptr) ReformatString(description, row.Descript, sizeof row.Descript);
    if (trackingId != nullptr && trackingId[0] != '\0')
        ReformatString(trackingId, row.TrackingId, sizeof row.TrackingId);
    row.Flag = flag;
    row.Capacity = capacity;
    row.MediaType = mediaType;
    // One clock reading serves both times, so a new container's empty time equals its creation
    // time.
    const long long now = static_cast<long long>(mmdb::nowSeconds());
    row.CreationTime = now;
    row.IsEmpty = 1;
    row.ContainerEmptyTime = now;
    if (runInTransaction(tran, [&](DBtran* use) { return insertRow<MMContainer>(row, use); }) != 0) return -1;
    // The id is read back from the row after the insert; on any failure newId is left as it was.
    newId = row.ContainerId;
    return 0;
}

MmStatus MMContainerDB::mediaInContainer(int containerId, int& count) {
    // The media object is local, so its error state is lost unless getErrCodeAndString copies it
    // over first.
    MMMediaDB media(*getLogger());
    MMMedia_t* list = nullptr;
    if (media.getListInContainer(containerId, list, count, nullptr) != 0) {
        getErrCodeAndString(media);
        return -1;
    }
    // Only the count is wanted, so the fetched list is freed at once.
    media.DeleteList(list, __FILE__, __LINE__);
    return 0;
}

MmStatus MMContainerDB::updateContainer(MMContainer_t& row, DBtran* tran) {
    MMContainer_t stored;
    if (getInfo(row.ContainerId, stored, nullptr) != 0) return -1;
    // Media are counted only when the capacity goes down. Example: stored 20, new 5, 8 media
    // inside: 8 > 5 gives over-capacity. Raising the capacity to 30 skips the count.
    if (row.Capacity < stored.Capacity) {
        int inside = 0;
        if (mediaInContainer(row.ContainerId, inside) != 0) return -1;
        if (inside > row.Capacity) {
            setError(mmdb::container::kStatusOverCapacity);
            return -1;
        }
    }
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ContainerId = '%d'", row.ContainerId);
    // Name, description and tracking id together exceed a fixed statement buffer: sized to fit.
    std::string set = MMDBsprintfSized(
        "ContainerName = N'%b', Flag\t= %d, Capacity = %d, MediaType = %d, Descript = N'%b', TrackingId = N'%b', "
        "SidbStoreId = %d",
        row.ContainerName, row.Flag, row.Capacity, row.MediaType, row.Descript, row.TrackingId, row.SIDBStoreId);
    // The WHERE and SET texts are built before the transaction starts, so a retry inside it reuses
    // them unchanged.
    return runInTransaction(tran, [&](DBtran* use) { return executeUpdateQuery(where, set.data(), use); });
}

MmStatus MMContainerDB::updateContainer(int containerId, const char* name, int flag, int capacity, int mediaType,
                                        const char* description, const char* trackingId, DBtran* tran) {
    MMContainer_t row;
    if (getInfo(containerId, row, nullptr) != 0) return -1;
    if (name != nullptr) {
        // The uniqueness test is skipped when the name is unchanged; otherwise the container's own
        // row would count as a clash.
        if (std::strcmp(name, row.ContainerName) != 0) {
            bool unique = true;
            if (IsNameUnique(name, unique, nullptr) != 0) return -1;
            if (!unique) {
                setError(mmdb::container::kStatusNameTaken);
                return -1;
            }
        }
        ReformatString(name, row.ContainerName, sizeof row.ContainerName);
    }
    row.Flag = flag;
    row.Capacity = capacity;
    row.MediaType = mediaType;
    if (description != nullptr) ReformatString(description, row.Descript, sizeof row.Descript);
    if (trackingId != nullptr && trackingId[0] != '\0')
        ReformatString(trackingId, row.TrackingId, sizeof row.TrackingId);
    // The inner update reads the stored row again, with no transaction, to compare capacities, so
    // the capacity check uses the values stored before this change.
    return runInTransaction(tran, [&](DBtran* use) { return updateContainer(row, use); });
}

MmStatus MMContainerDB::deleteContainer(int containerId, DBtran* tran) {
    // Container 0 means "no container", so deleting it succeeds with nothing done.
    if (containerId == 0) return 0;
    int inside = 0;
    if (mediaInContainer(containerId, inside) != 0) return -1;
    if (inside > 0) {
        setError(mmdb::container::kStatusNotEmpty);
        return -1;
    }
    char where[4096];
    // The count is non-zero only when this id also appears in KQPolicy.ContainerId. This query,
    // unlike the media count, runs in the caller's transaction.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "ContainerId = %d and ContainerId IN (SELECT ContainerId FROM KQPolicy)", containerId);
    int policies = 0;
    if (countForQuery<MMContainer>(where, policies, tran) != 0) return -1;
    if (policies > 0) {
        setError(mmdb::container::kStatusUsedByPolicy);
        return -1;
    }
    // The same buffer is reused for the plain delete condition once both checks have passed.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ContainerId = %d", containerId);
    return runInTransaction(tran, [&](DBtran* use) { return deleteForQuery<MMContainer>(where, use); });
}

MmStatus MMContainerDB::removeMediaFromContainer(int containerId, DBtran* tran) {
    MMMediaDB media(*getLogger());
    // Clearing is delegated wholly to MMMediaDB; on failure its error becomes this object's error.
    if (media.resetContainerByContainerId(containerId, tran) == 0) return 0;
    getErrCodeAndString(media);
    return -1;
}

MmStatus MMContainerDB::moveMediaBetweenContainers(int fromContainerId, int toContainerId, DBtran* tran) {
    int freePlaces = 0;
    // Both checks run with no transaction. For target 0 the free places are 0, so only an empty
    // source passes.
    if (getContainerRemainingCapacity(toContainerId, freePlaces, nullptr) != 0) return -1;
    int moving = 0;
    if (mediaInContainer(fromContainerId, moving) != 0) return -1;
    // Example: target capacity 10 holding 7 gives 3 free places. Moving 4 media fails, and moving
    // 3 passes.
    if (moving > freePlaces) {
        setError(mmdb::container::kStatusOverCapacity);
        return -1;
    }
    // The move runs inside the transaction with its own MMMediaDB, so that object's error is
    // copied out before it goes.
    return runInTransaction(tran, [&](DBtran* use) -> MmStatus {
        MMMediaDB media(*getLogger());
        if (media.moveMeidaBetweenContainers(fromContainerId, toContainerId, use) == 0) return 0;
        getErrCodeAndString(media);
        return -1;
    });
}

MmStatus MMContainerDB::editContainerFlag(int containerId, int bit, int value, DBtran* tran) {
    // Bits are numbered from 1, so bit 1 is the lowest bit of Flag.
    if (bit < 1 || bit > 32) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    MMContainer_t row;
    if (getInfo(containerId, row, nullptr) != 0) return -1;
    // Example: bit 3 gives mask 4. With Flag 5 (binary 101) and value 0, the state is 1 and the
    // result is 5 & ~4 = 1. With value 1 the state already matches and the call answers 1 without
    // writing.
    const unsigned mask = 1u << (bit - 1);
    const unsigned flag = static_cast<unsigned>(row.Flag);
    const int state = (flag & mask) != 0 ? 1 : 0;
    if (state == (value != 0 ? 1 : 0)) return 1;
    const unsigned updated = value != 0 ? (flag | mask) : (flag & ~mask);
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ContainerId = '%d'", containerId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Flag = %d", static_cast<int>(updated));
    return runInTransaction(tran, [&](DBtran* use) { return executeUpdateQuery(where, set, use); });
}

// ---- Reading ---------------------------------------------------------------------------------------

MmStatus MMContainerDB::getInfo(int containerId, MMContainer_t& row, DBtran* tran) {
    char where[4096];
    // Both getInfo and getContainerForMedia fetch through getRowForQuery, so a missing row is
    // reported the same way for both.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ContainerId = %d", containerId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMContainerDB::getContainerForMedia(int mediaId, MMContainer_t& row, DBtran* tran) {
    char where[4096];
    // If the media does not exist or names container 0, the subquery matches no container and the
    // fetch finds no row.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "ContainerId = (SELECT ContainerId FROM MMMedia WHERE MediaId = %d) ", mediaId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMContainerDB::getContainerRemainingCapacity(int containerId, int& freePlaces, DBtran* tran) {
    // Container 0 answers 0 free places without touching the database.
    if (containerId == 0) {
        freePlaces = 0;
        return 0;
    }
    MMS2GetContainerDetails details(tran);
    // Without a caller's transaction the procedure reads at isolation type 4.
    if (tran == nullptr) details.setIsolationType(4);
    details.setValues(containerId);
    const int rc = getOneRow(details, false, -1, 0);
    // The raw database code is recorded before the success check, so it is also kept when the
    // fetch succeeds.
    setDBError(rc);
    if (rc != 0) {
        setFailure(rc == mmdb::db::kNoData ? MM_STATUS_ROW_NOT_FOUND : MM_STATUS_FETCH_FAILED, details, rc);
        return -1;
    }
    // Example: capacity 10 with 12 media inside gives -2, which blocks any move in.
    freePlaces = details.getDataPtr()->Capacity - details.getDataPtr()->NumMediaInContainer;
    return 0;
}

// ---- Generic operations ----------------------------------------------------------------------------

MmStatus MMContainerDB::getRowForQuery(char* where, MMContainer_t& row, DBtran* tran) {
    return rowForQuery<MMContainer>(where, row, tran);
}

MmStatus MMContainerDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMContainer>(where, set, tran);
}

// Lists come from the base list templates and must go back through this call, which passes file
// and line to BaseDeleteList.
void MMContainerDB::DeleteList(MMContainer_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
