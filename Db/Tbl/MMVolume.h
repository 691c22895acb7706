/*
 * Four column lists drive the volume table: the columns with their type codes, the key, the
 * foreign keys and the indexes. Each list is a macro that takes the caller's macro (C, K, F or I)
 * and applies it to every entry. MMDB_TABLE then gives the table its name and its format string.
 */
#pragma once

// The table of volumes: one row per volume written on a media side, with its state, flags, usage
// counters and times, recording format, media group, full marking, deduplication store, silo status
// and the disk mount path it lies on.

#include "Db/RowModel/RowDeclare.h"

// Each entry is C(column, type code, text length), and the length is 0 for non-text columns. The
// format string at the foot gives the same 39 type codes in the same order, so adding or moving a
// column here needs the same change there.
#define MMVolume_COLUMNS(C)          \
    C(VolumeId, i, 0)                \
    C(VolumeName, s, 113)            \
    C(CreationTime, x, 0)            \
    C(VolumeFlags, i, 0)             \
    C(VolumeInitialized, i, 0)       \
    C(FlushBlockSizeKB, i, 0)        \
    C(NumberOfRestores, i, 0)        \
    C(NumberOfBackups, i, 0)         \
    C(NumberOfMounts, i, 0)          \
    C(NumberOfSoftErrors, i, 0)      \
    C(NumberOfHardErrors, i, 0)      \
    C(LastRestoreTime, x, 0)         \
    C(LastBackupTime, x, 0)          \
    C(LogicalBytesMB, i, 0)          \
    C(PhysicalBytesMB, i, 0)         \
    C(NumberOfActiveFiles, i, 0)     \
    C(LastFile, i, 0)                \
    C(RecordingFormatId, i, 0)       \
    C(ExternalGUID, s, 34)           \
    C(OMLVersion, i, 0)              \
    C(VolumeState, i, 0)             \
    C(VolumeFullReason, i, 0)        \
    C(VolumeFullTime, i, 0)          \
    C(VolumeFullJobId, b, 0)         \
    C(origTRtarrovinID, i, 0)        \
    C(origTRvolumeID, i, 0)          \
    C(MediaId, i, 0)                 \
    C(MediaSideId, i, 0)             \
    C(Attributes, i, 0)              \
    C(MediaGroupId, i, 0)            \
    C(ReformatTime, x, 0)            \
    C(RMSpareStatus, i, 0)           \
    C(RMSpareStatusUpdateTime, i, 0) \
    C(SIDBStoreId, i, 0)             \
    C(SiloStatus, i, 0)              \
    C(CurrMountPathId, i, 0)         \
    C(FailureErrorCode, i, 0)        \
    C(MMSpareStatus, i, 0)           \
    C(LastSizeUpdateTime, x, 0)
#define MMVolume_KEYS(K) K(VolumeId)
// Each entry is F(referenced table, column here, column there). In all four entries the column has
// the same name in both tables.
#define MMVolume_FOREIGN_KEYS(F)                                \
    F(MMRecordingFormats, RecordingFormatId, RecordingFormatId) \
    F(MMMedia, MediaId, MediaId)                                \
    F(MMMediaSide, MediaSideId, MediaSideId)                    \
    F(MMMediaGroup, MediaGroupId, MediaGroupId)
// I(MediaSideId, VolumeId) is the only index that spans two columns. Each of the other eight
// covers a single column.
#define MMVolume_INDEXES(I) I(MediaId) I(SIDBStoreId) I(RecordingFormatId) I(MediaGroupId) I(MediaSideId, VolumeId) \
    I(SiloStatus) I(VolumeFlags) I(origTRvolumeID) I(VolumeFullReason)

// The format string ends every code with a bar. Text codes carry their length, as s113 for
// VolumeName and s34 for ExternalGUID.
MMDB_TABLE(MMVolume, "MMVolume", 0, "VolumeId", "1.42.200.13",
           "i|s113|x|i|i|i|i|i|i|i|i|x|x|i|i|i|i|i|s34|i|i|i|i|b|i|i|i|i|i|i|x|i|i|i|i|i|i|i|x|");
