/*
 * Keeps the export locations. Reads by id and by name build WHERE texts and hand them to the row
 * templates. Names pass through normaliseName and ReformatString before they reach SQL. Adds and
 * renames check that the name is unique, with reads that run without a transaction, and then write
 * inside an OwnTransaction built on the caller's transaction. Removing one location goes through
 * the DeleteExportLocation procedure, while removing dangling locations uses a plain WHERE delete.
 */
#include "MediaManager/DBInterface/MMExportLocationDB.h"

#include <cstring>
#include <string>

#include "Db/Proc/DeleteExportLocation.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/SafeString.h"
#include "Platform/Util/TimeSource.h"

namespace {

// The name stored and looked up when a null or empty name is given.
constexpr const char* kNotAvailable = "Not Available";
// Room for 64 bytes plus the terminator; the copies made with this size keep at most 63
// characters.
constexpr int kNameBuffer = 65;
// Status returned when the wanted name is held by another location.
constexpr int kStatusNameTaken = 115;
// Status returned when the DeleteExportLocation procedure reports a failure.
constexpr int kStatusDeleteFailed = 116;
// The name goes through %b inside an N'' literal; as the header states, quotes and '%' in it stay
// ordinary characters.
constexpr const char* kWhereName = "%s = N'%b'";

// A null or empty name is "Not Available"; any other is cut to its first 63 characters.
std::string normaliseName(const char* name) {
    if (name == nullptr || name[0] == '\0') return kNotAvailable;
    char cut[kNameBuffer];
    // A bound of 64 keeps at most 63 bytes and never splits a UTF-8 character, so a 70-byte name
    // is cut to its first 63 bytes or fewer.
    mmdb::utf8BoundedCopy(cut, name, 64);
    return cut;
}

}  // namespace

MMExportLocationDB::MMExportLocationDB(MMDebug& logger) { initBase(logger, "MMExportLocationDB"); }

MMExportLocationDB::~MMExportLocationDB() = default;

MmStatus MMExportLocationDB::getInfo(int exportLocationId, MMExportLocation_t& row, DBtran* tran) {
    char where[4096];
    // The id is a number, so it needs no quoting. When nothing matches, getRowForQuery answers 261
    // and leaves the row as it was.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "ExportLocationId", exportLocationId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMExportLocationDB::getRowForQuery(char* where, MMExportLocation_t& row, DBtran* tran) {
    return rowForQuery<MMExportLocation>(where, row, tran);
}

MmStatus MMExportLocationDB::GetListForQuery(char* where, char* orderBy, MMExportLocation_t*& list, int& count,
                                             DBtran* tran, const char* file, int line) {
    return listForQuery<MMExportLocation>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMExportLocationDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMExportLocation>(where, set, tran);
}

MmStatus MMExportLocationDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMExportLocation>(where, tran);
}

MmStatus MMExportLocationDB::getList(MMExportLocation_t*& list, int& count, DBtran* tran) {
    char where[4096];
    // Id 0 is left out of every list, and the list is ordered by name.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s != %d", "ExportLocationId", 0);
    char order[] = "ExportLocation";
    return GetListForQuery(where, order, list, count, tran, __FILE__, __LINE__);
}

void MMExportLocationDB::DeleteList(MMExportLocation_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

int MMExportLocationDB::ReformatString(const char* text, char* buffer, int size) {
    // A null text copies as empty. A size of 0 or less leaves the buffer untouched, and 0 is
    // returned either way.
    if (size > 0) mmdb::utf8BoundedCopy(buffer, text ? text : "", static_cast<std::size_t>(size));
    return 0;
}

MmStatus MMExportLocationDB::getInfoByLocation(const char* name, MMExportLocation_t& row, DBtran* tran) {
    char location[kNameBuffer];
    // Normalising first makes a null or empty name look up "Not Available", the name that
    // addExportLocation stores for it.
    ReformatString(normaliseName(name).c_str(), location, kNameBuffer);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereName, "ExportLocation", location);
    return getRowForQuery(where, row, tran);
}

