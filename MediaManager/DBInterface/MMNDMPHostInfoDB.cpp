/*
 * Reads and writes the rows of MMNDMPHostInfo through the base class's generic row templates.
 * Look-ups format a WHERE text from a host id, a client id or a client name (first turned into a
 * client id through MMMiscDB) and hand it to getRowForQuery. Setters format a SET fragment and
 * pass it through setById to executeUpdateQuery, keyed either by NDMPHostId (one row) or by
 * ClientId (every row of the client). addNDMPHostInfo runs checkValues before the insert. Each
 * failure records its code with setError, or leaves it from the failing call, and answers -1.
 */
#include "MediaManager/DBInterface/MMNDMPHostInfoDB.h"

#include <cstring>
#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/ReturnCodes.h"

namespace {

// Limits in characters, shared by checkValues, setLoginAndPassword and setRevision. A text of
// exactly the limit passes, so a 32-character revision is accepted and a 33-character one fails.
constexpr int kLoginMax = 1024;
constexpr int kPasswordMax = 2048;
constexpr int kRevisionMax = 32;

}  // namespace

// The base must be initialised with the logger before any operation, because every call below logs
// or records errors through it.
MMNDMPHostInfoDB::MMNDMPHostInfoDB(MMDebug& logger) { initBase(logger, "MMHostInfoDB"); }

MMNDMPHostInfoDB::~MMNDMPHostInfoDB() = default;

// ---- Look-ups -------------------------------------------------------------------------------------

MmStatus MMNDMPHostInfoDB::getInfo(int ndmpHostId, MMNDMPHostInfo_t& row, DBtran* tran) {
    char where[4096];
    // The key is an int, so the text stays short. For example, host 7 gives "NDMPHostId = 7".
    MMCallMMDBsprintf("MMNDMPHostInfoDB", __LINE__, where, sizeof where - 1, "%s = %d", "NDMPHostId", ndmpHostId);
    return getRowForQuery(where, row, tran);
}

// The reason of a failed resolution stays with the resolving object.
MmStatus MMNDMPHostInfoDB::resolveClient(const char* name, int& clientId) {
    // A fresh resolver is built on each call with the same logger. Its error state is its own, so
    // a failed resolution leaves this object's code as it was from the previous call.
    MMMiscDB misc(*getLogger());
    APP_Client_t client;
    // The client look-up is given no transaction, whatever transaction the caller of getInfo
    // holds.
    if (misc.getClientInfo(name, client, nullptr, false) != 0) return -1;
    clientId = client.id;
    return 0;
}

