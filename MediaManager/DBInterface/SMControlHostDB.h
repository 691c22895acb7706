#pragma once

// The array control hosts: one row of SMControlHost per management end point through which a
// snapshot engine reaches a disk array. Every read hands back, for a host with a credential
// association (CredentialId above 0), the user name and password the credential manager holds
// for it; the row keeps its own columns.
//
//   SMControlHostDB hosts(log);
//   SMControlHost_t host;
//   if (hosts.getInfo(id, host, tran) != 0) report(hosts.getErrorCode());   // 261, or none
//   SMControlHost_t* list = nullptr; int count = 0;
//   hosts.getListBySnapEngineVendorName("HDS", list, count, tran);          // old and new names
//   hosts.DeleteList(list, __FILE__, __LINE__);                             // also after a -1
//
// Answers 0 or -1 with the status in the error state (SMRecordDB.h). A credential association
// that cannot be read makes a read answer -1 with no status: the record (or the list from that
// record on) keeps the stored user name and password, and a list keeps its records and count.
// Passwords are never logged. Only updateHostFlags, updateCredentialAssocId and updateClientId
// open a transaction of their own. Removing a host does not look at the rows that name it.

#include <string>
#include <unordered_map>

#include "Db/Tbl/SMControlHost.h"
#include "MediaManager/DBInterface/SMRecordDB.h"

class CredentialMgrHelper;

class SMControlHostDB : public SMRecordDB<SMControlHost> {
public:
    // Old display names of array vendors and their new ones (23 entries), compared exactly;
    // filled when the library loads and never changed afterwards.
    static const std::unordered_map<std::string, std::string> m_oldVendorToNewVendor;

    explicit SMControlHostDB(MMDebug& logger);
    ~SMControlHostDB() override;

    // ---- Frame ------------------------------------------------------------------------------------
    // The reads of the frame, each record's credential association resolved (updateCredential).
    MmStatus getRowForQuery(char* where, SMControlHost_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, SMControlHost_t*& list, int& count, DBtran* tran,
                             const char* source, int line);
    // For CredentialId above 0 the association's user name and password replace the record's:
    // 0; -1 with nothing set and the record unchanged when they cannot be read. CredentialId 0
    // or below: 0, nothing read.
    MmStatus updateCredential(SMControlHost_t& row, CredentialMgrHelper& helper, DBtran* tran);
    // SMHostIP, SMArrayId, SMHostUserName at most 4,096 characters, SMHostPassword 8,192 (112).
    MmStatus checkValues(const SMControlHost_t& row);
    // checkValues, then the insert (264, 288); the record gets the stored row with its new id.
    // No credential is read.
    MmStatus addControlHostRow(SMControlHost_t& row, DBtran* tran);
    // One integer column (i, b or x; any letter case; else 103) of the host; 0 also when none.
    MmStatus setIntValueForField(int controlHostId, const char* column, int value, DBtran* tran);

    // ---- One-row reads (261 when none; 109 for a null text, no statement) ------------------------
    MmStatus getInfo(int controlHostId, SMControlHost_t& row, DBtran* tran);
    MmStatus getInfoByHostName(const char* hostName, SMControlHost_t& row, DBtran* tran);
    MmStatus getInfoByArrayId(const char* arrayId, SMControlHost_t& row, DBtran* tran);
    MmStatus getInfoByClientId(int clientId, SMControlHost_t& row, DBtran* tran);
    MmStatus getInfoByClientName(const char* clientName, SMControlHost_t& row, DBtran* tran);
    MmStatus getInfoByArrayIdAndUniqueId(const char* arrayId, const char* uniqueId, SMControlHost_t& row,
                                         DBtran* tran);

    // ---- Lists, by id (free with DeleteList) -------------------------------------------------------
    MmStatus getList(SMControlHost_t*& list, int& count, DBtran* tran);  // every id above 0
    MmStatus getListBySnapEngineId(int engineId, SMControlHost_t*& list, int& count, DBtran* tran);
    // The hosts whose engine name or vendor name is the name in any letter case; an old vendor
    // name (a key of the map, exactly) also finds its new name. Null or empty: every host.
    MmStatus getListBySnapEngineVendorName(const char* name, SMControlHost_t*& list, int& count, DBtran* tran);
    MmStatus getListBySnapEngineVendorNameInternal(const char* name, SMControlHost_t*& list, int& count,
                                                   DBtran* tran);
    // The NetApp hosts (engine or vendor name, any letter case) with an empty unique identifier
    // and SMHostFlags other than 1.
    MmStatus getInfoWithoutUniqueId(SMControlHost_t*& list, int& count, DBtran* tran);

    // ---- Writes ----------------------------------------------------------------------------------
    // On success controlHostId receives the new id; on failure it is untouched.
    MmStatus addControlHost(SMControlHost_t& row, int& controlHostId, DBtran* tran);
    MmStatus removeControlHost(int controlHostId, DBtran* tran);  // 0 also when none
    // Read and update in the caller's transaction or an own one: the host is read first (261,
    // or -1 with no status when its association cannot be read: nothing is written), then the
    // column set (289). Flags of 4 or more keep the two low bits of the old flags; 3 or less
    // (negative included) are written as given.
    MmStatus updateHostFlags(int controlHostId, int flags, DBtran* tran);
    MmStatus updateCredentialAssocId(int controlHostId, int credentialId, DBtran* tran);
    MmStatus updateClientId(int controlHostId, int clientId, DBtran* tran);
    void DeleteList(SMControlHost_t*& list, const char* source, int line);

private:
    MmStatus readByText(const char* text, SMControlHost_t& row, DBtran* tran, const char* format);
    template <class Compute>
    MmStatus readAndUpdate(int controlHostId, const char* column, DBtran* tran, Compute&& compute);
};
