/*
 * Declares one table's schema as four macro lists: its columns, key, foreign keys and secondary
 * indexes. All four are named with the prefix that the MMDB_TABLE call takes as its first
 * argument, and that call registers the table. Each list takes a macro and applies it once per
 * entry, so the same list can be expanded into different code. The column list and the call's type
 * string describe the same 43 columns in the same order, so they must be edited together.
 */
#pragma once

// The copies of storage policies: one row per copy, with its precedence within the policy, name,
// stream and multiplexing limits, snapshot and mirror marks, source copy, deduplication traits
// and flag sets. The library only reads it; description is a heap text the record owns.

#include "Db/RowModel/RowDeclare.h"

// Each entry gives a column name, a type letter and a width. Where the width is 0 on a text
// column, as with description, the signature shows only the bare letter u; name, with a width of
// 257, shows as u257.
#define ArchGroupCopy_COLUMNS(C)                         \
    C(id, i, 0)                                          \
    C(archGroupId, i, 0)                                 \
    C(copy, i, 0)                                        \
    C(name, u, 257)                                      \
    C(flags, i, 0)                                       \
    C(maxMultiplex, i, 0)                                \
    C(isActive, i, 0)                                    \
    C(type, i, 0)                                        \
    C(startTime, x, 0)                                   \
    C(waitForIfOffline, i, 0)                            \
    C(waitForIfBusy, i, 0)                               \
    C(archCheckStartTime, x, 0)                          \
    C(origTRtarrovinID, i, 0)                            \
    C(origTRarchCopyId, i, 0)                            \
    C(sourceCopyId, i, 0)                                \
    C(delayedDays, i, 0)                                 \
    C(maxStreamNum, i, 0)                                \
    C(archCheckValidPeriod, i, 0)                        \
    C(calendarId, i, 0)                                  \
    C(SIDBStoreId, i, 0)                                 \
    C(encType, i, 0)                                     \
    C(encKeyLen, i, 0)                                   \
    C(isSnapCopy, i, 0)                                  \
    C(isMirrorCopy, i, 0)                                \
    C(NWWriteSpeed, i, 0)                                \
    C(SIDBSnapIntervalHours, i, 0)                       \
    C(siloAppId, i, 0)                                   \
    C(nDataInstance, i, 0)                               \
    C(description, u, 0)                                 \
    C(dedupeFlags, i, 0)                                 \
    C(blockCacheValidDays, i, 0)                         \
    C(nSiloStreams, i, 0)                                \
    C(silosInCache, i, 0)                                \
    C(siloRestoreMAClientId, i, 0)                       \
    C(siloRestoreClientId, i, 0)                         \
    C(sealStoreTaskId, i, 0)                             \
    C(extendedFlags, b, 0)                               \
    C(destMediaCopyId, i, 0)                             \
    C(maxCacheDBSizeMB, i, 0)                            \
    C(DDBLimitExtensionTimeStamp, i, 0)                  \
    C(DDBLimitExtensionTimeStampEncrypted, s, 2049)      \
    C(archCheckValidPeriodType, i, 0)                    \
    C(endTime, x, 0)
#define ArchGroupCopy_KEYS(K) K(id)
#define ArchGroupCopy_FOREIGN_KEYS(F)           \
    F(archGroup, archGroupId, id)               \
    F(APP_CustomCalendar, calendarId, id)       \
    F(archTask, sealStoreTaskId, id)
// No secondary index: one row per copy of a storage policy, whatever the site's size.
#define ArchGroupCopy_INDEXES(I)

// The signature has one token per column, in column order: the type letter, then the width if it
// is not zero, then a closing separator. Adding, removing or moving a column in
// ArchGroupCopy_COLUMNS without the same change here puts the two out of step.
MMDB_TABLE(ArchGroupCopy, "archGroupCopy", 0, "id", "1.66.54.5",
           "i|i|i|u257|i|i|i|i|x|i|i|x|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|u|i|i|i|i|i|i|i|b|i|i|i|s2049|i|x|");
