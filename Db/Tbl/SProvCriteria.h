#pragma once

// Named provisioning criteria: one row per criterion, with its enabled value and flags.

#include "Db/RowModel/RowDeclare.h"

#define SProvCriteria_COLUMNS(C) \
    C(CriteriaId, i, 0)          \
    C(Name, u, 1021)             \
    C(Enabled, i, 0)             \
    C(Flags, i, 0)               \
    C(ReserveField1, i, 0)       \
    C(ReserveField2, i, 0)       \
    C(ReserveFieldStr, u, 1021)
#define SProvCriteria_KEYS(K) K(CriteriaId)
#define SProvCriteria_FOREIGN_KEYS(F)
// No secondary index: a catalogue of provisioning criteria, whatever the site's size.
#define SProvCriteria_INDEXES(I)

MMDB_TABLE(SProvCriteria, "SProvCriteria", 0, "CriteriaId", "1.1.64.2",
           "i|u1021|i|i|i|i|u1021|");
