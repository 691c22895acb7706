#pragma once

// Arrays offered for storage provisioning (table SProvArray, keyed by the caller's ArrayNum,
// the id of the array in the inventory), with their water marks, enabled value and flags.
//
//   SProvArrayDB arrays(log);
//   SProvArray_t array;  array.ArrayNum = 1;
//   arrays.addArray(array, tran);
//   arrays.updateFlags(1, 0, tran);                      // replaces the flags
//
// The row operations and their answers are the catalogue frame's (SMCatalogueDB.h). Deleting
// an array removes nothing else.

#include "Db/Tbl/SProvArray.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

class SProvArrayDB;
struct SProvArrayDBTraits : SProvTraitsDefaults {
    using Binding = SProvArray;
    static constexpr const char* contextName = "SProvArrayDB";
    static constexpr const char* keyWhere = "arrayNum = %d";
    static constexpr auto key = &SProvArray_t::ArrayNum;
    static constexpr const char* unsetMessage = ":%s:%d: ArrayNum is not set.";
    static bool valuesSet(const SProvArray_t& row) { return row.ArrayNum != 0; }
};

class SProvArrayDB : public SMCatalogueDB<SProvArrayDB, SProvArrayDBTraits> {
public:
    explicit SProvArrayDB(MMDebug& logger);
    ~SProvArrayDB() override;

    // Checks (ArrayNum not 0, else 103) and inserts with the caller's key (264 when it exists).
    MmStatus addArray(SProvArray_t& row, DBtran* tran);
    // Deletes; no row is success.
    MmStatus deleteArray(int arrayNum, DBtran* tran);
};