MmStatus MMExportLocationDB::isLocationUnique(const char* name, bool& unique, DBtran* tran) {
    if (name == nullptr) {
        setErrorCode(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    unique = true;
    char location[kNameBuffer];
    // Unlike getInfoByLocation, this method does not normalise the name; the add and rename paths
    // pass names that are already normalised.
    ReformatString(name, location, kNameBuffer);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereName, "ExportLocation", location);
    MMExportLocation_t* list = nullptr;
    int count = 0;
    // A failed read returns -1 with unique still true, so callers test the status before they
    // trust the flag.
    if (GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__) != 0) return -1;
    if (count > 0) unique = false;
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

MmStatus MMExportLocationDB::addExportLocation(const char* name, int& exportLocationId, int type,
                                               const char* description, DBtran* tran) {
    const std::string location = normaliseName(name);
    const char* wanted = description ? description : "";
    MMExportLocation_t found;
    // A location with the same name, type and description answers its existing id without a write,
    // so repeating the same add gives the same id. A failed read falls through to the uniqueness
    // check.
    if (getInfoByLocation(location.c_str(), found, nullptr) == 0 && found.Type == type &&
        std::strcmp(found.Descript, wanted) == 0) {
        exportLocationId = found.ExportLocationId;
        return 0;
    }
    bool unique = true;
    // When this point is reached, the name either exists with another type or description, which
    // gives 115, or does not exist at all.
    if (isLocationUnique(location.c_str(), unique, nullptr) != 0) return -1;
    if (!unique) {
        setErrorCode(kStatusNameTaken);
        return -1;
    }
    MMExportLocation_t row;
    ReformatString(location.c_str(), row.ExportLocation, sizeof row.ExportLocation);
    row.Type = type;
    // The description is cut to at most 1023 characters.
    ReformatString(wanted, row.Descript, 1024);
    row.origTRId = 2;
    // ModifiedTime holds the current time in seconds, narrowed to int.
    row.ModifiedTime = static_cast<int>(mmdb::nowSeconds());

    // The header states that the insert gets a transaction of its own when the caller gives none;
    // begin, fail and commit close whichever transaction is used.
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    if (insertRow<MMExportLocation>(row, work.get()) != 0) return work.fail();
    // insertRow fills in the new ExportLocationId. It is copied out before the commit, so the id
    // is set even if the commit then returns -1.
    exportLocationId = row.ExportLocationId;
    return work.commit();
}

MmStatus MMExportLocationDB::addExportLocation(const char* name, int& exportLocationId, DBtran* tran) {
    MMExportLocation_t row;
    // Any existing location with this name is used, whatever its type and description. Only a
    // failed look-up leads to an add with Type 1 and an empty description.
    if (getInfoByLocation(name, row, nullptr) == 0) {
        exportLocationId = row.ExportLocationId;
        return 0;
    }
    return addExportLocation(name, exportLocationId, 1, "", tran);
}

MmStatus MMExportLocationDB::updateExportLocation(int exportLocationId, const char* name, int type,
                                                  const char* description, DBtran* tran) {
    MMExportLocation_t row;
    // An unknown id stops here with the error of getInfo.
    if (getInfo(exportLocationId, row, nullptr) != 0) return -1;
    const std::string location = normaliseName(name);
    // Keeping the same name skips the uniqueness check, which would otherwise find this very row
    // and refuse the update.
    if (location != row.ExportLocation) {
        bool unique = true;
        // A failed uniqueness read is reported as 115 as well.
        if (isLocationUnique(location.c_str(), unique, nullptr) != 0 || !unique) {
            setErrorCode(kStatusNameTaken);
            return -1;
        }
    }
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "ExportLocationId", exportLocationId);
    char newName[kNameBuffer];
    ReformatString(location.c_str(), newName, kNameBuffer);
    std::string set;
    if (description != nullptr) {
        // Room for every description addExportLocation stores, so a rename keeps it whole.
        char newDescription[sizeof row.Descript];
        ReformatString(description, newDescription, sizeof newDescription);
        // Each text goes through %b inside an N'' literal, like the WHERE texts.
        set = MMDBsprintfSized("%s = N'%b', %s = %d, %s = N'%b'", "ExportLocation", newName, "Type", type,
                               "Descript", newDescription);
    } else {
        set = MMDBsprintfSized("%s = N'%b', %s = %d", "ExportLocation", newName, "Type", type);
    }
    // ModifiedTime is appended last, so it applies to either form of the SET text.
    set += MMDBsprintfSized(", ModifiedTime = %d", static_cast<int>(mmdb::nowSeconds()));
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    // set.data() gives the writable char* that executeUpdateQuery takes; an update that matches no
    // row counts as success.
    if (executeUpdateQuery(where, set.data(), work.get()) != 0) return work.fail();
    return work.commit();
}

MmStatus MMExportLocationDB::updateExportLocation(int exportLocationId, const char* name, DBtran* tran) {
    MMExportLocation_t row;
    // The current type and description are read in the caller's transaction and written back, so
    // only the name changes.
    if (getInfo(exportLocationId, row, tran) != 0) return -1;
    return updateExportLocation(exportLocationId, name, row.Type, row.Descript, tran);
}

MmStatus MMExportLocationDB::removeExportLocationById(int exportLocationId, DBtran*) {
    // The procedure binding gets no transaction, and the tran argument is ignored.
    DeleteExportLocation call(nullptr);
    call.setIsolationType(4);
    call.setValues(exportLocationId);
    const int returnCode = getOneRow(call, false, -1, 0);
    int outcome = returnCode;
    // When the call ran, the procedure's own retVal decides the outcome; when the call failed, the
    // table layer's code does.
    if (returnCode == 0) outcome = call.getDataPtr()->retVal;
    // No data counts as success, so removing an id that no longer exists answers 0.
    if (outcome == 0 || outcome == mmdb::db::kNoData) return 0;
    // The procedure's error text is preferred when the call ran and filled it in; otherwise the
    // table layer's text for returnCode is used.
    const char* text = returnCode == 0 && call.getDataPtr()->errorString[0] != '\0' ? call.getDataPtr()->errorString
                                                                                     : call.getErrorStr(returnCode);
    setErrorCode(kStatusDeleteFailed);
    setErrorText(text);
    getLogger()->Error("MMExportLocationDB::removeExportLocationById",
                       ":%s:%d: Failed to delete export location [%d]. DBErr[%d] Error[%d] [%s].",
                       "MMExportLocationDB", __LINE__, exportLocationId, outcome, kStatusDeleteFailed,
                       getLastErrorText());
    return -1;
}

MmStatus MMExportLocationDB::removeExportLocation(const char* name, DBtran* tran) {
    MMExportLocation_t row;
    // An unknown name returns the look-up error, and the procedure never runs.
    if (getInfoByLocation(name, row, tran) != 0) return -1;
    return removeExportLocationById(row.ExportLocationId, tran);
}

MmStatus MMExportLocationDB::removeDanglingExportLocation(DBtran* tran) {
    // Only positive ids are removed, so id 0 stays even when no media names it.
    char where[] =
        "ExportLocationId not in (select ExportLocationId from MMMedia group by ExportLocationId) AND "
        "ExportLocationId > 0";
    // This runs in the caller's transaction, and finding nothing to remove is success.
    return deleteRowForQuery(where, tran);
}
