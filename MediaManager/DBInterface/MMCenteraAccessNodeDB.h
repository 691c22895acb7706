#pragma once

// Access nodes of Centera clusters: the network hosts through which a cluster is reached
// (table MMCenteraAccessNode, one row per node, naming its cluster by CenteraId).
//
//   MMCenteraAccessNodeDB nodes(log);
//   MMCenteraAccessNode_t* list = nullptr;
//   int count = 0;
//   if (nodes.getListByMountPath(mountPathId, list, count, tran) == 0) use(list, count);
//   nodes.DeleteList(list, __FILE__, __LINE__);
//
// Every operation answers 0, or -1 with the reason in the error state. addAccessNode and the two
// deletes open a transaction of their own when the caller passes none; every other statement runs
// in the caller's or alone at isolation type 4. One object serves one caller at a time.

#include <string>

#include "Db/Tbl/MMCenteraAccessNode.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMCenteraAccessNodeDB : public MMBaseDB {
public:
    explicit MMCenteraAccessNodeDB(MMDebug& logger);
    ~MMCenteraAccessNodeDB() override;

    // ---- Generic row operations (WHERE and SET texts are trusted SQL) ---------------------------
    MmStatus addRowToTable(MMCenteraAccessNode_t& row, DBtran* tran);
    MmStatus getRowForQuery(char* where, MMCenteraAccessNode_t& row, DBtran* tran);
    // None matched is success (287 stays recorded).
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMCenteraAccessNode_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, int& rc, DBtran* tran);
    void DeleteList(MMCenteraAccessNode_t*& list, const char* file, int line);

    // ---- Access nodes (lists: null and count 0 when none) --------------------------------------
    MmStatus getInfo(int accessNodeId, MMCenteraAccessNode_t& row, DBtran* tran);
    MmStatus getList(MMCenteraAccessNode_t*& list, int& count, DBtran* tran);
    // The nodes of one cluster.
    MmStatus getList(int centeraId, MMCenteraAccessNode_t*& list, int& count, DBtran* tran);
    // The nodes of the cluster(s) linked to the mount path.
    MmStatus getListByMountPath(int mountPathId, MMCenteraAccessNode_t*& list, int& count, DBtran* tran);
    // The row comes back with its new number, also in id; 264, 288, 290, 254.
    MmStatus addAccessNode(MMCenteraAccessNode_t& row, int& id, DBtran* tran);
    MmStatus deleteAccessNode(int accessNodeId, DBtran* tran);
    // Every node of the cluster in one statement.
    MmStatus deleteAccessNodeByCentera(int centeraId, DBtran* tran);
    // A ready SQL value: one literal ('…', N'…', a number or NULL), written as that one value;
    // anything else, null included, answers 103 with no statement.
    MmStatus setNetHostName(int accessNodeId, const char* hostName, DBtran* tran);

private:
    MmStatus listWhere(const std::string& where, MMCenteraAccessNode_t*& list, int& count, DBtran* tran);
    MmStatus deleteWhere(const std::string& where, DBtran* tran);
};
