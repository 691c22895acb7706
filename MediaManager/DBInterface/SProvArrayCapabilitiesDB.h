#pragma once

// What an array offers to storage provisioning (table SProvArrayCapabilities): one row per
// capability, naming the array, a criteria value (column Critieria), a protocol and a priority.
//
//   SProvArrayCapabilitiesDB capabilities(log);
//   SProvArrayCapabilities_t row;  row.ArrayNum = 1;  row.Critieria = 2;  row.ProtocolId = protocolId;
//   int id = 0;
//   capabilities.addArrayCapabilities(row, id, tran);
//
// The row operations and their answers are the catalogue frame's (SMCatalogueDB.h). Lists come
// in CapabilityId order, whatever the priorities.

#include "Db/Tbl/SProvArrayCapabilities.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

class SProvArrayCapabilitiesDB;
struct SProvArrayCapabilitiesDBTraits : SProvTraitsDefaults {
    using Binding = SProvArrayCapabilities;
    static constexpr const char* contextName = "SProvArrayCapabilitiesDB";
    static constexpr const char* keyWhere = "CapabilityId = %d";
    static constexpr auto key = &SProvArrayCapabilities_t::CapabilityId;
    static constexpr const char* unsetMessage = ":%s:%d: ArrayNum or Critieria or ProtocolId is not set.";
    static bool valuesSet(const SProvArrayCapabilities_t& row) {
        return row.ArrayNum != 0 && row.Critieria != 0 && row.ProtocolId != 0;
    }
};

class SProvArrayCapabilitiesDB : public SMCatalogueDB<SProvArrayCapabilitiesDB, SProvArrayCapabilitiesDBTraits> {
public:
    explicit SProvArrayCapabilitiesDB(MMDebug& logger);
    ~SProvArrayCapabilitiesDB() override;

    // Lists in CapabilityId order, freed with DeleteList.
    MmStatus getListByArrayNum(int arrayNum, SProvArrayCapabilities_t*& list, int& count, DBtran* tran);
    MmStatus getListByProtocolId(int protocolId, SProvArrayCapabilities_t*& list, int& count, DBtran* tran);
    // Checks (ArrayNum, Critieria and ProtocolId not 0, else 103) and inserts; newId receives
    // the new CapabilityId (untouched on failure).
    MmStatus addArrayCapabilities(SProvArrayCapabilities_t& row, int& newId, DBtran* tran);
    // Deletes; no row is success.
    MmStatus deleteArrayCapabilities(int capabilityId, DBtran* tran);
    MmStatus deleteByArrayNum(int arrayNum, DBtran* tran);
    // Replace one column: 0 when done or when no row has the id; else the table layer's code.
    MmStatus updateCritieria(int capabilityId, int value, DBtran* tran);
    MmStatus updatePriority(int capabilityId, int value, DBtran* tran);
};
