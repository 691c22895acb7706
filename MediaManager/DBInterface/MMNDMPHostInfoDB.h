#pragma once

// NDMP servers registered as clients: the rows of table MMNDMPHostInfo, one per way of reaching
// a client's NDMP service (login, password, port) with what the device reported of itself.
//
//   MMNDMPHostInfoDB ndmp(log);
//   MMNDMPHostInfo_t host;
//   bool isNdmpHost = ndmp.getInfoByClientId(clientId, host, nullptr) == 0;
//
// Every statement runs on the caller's transaction, or without one as a statement of its own.
// Texts are data (quotes doubled). One object serves one caller at a time. The row's Password
// never reaches a log line.

#include "Db/Tbl/MMNDMPHostInfo.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMNDMPHostInfoDB : public MMBaseDB {
public:
    explicit MMNDMPHostInfoDB(MMDebug& logger);
    ~MMNDMPHostInfoDB() override;

    // ---- Look-ups: 0 with the row; -1 with 261 (database code 100 when nothing matched) -------
    MmStatus getInfo(int ndmpHostId, MMNDMPHostInfo_t& row, DBtran* tran);
    // By client or host name; a failed resolution answers -1 with this object's state untouched.
    MmStatus getInfo(const char* clientName, MMNDMPHostInfo_t& row, DBtran* tran);
    // 109 for a null name, before any look-up.
    MmStatus getInfoByHostnameAndOSType(const char* name, int osType, MMNDMPHostInfo_t& row, DBtran* tran);
    // The first NDMP row of the client (by NDMPHostId).
    MmStatus getInfoByClientId(int clientId, MMNDMPHostInfo_t& row, DBtran* tran);
    // osType 0: the first row whose type is none of 5, 12 and 16.
    MmStatus getInfoByClientIdAndOSType(int clientId, int osType, MMNDMPHostInfo_t& row, DBtran* tran);
    // Every row by NDMPHostId; freed with DeleteList.
    MmStatus getList(MMNDMPHostInfo_t*& list, int& count, DBtran* tran);

    // ---- Insert and delete ----------------------------------------------------------------------
    // checkValues, then the insert; ndmpHostId and the row receive the stored values.
    MmStatus addNDMPHostInfo(MMNDMPHostInfo_t& row, int& ndmpHostId, DBtran* tran);
    // Needs a transaction (109 without one, nothing run); no row is success (287 stays).
    MmStatus deleteNDMPHostInfo(int ndmpHostId, DBtran* tran);

    // ---- Setters (by NDMPHostId, or every row of a client): no row matched is success ----------
    // 109 for a null text, 112 for a login over 1,024 or a password over 2,048 characters.
    MmStatus setLoginAndPassword(int ndmpHostId, const char* login, const char* password, DBtran* tran);
    MmStatus setListenPort(int ndmpHostId, int port, DBtran* tran);
    // Revisions: 109 null, 111 empty, 112 over 32 characters.
    MmStatus setFirmwareRevision(int ndmpHostId, const char* revision, DBtran* tran);
    MmStatus setFirmwareRevisionForClient(unsigned long clientId, const char* revision, DBtran* tran);
    MmStatus setOSType(int ndmpHostId, int osType, DBtran* tran);
    MmStatus setOSTypeForClient(unsigned long clientId, int osType, DBtran* tran);
    MmStatus setAuthenticationScheme(int ndmpHostId, int scheme, DBtran* tran);
    MmStatus setProtocolType(int ndmpHostId, int type, DBtran* tran);
    MmStatus setProtocolRevision(int ndmpHostId, const char* revision, DBtran* tran);
    // The flags are stored as the signed 32-bit value of the same bits.
    MmStatus setCapabilityFlags(int ndmpHostId, unsigned int flags, DBtran* tran);
    MmStatus setCapabilityFlagsForClient(unsigned long clientId, unsigned int flags, DBtran* tran);

    // ---- Checks -----------------------------------------------------------------------------------
    // 112 longer than max, 111 empty.
    int checkString(const char* text, int max);
    // Lengths (112), then ListenPort >= 0, OSType > 0, AuthenticationScheme >= 0, ProtocolType > 0
    // and NDMPHostId 0 (103).
    MmStatus checkValues(const MMNDMPHostInfo_t& row);

    // ---- Wrappers of the generic row operations on MMNDMPHostInfo -------------------------------
    MmStatus getRowForQuery(char* where, MMNDMPHostInfo_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMNDMPHostInfo_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMNDMPHostInfo_t*& list, const char* file, int line);

private:
    MmStatus resolveClient(const char* name, int& clientId);
    MmStatus setById(const char* keyColumn, long long key, const char* set, DBtran* tran);
    MmStatus setRevision(const char* keyColumn, long long key, const char* column, const char* revision,
                         DBtran* tran);
};
