#include "MediaManager/DBInterface/MMExportLocationDB.h"

#include <cstring>
#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Util/SafeString.h"
#include "Platform/Util/TimeSource.h"

namespace {

constexpr const char* kNotAvailable = "Not Available";
constexpr int kNameBuffer = 65;

// A null or empty name is "Not Available"; any other is cut to its first 63 characters.
std::string normaliseName(const char* name) {
    if (name == nullptr || name[0] == '\0') return kNotAvailable;
    char cut[kNameBuffer];
    mmdb::utf8BoundedCopy(cut, name, 64);
    return cut;
}

}  // namespace

MMExportLocationDB::MMExportLocationDB(MMDebug& logger) { initBase(logger, "MMExportLocationDB"); }

MMExportLocationDB::~MMExportLocationDB() = default;

MmStatus MMExportLocationDB::getInfo(int exportLocationId, MMExportLocation_t& row, DBtran* tran) {
    char where[4096];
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

void MMExportLocationDB::DeleteList(MMExportLocation_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

int MMExportLocationDB::ReformatString(const char* text, char* buffer, int size) {
    if (size > 0) mmdb::utf8BoundedCopy(buffer, text ? text : "", static_cast<std::size_t>(size));
    return 0;
}

MmStatus MMExportLocationDB::getInfoByLocation(const char* name, MMExportLocation_t& row, DBtran* tran) {
    char location[kNameBuffer];
    ReformatString(normaliseName(name).c_str(), location, kNameBuffer);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = N'%b'", "ExportLocation", location);
    return getRowForQuery(where, row, tran);
}

MmStatus MMExportLocationDB::isLocationUnique(const char* name, bool& unique, DBtran* tran) {
    if (name == nullptr) {
        setErrorCode(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    unique = true;
    char location[kNameBuffer];
    ReformatString(name, location, kNameBuffer);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = N'%b'", "ExportLocation", location);
    MMExportLocation_t* list = nullptr;
    int count = 0;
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
    if (getInfoByLocation(location.c_str(), found, nullptr) == 0 && found.Type == type &&
        std::strcmp(found.Descript, wanted) == 0) {
        exportLocationId = found.ExportLocationId;
        return 0;
    }
    bool unique = true;
    if (isLocationUnique(location.c_str(), unique, nullptr) != 0) return -1;
    if (!unique) {
        setErrorCode(115);
        return -1;
    }
    MMExportLocation_t row;
    ReformatString(location.c_str(), row.ExportLocation, sizeof row.ExportLocation);
    row.Type = type;
    ReformatString(wanted, row.Descript, 1024);
    row.origTRId = 2;
    row.ModifiedTime = static_cast<int>(mmdb::nowSeconds());

    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    if (insertRow<MMExportLocation>(row, work.get()) != 0) return work.fail();
    exportLocationId = row.ExportLocationId;
    return work.commit();
}

MmStatus MMExportLocationDB::addExportLocation(const char* name, int& exportLocationId, DBtran* tran) {
    MMExportLocation_t row;
    if (getInfoByLocation(name, row, nullptr) == 0) {
        exportLocationId = row.ExportLocationId;
        return 0;
    }
    return addExportLocation(name, exportLocationId, 1, "", tran);
}
