/*
 * Manages master pool rows: look-ups by id, name, drive pool and media side; creation with a
 * generated name; deletion; the soft-state and enabled switches with their events; and the drive
 * counters. StatementText builds each WHERE and SET text from the format constants, and the
 * wrapper methods at the end pass them to the templated row operations in the caller's
 * transaction. createMasterPool runs its insert and rename inside an OwnTransaction. "Online"
 * means both flags equal 1 in the one-row form and both are nonzero in the form that reads by id.
 */
#include "MediaManager/DBInterface/MMMasterPoolDB.h"

#include <new>
#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "MediaManager/DBInterface/StatementText.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/SafeString.h"

using namespace mmdb::masterpool;

namespace {

constexpr int kMaxNameBytes = 256;
constexpr const char* kPlaceholderName = "xxMasterDrivePoolxx";

// Names go inside N'...' literals, the SQL form for Unicode strings.
constexpr const char* kColumnIsName = "%s = N'%b'";
constexpr const char* kByName = "MasterPoolName = N'%b'";
// Goes from a drive pool to its master pool through a subquery, so one row at most is expected.
constexpr const char* kByDrivePool =
    "MasterPoolId = (select DP.MasterPoolId from MMDrivePool as DP where DP.DrivePoolId = %d)";
constexpr const char* kEveryPool = "MasterPoolId > 0";
constexpr const char* kById = "MasterPoolId = %d";
// Selects the pools of the library that holds the media the given side belongs to.
constexpr const char* kByMediaSide =
    "LibraryId IN  (SELECT  M.LibraryId FROM MMMedia M WHERE M.MediaId IN \t( SELECT MS.MediaId FROM MMMediaSide MS "
    "WHERE MS.MediaSideId = %d ) )";
constexpr const char* kAddDrives = "TotalDrives = TotalDrives + %d";
constexpr const char* kRemoveDrives = "TotalDrives = TotalDrives - %d";
// The guard keeps concurrent decrements from taking the count below 0.
constexpr const char* kByIdWithDrives = "MasterPoolId = %d AND TotalDrives >= %d";
constexpr const char* kSetMaxSwitch = "MaxSwitchForHost = %d";

}  // namespace

MMMasterPoolDB::MMMasterPoolDB(MMDebug& logger) { initBase(logger, "MMMasterPoolDB"); }

MMMasterPoolDB::~MMMasterPoolDB() = default;

// ---- Look-ups and lists --------------------------------------------------------------------------

MmStatus MMMasterPoolDB::getInfo(int masterPoolId, MMMasterPool_t& row, DBtran* tran) {
    return getRowForQuery(StatementText(*this, kColumnIsInt, "MasterPoolId", masterPoolId), row, tran);
}

MmStatus MMMasterPoolDB::getInfo(const char* name, MMMasterPool_t& row, DBtran* tran) {
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    return getRowForQuery(StatementText(*this, kByName, name), row, tran);
}

MmStatus MMMasterPoolDB::getInfoByDrivePoolId(int drivePoolId, MMMasterPool_t& row, DBtran* tran) {
    return getRowForQuery(StatementText(*this, kByDrivePool, drivePoolId), row, tran);
}