MmStatus MMNDMPHostInfoDB::getInfo(const char* clientName, MMNDMPHostInfo_t& row, DBtran* tran) {
    int clientId = 0;
    // The name is resolved before any WHERE text is built, so an unknown client never reaches the
    // host table.
    if (resolveClient(clientName, clientId) != 0) return -1;
    char where[4096];
    MMCallMMDBsprintf("MMNDMPHostInfoDB", __LINE__, where, sizeof where - 1, "%s = %d", "Clientid", clientId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMNDMPHostInfoDB::getInfoByHostnameAndOSType(const char* name, int osType, MMNDMPHostInfo_t& row,
                                                      DBtran* tran) {
    // Checked here before resolution, so a null name answers 109 without touching the client
    // table.
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    int clientId = 0;
    if (resolveClient(name, clientId) != 0) return -1;
    char where[4096];
    MMCallMMDBsprintf("MMNDMPHostInfoDB", __LINE__, where, sizeof where - 1, "Clientid = %d and OSType = %d",
                      clientId, osType);
    return getRowForQuery(where, row, tran);
}

MmStatus MMNDMPHostInfoDB::getInfoByClientId(int clientId, MMNDMPHostInfo_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf("MMNDMPHostInfoDB", __LINE__, where, sizeof where - 1, "%s = %d", "Clientid", clientId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMNDMPHostInfoDB::getInfoByClientIdAndOSType(int clientId, int osType, MMNDMPHostInfo_t& row,
                                                      DBtran* tran) {
    char where[4096];
    // Any osType other than 0 is matched exactly. With 0, client 3 gives "Clientid = 3 and OSType
    // not in (5, 12, 16)", and getRowForQuery answers the first row that matches.
    if (osType != 0)
        MMCallMMDBsprintf("MMNDMPHostInfoDB", __LINE__, where, sizeof where - 1, "Clientid = %d and OSType = %d",
                          clientId, osType);
    else
        MMCallMMDBsprintf("MMNDMPHostInfoDB", __LINE__, where, sizeof where - 1,
                          "Clientid = %d and OSType not in (5, 12, 16)", clientId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMNDMPHostInfoDB::getList(MMNDMPHostInfo_t*& list, int& count, DBtran* tran) {
    // A writable array because GetListForQuery takes char*. Rows with an id of 0 or below are left
    // out, and the null order keeps the default order.
    char where[] = "NDMPHostId > 0";
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

// ---- Insert and delete ------------------------------------------------------------------------------

int MMNDMPHostInfoDB::checkString(const char* text, int max) { return MMBaseDB::checkString(text, max); }

MmStatus MMNDMPHostInfoDB::checkValues(const MMNDMPHostInfo_t& row) {
    // The length is compared as an int against max. A strlen of 1,025 for Login is over kLoginMax
    // and fails.
    auto tooLong = [](const char* text, int max) { return static_cast<int>(std::strlen(text)) > max; };
    if (tooLong(row.Login, kLoginMax) || tooLong(row.Password, kPasswordMax) ||
        tooLong(row.FirmwareRevision, kRevisionMax) || tooLong(row.ProtocolRevision, kRevisionMax)) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    // The row must come without an id: the insert fills NDMPHostId, and addNDMPHostInfo reads it
    // back from the row. An OSType or ProtocolType of 0 is refused, while a port or scheme of 0 is
    // allowed.
    if (row.ListenPort < 0 || row.OSType <= 0 || row.AuthenticationScheme < 0 || row.ProtocolType <= 0 ||
        row.NDMPHostId != 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return 0;
}

MmStatus MMNDMPHostInfoDB::addNDMPHostInfo(MMNDMPHostInfo_t& row, int& ndmpHostId, DBtran* tran) {
    // Checked first, so an invalid row answers 112 or 103 and no insert runs.
    if (checkValues(row) != 0) return -1;
    if (insertRow<MMNDMPHostInfo>(row, tran) != 0) return -1;
    // ndmpHostId is written only on success; on failure it keeps the caller's value.
    ndmpHostId = row.NDMPHostId;
    return 0;
}

MmStatus MMNDMPHostInfoDB::deleteNDMPHostInfo(int ndmpHostId, DBtran* tran) {
    // A null transaction is refused before any text is built, so nothing runs without one.
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    MMCallMMDBsprintf("MMNDMPHostInfoDB", __LINE__, where, sizeof where - 1, "NDMPHostId = %d", ndmpHostId);
    return deleteForQuery<MMNDMPHostInfo>(where, tran);
}

// ---- Setters ------------------------------------------------------------------------------------------

MmStatus MMNDMPHostInfoDB::setById(const char* keyColumn, long long key, const char* set, DBtran* tran) {
    char where[4096];
    // The key is formatted as long long, so both int host ids and unsigned long client ids share
    // one format. ClientId 12 gives "ClientId = 12".
    MMCallMMDBsprintf("MMNDMPHostInfoDB", __LINE__, where, sizeof where - 1, "%s = %lld", keyColumn, key);
    // The cast only fits executeUpdateQuery's char* parameter.
    return executeUpdateQuery(where, const_cast<char*>(set), tran);
}

// Login and password may together pass 3,000 characters: the SET text is sized to them.
MmStatus MMNDMPHostInfoDB::setLoginAndPassword(int ndmpHostId, const char* login, const char* password,
                                               DBtran* tran) {
    if (login == nullptr || password == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // Lengths are checked before formatting, so nothing is written when either text is too long.
    if (std::strlen(login) > static_cast<std::size_t>(kLoginMax) ||
        std::strlen(password) > static_cast<std::size_t>(kPasswordMax)) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    // The SET text is sized to its content rather than a fixed buffer, so a 1,024-character login
    // and a 2,048-character password fit together.
    const std::string set = MMDBsprintfSized("%s = '%s', %s = '%s'", "Login", login, "Password", password);
    return setById("NDMPHostId", ndmpHostId, set.c_str(), tran);
}

MmStatus MMNDMPHostInfoDB::setListenPort(int ndmpHostId, int port, DBtran* tran) {
    char set[4096];
    // The port is written as given. Nothing here enforces checkValues's rule that it be at least
    // 0.
    MMCallMMDBsprintf("MMNDMPHostInfoDB", __LINE__, set, sizeof set - 1, "%s = %d", "ListenPort", port);
    return setById("NDMPHostId", ndmpHostId, set, tran);
}

MmStatus MMNDMPHostInfoDB::setRevision(const char* keyColumn, long long key, const char* column,
                                       const char* revision, DBtran* tran) {
    if (revision == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // checkString answers 111 for an empty revision and 112 for one over 32 characters, so both
    // are refused before the update.
    if (checkString(revision, kRevisionMax) != 0) return -1;
    char set[4096];
    MMCallMMDBsprintf("MMNDMPHostInfoDB", __LINE__, set, sizeof set - 1, "%s = '%s'", column, revision);
    return setById(keyColumn, key, set, tran);
}

MmStatus MMNDMPHostInfoDB::setFirmwareRevision(int ndmpHostId, const char* revision, DBtran* tran) {
    return setRevision("NDMPHostId", ndmpHostId, "FirmwareRevision", revision, tran);
}

MmStatus MMNDMPHostInfoDB::setFirmwareRevisionForClient(unsigned long clientId, const char* revision, DBtran* tran) {
    // The unsigned long client id is widened to long long for setById's %lld key.
    return setRevision("ClientId", static_cast<long long>(clientId), "FirmwareRevision", revision, tran);
}

MmStatus MMNDMPHostInfoDB::setProtocolRevision(int ndmpHostId, const char* revision, DBtran* tran) {
    return setRevision("NDMPHostId", ndmpHostId, "ProtocolRevision", revision, tran);
}

// Each expansion defines one setter whose value is cast to int before %d. An unsigned flag value
// of 0x80000000 is therefore written as -2147483648. KEY picks the key column and KEYTYPE the
// parameter type.
#define MMNDMP_INT_SETTER(NAME, KEYTYPE, KEY, COLUMN, VALUETYPE)                                         \
    MmStatus MMNDMPHostInfoDB::NAME(KEYTYPE key, VALUETYPE value, DBtran* tran) {                        \
        char set[4096];                                                                                  \
        MMCallMMDBsprintf("MMNDMPHostInfoDB", __LINE__, set, sizeof set - 1, "%s = %d", COLUMN,          \
                          static_cast<int>(value));                                                      \
        return setById(KEY, static_cast<long long>(key), set, tran);                                     \
    }

// No range check: an OSType of 0 is written here even though checkValues refuses it on insert.
MMNDMP_INT_SETTER(setOSType, int, "NDMPHostId", "OSType", int)
MMNDMP_INT_SETTER(setOSTypeForClient, unsigned long, "ClientId", "OSType", int)
MMNDMP_INT_SETTER(setAuthenticationScheme, int, "NDMPHostId", "AuthenticationScheme", int)
MMNDMP_INT_SETTER(setProtocolType, int, "NDMPHostId", "ProtocolType", int)
// The column holds the flags' bits as a signed 32-bit value.
MMNDMP_INT_SETTER(setCapabilityFlags, int, "NDMPHostId", "CapabilityFlags", unsigned int)
MMNDMP_INT_SETTER(setCapabilityFlagsForClient, unsigned long, "ClientId", "CapabilityFlags", unsigned int)

#undef MMNDMP_INT_SETTER

// ---- Generic operations -------------------------------------------------------------------------

MmStatus MMNDMPHostInfoDB::getRowForQuery(char* where, MMNDMPHostInfo_t& row, DBtran* tran) {
    // All look-ups above end here; the template reads one row of MMNDMPHostInfo that matches the
    // WHERE text.
    return rowForQuery<MMNDMPHostInfo>(where, row, tran);
}

MmStatus MMNDMPHostInfoDB::GetListForQuery(char* where, char* orderBy, MMNDMPHostInfo_t*& list, int& count,
                                           DBtran* tran, const char* file, int line) {
    // file and line are passed through so the list operation can report where the list was
    // requested.
    return listForQuery<MMNDMPHostInfo>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMNDMPHostInfoDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    // Reached only through setById, with a WHERE text that is never null.
    return updateForQuery<MMNDMPHostInfo>(where, set, tran);
}

void MMNDMPHostInfoDB::DeleteList(MMNDMPHostInfo_t*& list, const char* file, int line) {
    // Frees a list from GetListForQuery or getList, through the same base routine for every table.
    BaseDeleteList(list, file, line);
}
