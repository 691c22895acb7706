#pragma once

// Named provisioning protocols: one row per protocol, with its enabled value and flags. Array
// capabilities and LUN mounts name their protocol by its id.

#include "Db/RowModel/RowDeclare.h"

#define SProvProtocol_COLUMNS(C) \
    C(ProtocolId, i, 0)          \
    C(Name, u, 1021)             \
    C(Enabled, i, 0)             \
    C(Flags, i, 0)               \
    C(ReserveField1, i, 0)       \
    C(ReserveField2, i, 0)       \
    C(ReserveFieldStr, u, 1021)
#define SProvProtocol_KEYS(K) K(ProtocolId)
#define SProvProtocol_FOREIGN_KEYS(F)
// No secondary index: a catalogue of provisioning protocols, whatever the site's size.
#define SProvProtocol_INDEXES(I)

MMDB_TABLE(SProvProtocol, "SProvProtocol", 0, "ProtocolId", "1.1.64.2",
           "i|u1021|i|i|i|i|u1021|");