MmStatus MMMasterPoolDB::getList(MMMasterPool_t*& list, int& count, DBtran* tran) {
    return GetListForQuery(StatementText(*this, kEveryPool), nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMMasterPoolDB::getList(int libraryId, MMMasterPool_t*& list, int& count, DBtran* tran) {
    return GetListForQuery(StatementText(*this, kColumnIsInt, "LibraryId", libraryId), nullptr, list, count, tran,
                           __FILE__, __LINE__);
}

MmStatus MMMasterPoolDB::getListByMediaSideId(int mediaSideId, MMMasterPool_t*& list, int& count, DBtran* tran) {
    return GetListForQuery(StatementText(*this, kByMediaSide, mediaSideId), nullptr, list, count, tran, __FILE__,
                           __LINE__);
}

// ---- Life cycle ----------------------------------------------------------------------------------

MmStatus MMMasterPoolDB::checkValues(const MMMasterPool_t& row) {
    if (checkString(row.MasterPoolName, kMaxNameBytes) != 0) return -1;
    // A new pool must still have id 0, because the insert assigns it, and must name a library. The
    // name is checked first against 256 bytes.
    if (row.MasterPoolId != 0 || row.LibraryId == 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return 0;
}

MmStatus MMMasterPoolDB::createMasterPool(MMMasterPool_t& row, int& masterPoolId, DBtran* tran) {
    // Frees the caller's description and nulls the pointer; it runs on every path, so the row
    // never holds a description buffer on return.
    auto releaseDescription = [&row] {
        delete[] row.Descript;
        row.Descript = nullptr;
    };
    if (checkValues(row) != 0) {
        releaseDescription();
        return -1;
    }
    // The whole given name is kept: the final name is this name and the new number.
    const std::string givenName = row.MasterPoolName;
    // A placeholder name is inserted first because the final name needs the id the insert assigns;
    // for example, given "Pool" and new id 12, the final name is "Pool12".
    zkstrcpy(row.MasterPoolName, kPlaceholderName, sizeof row.MasterPoolName);
    // A new pool starts with both flags set to 1, which makes it online, and with its origin
    // marked as this installation.
    row.MasterPoolSoftState = 1;
    row.MasterPoolEnabled = 1;
    row.origTRId = kOwnInstallation;
    row.origMasterPoolId = 0;

    OwnTransaction work(*this, tran);
    if (work.begin() != 0) {
        releaseDescription();
        return -1;
    }
    // Every later failure goes through this lambda, which frees the description and returns
    // work.fail().
    auto fail = [&] {
        releaseDescription();
        return work.fail();
    };
    releaseDescription();
    // A 4096-byte zeroed buffer replaces the caller's text, so the stored description is empty
    // whatever was passed.
    row.Descript = new (std::nothrow) char[4096]();  // the description is stored empty
    if (row.Descript == nullptr) {
        setError(MM_STATUS_ALLOCATION_FAILED);
        return fail();
    }
    row.RMStatus = -1;
    if (insertRow<MMMasterPool>(row, work.get()) != 0) return fail();
    // insertRow has filled MasterPoolId with the assigned number.
    masterPoolId = row.MasterPoolId;

    const std::string finalName = givenName + std::to_string(masterPoolId);
    // The name is checked again because appending the number can take it past 256 bytes.
    if (checkString(finalName.c_str(), kMaxNameBytes) != 0) return fail();
    zkstrcpy(row.MasterPoolName, finalName.c_str(), sizeof row.MasterPoolName);
    int returnCode = 0;
    if (executeUpdateQuery(StatementText(*this, kColumnIsInt, "MasterPoolId", masterPoolId),
                           StatementText(*this, kColumnIsName, "MasterPoolName", finalName.c_str()), returnCode,
                           work.get()) != 0)
        return fail();
    // The description is freed after the commit, and the commit's answer is returned.
    const MmStatus answer = work.commit();
    releaseDescription();
    return answer;
}

MmStatus MMMasterPoolDB::deleteMasterPool(int masterPoolId, DBtran* tran) {
    // deleteForQuery runs with whichever transaction runInTransaction passes as use.
    return runInTransaction(tran, [&](DBtran* use) {
        return deleteForQuery<MMMasterPool>(StatementText(*this, kById, masterPoolId), use);
    });
}

// ---- Switches ------------------------------------------------------------------------------------

namespace {

bool bothOne(const MMMasterPool_t& row) { return row.MasterPoolSoftState == 1 && row.MasterPoolEnabled == 1; }

MmStatus setFlag(MMMasterPoolDB& db, int masterPoolId, const char* column, int value, DBtran* tran) {
    int returnCode = 0;
    return db.executeUpdateQuery(StatementText(db, kColumnIsInt, "MasterPoolId", masterPoolId),
                                 StatementText(db, kColumnIsInt, column, value), returnCode, tran);
}

// Off: a flag already 0 is left alone; the event only when the pool was on line before.
MmStatus switchOff(MMMasterPoolDB& db, int masterPoolId, const char* column, int MMMasterPool_t::*flag,
                   DBtran* tran) {
    MMMasterPool_t row;
    if (db.getInfo(masterPoolId, row, tran) != 0) return -1;
    // The member pointer selects which flag is tested, so one helper serves both switches.
    if (row.*flag == 0) return 0;
    if (setFlag(db, masterPoolId, column, 0, tran) != 0) return -1;
    // The test uses the row as read before the change, so the event is posted only when both flags
    // were 1; the event's result does not affect the answer.
    if (bothOne(row)) db.postInfoEvent(row, kOfflineEvent, tran);
    return 0;
}

// On: a flag already 1 is left alone; the event only when the pool is on line afterwards.
MmStatus switchOn(MMMasterPoolDB& db, int masterPoolId, const char* column, int MMMasterPool_t::*flag,
                  DBtran* tran) {
    MMMasterPool_t row;
    if (db.getInfo(masterPoolId, row, tran) != 0) return -1;
    if (row.*flag == 1) return 0;
    if (setFlag(db, masterPoolId, column, 1, tran) != 0) return -1;
    bool online = false;
    // Reads the pool again after the update. If that read fails, no event is posted, but the
    // switch still answers 0.
    if (db.isMasterPoolOnline(masterPoolId, online, tran) == 0 && online) db.postInfoEvent(row, kOnlineEvent, tran);
    return 0;
}

}  // namespace

MmStatus MMMasterPoolDB::setSoftStateDisabled(int masterPoolId, DBtran* tran) {
    return switchOff(*this, masterPoolId, "MasterPoolSoftState", &MMMasterPool_t::MasterPoolSoftState, tran);
}

MmStatus MMMasterPoolDB::setSoftStateEnabled(int masterPoolId, DBtran* tran) {
    return switchOn(*this, masterPoolId, "MasterPoolSoftState", &MMMasterPool_t::MasterPoolSoftState, tran);
}

MmStatus MMMasterPoolDB::setDisabled(int masterPoolId, DBtran* tran) {
    return switchOff(*this, masterPoolId, "MasterPoolEnabled", &MMMasterPool_t::MasterPoolEnabled, tran);
}

MmStatus MMMasterPoolDB::setEnabled(int masterPoolId, DBtran* tran) {
    return switchOn(*this, masterPoolId, "MasterPoolEnabled", &MMMasterPool_t::MasterPoolEnabled, tran);
}

MmStatus MMMasterPoolDB::enableSoftStatesForAll(DBtran* tran) {
    int returnCode = 0;
    // Every pool numbered above 0 gets soft state 1 in one statement, with no events posted.
    return executeUpdateQuery(StatementText(*this, kEveryPool),
                              StatementText(*this, kColumnIsInt, "MasterPoolSoftState", 1), returnCode, tran);
}

MmStatus MMMasterPoolDB::postInfoEvent(const MMMasterPool_t& row, int eventId, DBtran*) {
    // The logger doubles as the event sink. It is given the library id and pool name, then the
    // event, with 256 as the third value only for the offline and online events. This method
    // always answers 0.
    MMDebug& event = *getLogger();
    event.setLibraryId(row.LibraryId);
    event << row.MasterPoolName;
    event.InfoEvent(eventId, 0, eventId == kOfflineEvent || eventId == kOnlineEvent ? 256 : 0);
    return 0;
}

// ---- Counters and single columns -----------------------------------------------------------------

MmStatus MMMasterPoolDB::incrementTotalDrives(int masterPoolId, int count, DBtran* tran) {
    int returnCode = 0;
    return executeUpdateQuery(StatementText(*this, kById, masterPoolId), StatementText(*this, kAddDrives, count),
                              returnCode, tran);
}

MmStatus MMMasterPoolDB::decrementTotalDrives(int masterPoolId, int count, DBtran* tran) {
    MMMasterPool_t row;
    if (getInfo(masterPoolId, row, tran) != 0) return -1;
    // The count is checked before updating; for example, a pool with 3 drives and a count of 5
    // fails here.
    if (row.TotalDrives - count < 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    int returnCode = 0;
    // Because the WHERE text requires TotalDrives >= count, the subtraction applies only if enough
    // drives remain when the update runs.
    if (executeUpdateQuery(StatementText(*this, kByIdWithDrives, masterPoolId, count),
                           StatementText(*this, kRemoveDrives, count), returnCode, tran) != 0)
        return -1;
    if (returnCode == mmdb::db::kNoData) {
        // The row is there but holds fewer drives now: another decrement came first.
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return 0;
}

MmStatus MMMasterPoolDB::setMaxSwitchForHost(int masterPoolId, int value, DBtran* tran) {
    MMMasterPool_t row;
    if (getInfo(masterPoolId, row, tran) != 0) return -1;
    // Only the upper bound is checked: the value may not exceed the pool's current TotalDrives.
    if (value > row.TotalDrives) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    int returnCode = 0;
    return executeUpdateQuery(StatementText(*this, kById, masterPoolId), StatementText(*this, kSetMaxSwitch, value),
                              returnCode, tran);
}

MmStatus MMMasterPoolDB::renameMasterPool(int masterPoolId, const char* name, DBtran* tran) {
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // Renaming enforces the 256-byte limit, while setMasterpoolName writes the name without that
    // check.
    if (checkString(name, kMaxNameBytes) != 0) return -1;
    return setMasterpoolName(masterPoolId, name, tran);
}

MmStatus MMMasterPoolDB::setMasterpoolName(int masterPoolId, const char* name, DBtran* tran) {
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    int returnCode = 0;
    return executeUpdateQuery(StatementText(*this, kColumnIsInt, "MasterPoolId", masterPoolId),
                              StatementText(*this, kColumnIsName, "MasterPoolName", name), returnCode, tran);
}

MmStatus MMMasterPoolDB::setDescription(int masterPoolId, const char* text, DBtran* tran) {
    // The write goes through the shared procedure, using the table name and the pool id.
    return setDescriptionByProcedure("MMMasterPool", masterPoolId, text, tran);
}

// Does nothing and always answers 0.
MmStatus MMMasterPoolDB::freeAllMasterPools(DBtran*) { return 0; }

// ---- Questions -----------------------------------------------------------------------------------

void MMMasterPoolDB::isMasterPoolOnline(const MMMasterPool_t& row, bool& online) { online = bothOne(row); }

MmStatus MMMasterPoolDB::isMasterPoolOnline(int masterPoolId, bool& online, DBtran* tran) {
    MMMasterPool_t row;
    if (getInfo(masterPoolId, row, tran) != 0) return -1;
    // This tests for nonzero flags, while bothOne tests for exactly 1; a flag value of 2 counts as
    // online here but not there.
    online = row.MasterPoolSoftState != 0 && row.MasterPoolEnabled != 0;
    return 0;
}

// ---- Wrappers ------------------------------------------------------------------------------------

MmStatus MMMasterPoolDB::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran) {
    // returnCode receives the database code, which decrementTotalDrives compares with kNoData to
    // find that no row matched.
    return updateForQuery<MMMasterPool>(where, set, tran, &returnCode);
}

MmStatus MMMasterPoolDB::GetListForQuery(char* where, char* orderBy, MMMasterPool_t*& list, int& count, DBtran* tran,
                                         const char* file, int line) {
    return listForQuery<MMMasterPool>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMMasterPoolDB::getRowForQuery(char* where, MMMasterPool_t& row, DBtran* tran) {
    return rowForQuery<MMMasterPool>(where, row, tran);
}

void MMMasterPoolDB::DeleteList(MMMasterPool_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
