/*
 * Declares the media row as X-macro lists passed together to MMDB_TABLE: the columns with type
 * letter and size, MediaId as the one key, seven foreign-key links and thirteen indexes. The type
 * string at the end repeats the column list and must be edited with it.
 */
#pragma once

// The table of media: one row per tape, optical or disk media the service knows, with its identity,
// type, location (library, spare pool, export location, container), state, attribute bits, counters
// and times. Descript is a text of any length that the record owns.

#include "Db/RowModel/RowDeclare.h"

// Descript is the only column here with size 0, so its entry in the type string is a bare u.
#define MMMedia_COLUMNS(C)           \
    C(MediaId, i, 0)                 \
    C(UniqueId, s, 301)              \
    C(BarCode, s, 257)               \
    C(MediaTypeId, i, 0)             \
    C(CreationTime, x, 0)            \
    C(NumberOfReUses, i, 0)          \
    C(LastRestoreTime, x, 0)         \
    C(LastBackupTime, x, 0)          \
    C(LibraryId, i, 0)               \
    C(SpareGroupId, i, 0)            \
    C(LastExportTime, x, 0)          \
    C(MediaLocation, i, 0)           \
    C(ExternalGUID, s, 34)           \
    C(MediaFlags, i, 0)              \
    C(IsOMLWritten, i, 0)            \
    C(MediaStatusReason, i, 0)       \
    C(ExportLocationId, i, 0)        \
    C(LastWriteLibraryId, i, 0)      \
    C(Attributes, i, 0)              \
    C(ContainerId, i, 0)             \
    C(OverWriteJobId, b, 0)          \
    C(origTRtarrovinID, i, 0)        \
    C(origTRmediaID, i, 0)           \
    C(Descript, u, 0)                \
    C(NumberOfSideOverwrites, i, 0)  \
    C(ScheduleRunId, b, 0)           \
    C(retentionFlags, i, 0)          \
    C(retentionExpireTime, b, 0)     \
    C(IsAged, i, 0)                  \
    C(IsInMediaGroup, i, 0)          \
    C(PinMediaExpireTime, i, 0)      \
    C(origSpareGroupId, i, 0)        \
    C(RMSpareStatus, i, 0)           \
    C(RMSpareStatusUpdateTime, i, 0) \
    C(ExtendedAttributes, i, 0)      \
    C(minRetentionTime, b, 0)        \
    C(HwEncKey, s, 115)
#define MMMedia_KEYS(K) K(MediaId)
// MMLibrary and MMSpareGroup each appear twice. One pair is the current and last-write library,
// the other the current and original spare pool. Each link gives the local column before the
// referenced one.
#define MMMedia_FOREIGN_KEYS(F)                             \
    F(MMMediaType, MediaTypeId, MediaTypeId)                \
    F(MMLibrary, LibraryId, LibraryId)                      \
    F(MMSpareGroup, SpareGroupId, SpareGroupId)             \
    F(MMExportLocation, ExportLocationId, ExportLocationId) \
    F(MMLibrary, LastWriteLibraryId, LibraryId)             \
    F(MMContainer, ContainerId, ContainerId)                \
    F(MMSpareGroup, origSpareGroupId, SpareGroupId)
// Every foreign-key column above has its own index, alongside lookups by UniqueId, BarCode and
// ExternalGUID.
#define MMMedia_INDEXES(I) I(UniqueId) I(LibraryId) I(ContainerId) I(origSpareGroupId) I(SpareGroupId) I(MediaTypeId) \
    I(ExternalGUID) I(ExportLocationId) I(NumberOfReUses) I(IsOMLWritten) I(BarCode) I(MediaLocation)     \
    I(LastWriteLibraryId)

// BarCode, C(s, 257), gives s257 as the third entry, and Descript gives u as the twenty-fourth.
// The 37 columns give 37 entries.
MMDB_TABLE(MMMedia, "MMMedia", 0, "MediaId", "1.51.210.7",
           "i|s301|s257|i|x|i|x|x|i|i|x|i|s34|i|i|i|i|i|i|i|b|i|i|u|i|b|i|b|i|i|i|i|i|i|i|b|s115|");
