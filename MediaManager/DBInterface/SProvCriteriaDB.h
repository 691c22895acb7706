#pragma once

// Provisioning criterias (table SProvCriteria): a small named catalogue with an enabled value and flags.
// SProvCriteriaDB and SProvProtocolDB are the same frame with their own table, key and texts.
//
//   SProvCriteriaDB criterias(log);
//   SProvCriteria_t row;  row.CriteriaId = 1;                   // the database assigns the id; 0 is refused
//   int id = 0;
//   criterias.addCriteria(row, id, tran);
//
// The row operations and their answers are the catalogue frame's (SMCatalogueDB.h).

#include "Db/Tbl/SProvCriteria.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

class SProvCriteriaDB;
struct SProvCriteriaDBTraits : SProvTraitsDefaults {
    using Binding = SProvCriteria;
    static constexpr const char* contextName = "SProvCriteriaDB";
    static constexpr const char* keyWhere = "criteriaId = %d";
    static constexpr auto key = &SProvCriteria_t::CriteriaId;
    static constexpr const char* unsetMessage = ":%s:%d: criteriaId is not set.";
    static bool valuesSet(const SProvCriteria_t& row) { return row.CriteriaId != 0; }
};

class SProvCriteriaDB : public SMCatalogueDB<SProvCriteriaDB, SProvCriteriaDBTraits> {
public:
    explicit SProvCriteriaDB(MMDebug& logger);
    ~SProvCriteriaDB() override;

    // Checks (CriteriaId not 0, else 103) and inserts; newId receives the stored id (untouched on
    // failure).
    MmStatus addCriteria(SProvCriteria_t& row, int& newId, DBtran* tran);
    // Deletes; no row is success.
    MmStatus deleteCriteria(int criteriaId, DBtran* tran);
};
