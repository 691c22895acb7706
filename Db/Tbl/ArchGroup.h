#pragma once

// The storage policies: one row per policy, with its name, default copy, primary snapshot copy,
// policy traits (flags) and the settings the product's services keep for it. The library only
// reads it; description is a heap text the record owns.

#include "Db/RowModel/RowDeclare.h"

#define ArchGroup_COLUMNS(C)                          \
    C(id, i, 0)                                       \
    C(defaultCopy, i, 0)                              \
    C(name, u, 577)                                   \
    C(description, u, 0)                              \
    C(maxStreams, i, 0)                               \
    C(type, i, 0)                                     \
    C(incrSP, i, 0)                                   \
    C(origTRtarrovinID, i, 0)                         \
    C(origTRarchGroupId, i, 0)                        \
    C(defaultSnapCopy, i, 0)                          \
    C(SIBlockSizeKB, i, 0)                            \
    C(AuxCopyAlertGB, i, 0)                           \
    C(AuxCopyAlertDays, i, 0)                         \
    C(flags, i, 0)                                    \
    C(mediaPassword, s, 2049)                         \
    C(TimeZoneType, i, 0)                             \
    C(TimeZone, s, 256)                               \
    C(SubclientExtensionTimeStamp, i, 0)              \
    C(SubclientExtensionTimeStampEncrypted, s, 2049)  \
    C(logSP, i, 0)
#define ArchGroup_KEYS(K) K(id)
#define ArchGroup_FOREIGN_KEYS(F)
// No secondary index: one row per storage policy an administrator made, whatever the site's size.
#define ArchGroup_INDEXES(I)

MMDB_TABLE(ArchGroup, "archGroup", 0, "id", "1.49.66.4",
           "i|i|u577|u|i|i|i|i|i|i|i|i|i|i|s2049|i|s256|i|s2049|i|");
