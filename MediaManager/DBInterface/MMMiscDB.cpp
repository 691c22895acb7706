// MMMiscDB: clients, data movers, installation domains, operating systems and sub-clients.
#include "MediaManager/DBInterface/MMMiscDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMNDMPHostInfoDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/SafeString.h"

namespace {

// Clients below this release may be found by their host name alone.
constexpr int kFirstNewRelease = 16;
// Installation domains of this type stand for a client.
constexpr int kClientTarrovinType = 1;
// Module tag for every DebugMM line written by getClientInfo, padded with spaces to eight
// characters.
constexpr const char* kLogModule = "BASE    ";

}  // namespace

// Hands the logger and the class name to the base through initBase.
MMMiscDB::MMMiscDB(MMDebug& logger) { initBase(logger, "MMMiscDB"); }

MMMiscDB::~MMMiscDB() = default;

// ---- Row readers -----------------------------------------------------------------------------------

MmStatus MMMiscDB::getClientRow(char* where, APP_Client_t& row, DBtran* tran) {
    int returnCode = 0;
    // returnCode receives the database code of the read, so a missing row gets the extra error
    // text; every failure still answers -1.
    if (rowForQuery<APP_Client>(where, row, tran, &returnCode) == 0) return 0;
    if (returnCode == mmdb::db::kNoData) setErrorText("The APP_Client may not be installed?");
    return -1;
}

MmStatus MMMiscDB::getTarrovinRow(char* where, APP_Tarrovin_t& row, DBtran* tran) {
    return rowForQuery<APP_Tarrovin>(where, row, tran);
}

MmStatus MMMiscDB::getSimOSRow(char* where, SimOperatingSystem_t& row, DBtran* tran) {
    return rowForQuery<SimOperatingSystem>(where, row, tran);
}

// ---- Look-ups through the readers -----------------------------------------------------------------

MmStatus MMMiscDB::getClientInfo(int id, APP_Client_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "id = %d", id);
    return getClientRow(where, row, tran);
}

MmStatus MMMiscDB::getInfoByClientName(const char* name, APP_Client_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "name = '%s'", name);
    return getClientRow(where, row, tran);
}

MmStatus MMMiscDB::getMAInfoByClientName(const char* name, APP_Client_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "name = '%s' and id in (select clientid from MMhost) ", name);
    return getClientRow(where, row, tran);
}

MmStatus MMMiscDB::getTarrovinInfo(int id, APP_Tarrovin_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "id = %d", id);
    return getTarrovinRow(where, row, tran);
}

MmStatus MMMiscDB::getTarrovinInfo(const char* hostName, APP_Tarrovin_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "clientId = (select C.id from APP_Client as C where C.net_hostname = '%s') AND type = %d",
                      hostName, kClientTarrovinType);
    return getTarrovinRow(where, row, tran);
}

MmStatus MMMiscDB::getTarrovinInfoByClientName(const char* name, APP_Tarrovin_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "clientId = (select C.id from APP_Client as C where C.name = '%s') AND type = %d", name,
                      kClientTarrovinType);
    return getTarrovinRow(where, row, tran);
}

MmStatus MMMiscDB::getTarrovinInfoByGUID(const char* guid, APP_Tarrovin_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "qwGUID = '%s'", guid);
    return getTarrovinRow(where, row, tran);
}

MmStatus MMMiscDB::getTarrovinInfoByTarrovinNo(int number, APP_Tarrovin_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "number = %d", number);
    return getTarrovinRow(where, row, tran);
}

MmStatus MMMiscDB::getSimInfo(int clientId, SimOperatingSystem_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "id = (select simOperatingSystemId from APP_Client where id = %d)", clientId);
    // The query goes from client to its simOperatingSystemId to the operating-system row. An
    // unknown client gives an empty subquery and a failed read.
    return getSimOSRow(where, row, tran);
}

MmStatus MMMiscDB::getSubClientInfo(int id, APP_Application_t& row, DBtran* tran) {
    // A binding is made here on the caller's transaction at isolation type 4 instead of using
    // rowForQuery; the database return code is collected and then dropped.
    APP_Application binding(tran);
    binding.setIsolationType(4);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "id = %d", id);
    int returnCode = 0;
    return baseGetRowForQuery(row, binding, returnCode, where);
}

// ---- Lists -----------------------------------------------------------------------------------------

