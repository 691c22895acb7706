#pragma once

// The host aliases: one row of SMHostAlias per alias name attached to the entity that RefType
// (its kind) and RefId (its id) name. The entity is named by value; nothing checks it.
//
//   SMHostAliasDB aliases(log);
//   SMHostAlias_t alias;  alias.RefId = 5;  alias.RefType = 2;  std::strcpy(alias.AliasName, "db01");
//   int id = 0;
//   aliases.addHostAlias(alias, id, tran);
//   aliases.lookupByAliasName("db01", alias, tran);
//
// Answers 0 or -1 with the status in the error state (SMRecordDB.h). No operation opens a
// transaction of its own; lists come by Id.

#include "Db/Tbl/SMHostAlias.h"
#include "MediaManager/DBInterface/SMRecordDB.h"

class SMHostAliasDB : public SMRecordDB<SMHostAlias> {
public:
    explicit SMHostAliasDB(MMDebug& logger);
    ~SMHostAliasDB() override;

    // Accepts every alias: 0, the error state untouched.
    MmStatus checkValues(const SMHostAlias_t& row);
    // The insert (264, 288); the record gets the stored row with its new Id.
    MmStatus addHostAliasRow(SMHostAlias_t& row, DBtran* tran);

    // The alias of the lowest Id with that name: 261 when none, 109 for a null name.
    MmStatus lookupByAliasName(const char* aliasName, SMHostAlias_t& row, DBtran* tran);
    // The aliases of entity refId of kind refType.
    MmStatus getListByRefIdRefType(int refId, int refType, SMHostAlias_t*& list, int& count, DBtran* tran);
    // On success id receives the new Id; on failure it is untouched.
    MmStatus addHostAlias(SMHostAlias_t& row, int& id, DBtran* tran);
    void DeleteList(SMHostAlias_t*& list, const char* source, int line);
};
