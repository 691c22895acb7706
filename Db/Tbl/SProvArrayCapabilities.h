#pragma once

// What an array offers to storage provisioning: one row per capability, naming the array, a
// criteria value (the column is spelled Critieria), a protocol and a priority.

#include "Db/RowModel/RowDeclare.h"

#define SProvArrayCapabilities_COLUMNS(C) \
    C(CapabilityId, i, 0)                 \
    C(ArrayNum, i, 0)                     \
    C(Critieria, i, 0)                    \
    C(ProtocolId, i, 0)                   \
    C(Priority, i, 0)                     \
    C(Enabled, i, 0)                      \
    C(Flags, i, 0)                        \
    C(ReserveField1, i, 0)                \
    C(ReserveField2, i, 0)                \
    C(ReserveFieldStr, u, 1021)
#define SProvArrayCapabilities_KEYS(K) K(CapabilityId)
#define SProvArrayCapabilities_FOREIGN_KEYS(F) \
    F(SMArray, ArrayNum, id)                   \
    F(SProvProtocol, ProtocolId, ProtocolId)
#define SProvArrayCapabilities_INDEXES(I) I(ProtocolId) I(ArrayNum)

MMDB_TABLE(SProvArrayCapabilities, "SProvArrayCapabilities", 0, "CapabilityId", "1.1.64.2",
           "i|i|i|i|i|i|i|i|i|u1021|");