MmStatus MMMiscDB::getTarrovinList(APP_Tarrovin_t*& list, int& count, DBtran* tran) {
    char where[] = "Id > 1";  // 0 and 1 are no real installation domains
    return listForQuery<APP_Tarrovin>(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

void MMMiscDB::DeleteList(APP_Client_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

void MMMiscDB::DeleteList(APP_Tarrovin_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

// ---- Resolution of a client name or host name --------------------------------------------------------

MmStatus MMMiscDB::getClientInfo(const char* name, APP_Client_t& out, DBtran* tran, bool revevEzuzesOnly) {
    MMDebug& log = *getLogger();
    // Records the status and the error flag together and yields -1, so each failure path below
    // returns in one step.
    auto fail = [&](int status) {
        setErrorCode(status);
        setErrorFlag(true);
        return -1;
    };

    APP_Client_t hit;
    // Only the outcome of the name look-up is kept in nameHit; a miss here is not yet a failure.
    const bool nameHit = (revevEzuzesOnly ? getMAInfoByClientName(name, hit, tran)
                                          : getInfoByClientName(name, hit, tran)) == 0;

    char where[4096];
    // Collects the host-name matches of every client, limited to data movers when revevEzuzesOnly
    // is set, as a list so that conflicts can be counted.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      revevEzuzesOnly ? "net_hostname = '%s' and id in (select clientid from MMhost) "
                                      : "net_hostname = '%s' ",
                      name);
    APP_Client_t* list = nullptr;
    int count = 0;
    // When the host-name list cannot be read, a name hit alone decides; without one the answer is
    // 261.
    if (listForQuery<APP_Client>(where, nullptr, list, count, tran, __FILE__, __LINE__) != 0) {
        if (nameHit) {
            out = hit;
            return 0;
        }
        log.DebugMM(1, 0, kLogModule, -1, -1,
                    "Failed to get DM entry. Non-DM client [%s] queried using getClientInfo.", name);
        return fail(MM_STATUS_ROW_NOT_FOUND);
    }

    // The list is released on every path below.
    struct ListGuard {
        MMMiscDB& self;
        APP_Client_t*& list;
        ~ListGuard() { self.DeleteList(list, __FILE__, __LINE__); }
    } guard{*this, list};

    if (!nameHit) {
        // Without a name hit, exactly one host-name match is required: zero gives 261, two or more
        // give 341.
        if (count == 0) {
            log.DebugMM(0, 0, kLogModule, -1, -1, "Failed to get DM entry. None of the clients for [%s] are DM.",
                        name);
            return fail(MM_STATUS_ROW_NOT_FOUND);
        }
        if (count > 1) {
            log.DebugMM(0, 0, kLogModule, -1, -1, "Failed to get DM entry. [%d] DMs found for client [%s].", count,
                        name);
            return fail(MM_STATUS_AMBIGUOUS_CLIENT);
        }
        MMNDMPHostInfoDB ndmp(log);
        MMNDMPHostInfo_t ndmpRow;
        // Looked up with no transaction; any failure to read counts as not being an NDMP host.
        const bool isNdmpHost = ndmp.getInfoByClientId(list[0].id, ndmpRow, nullptr) == 0;
        // Host names resolve only old-release clients or NDMP hosts. A release-20 client without
        // an NDMP row, found by host name, gets 261; a release-12 client is answered.
        if (list[0].releaseId < kFirstNewRelease || isNdmpHost) {
            out = list[0];
            return 0;
        }
        log.DebugMM(0, 0, kLogModule, -1, -1,
                    "Failed to get DM entry. [%s] is a hostname. Use clientName to query info.", name);
        return fail(MM_STATUS_ROW_NOT_FOUND);
    }

    // From here on, out already holds the name hit; the checks below only decide whether it is
    // ambiguous.
    out = hit;
    // No host-name match, or a single match that is the same client, leaves nothing to conflict
    // with.
    if (count == 0) return 0;
    if (count == 1 && list[0].id == hit.id) return 0;
    // A new-release name hit conflicts only with old-release host matches. Example: the hit is
    // client 5 at release 20 and the host matches are 5 and 9, with 9 at release 11; the loop
    // meets 9 and answers 341. If 9 were at release 18, the answer would be 0.
    if (hit.releaseId >= kFirstNewRelease) {
        for (int i = 0; i < count; ++i) {
            if (list[i].releaseId < kFirstNewRelease) {
                log.DebugMM(0, 0, kLogModule, -1, -1, "Failed to get DM entry. Old-release clients [%d] exists for DM [%s].",
                            list[i].id, name);
                return fail(MM_STATUS_AMBIGUOUS_CLIENT);
            }
        }
        return 0;
    }
    // An old-release name hit is ambiguous when its host name also matches another client or
    // several clients.
    log.DebugMM(0, 0, kLogModule, -1, -1, "Failed to get DM entry. Old-release client [%d] has other DM with hostname [%s].",
                hit.id, name);
    return fail(MM_STATUS_AMBIGUOUS_CLIENT);
}

// ---- Operating systems --------------------------------------------------------------------------------

bool MMMiscDB::isWindowsOS(SimOperatingSystem_t& os) {
    // _stricmp compares without case, so WINDOWS and any also match.
    return _stricmp(os.Type, "Windows") == 0 || _stricmp(os.Type, "Any") == 0;
}

bool MMMiscDB::isUnixOS(SimOperatingSystem_t& os) { return _stricmp(os.Type, "Unix") == 0; }

bool MMMiscDB::isNetwareOS(SimOperatingSystem_t& os) { return _stricmp(os.Type, "Netware") == 0; }

bool MMMiscDB::isNativeDriverSupported(int clientId) {
    SimOperatingSystem_t os;
    // A failed operating-system read answers false, as does any type other than Unix.
    return getSimInfo(clientId, os, nullptr) == 0 && isUnixOS(os);
}

bool MMMiscDB::isSDTSupported(int clientId) {
    SimOperatingSystem_t os;
    // Every readable type except Netware counts as supported; an unreadable one answers false.
    return getSimInfo(clientId, os, nullptr) == 0 && !isNetwareOS(os);
}

MmStatus MMMiscDB::isUpgradedQuenwold(bool& upgraded, DBtran*) {
    // Answers not upgraded and success without reading anything; the transaction is ignored.
    upgraded = false;
    return 0;
}
