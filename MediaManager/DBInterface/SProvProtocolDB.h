#pragma once

// Provisioning protocols (table SProvProtocol): a small named catalogue with an enabled value and flags.
// SProvCriteriaDB and SProvProtocolDB are the same frame with their own table, key and texts.
//
//   SProvProtocolDB protocols(log);
//   SProvProtocol_t row;  row.ProtocolId = 1;                   // the database assigns the id; 0 is refused
//   int id = 0;
//   protocols.addProtocol(row, id, tran);
//
// The row operations and their answers are the catalogue frame's (SMCatalogueDB.h).

#include "Db/Tbl/SProvProtocol.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

class SProvProtocolDB;
struct SProvProtocolDBTraits : SProvTraitsDefaults {
    using Binding = SProvProtocol;
    static constexpr const char* contextName = "SProvProtocolDB";
    static constexpr const char* keyWhere = "protocolId = %d";
    static constexpr auto key = &SProvProtocol_t::ProtocolId;
    static constexpr const char* unsetMessage = ":%s:%d: protocolId is not set.";
    static bool valuesSet(const SProvProtocol_t& row) { return row.ProtocolId != 0; }
};

class SProvProtocolDB : public SMCatalogueDB<SProvProtocolDB, SProvProtocolDBTraits> {
public:
    explicit SProvProtocolDB(MMDebug& logger);
    ~SProvProtocolDB() override;

    // Checks (ProtocolId not 0, else 103) and inserts; newId receives the stored id (untouched on
    // failure).
    MmStatus addProtocol(SProvProtocol_t& row, int& newId, DBtran* tran);
    // Deletes; no row is success.
    MmStatus deleteProtocol(int protocolId, DBtran* tran);
};
