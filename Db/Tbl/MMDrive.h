/*
 * Hands the drive table's column, key, foreign-key and index lists to MMDB_TABLE together with its
 * name, its serial column DriveId and a type string. The four lists are X-macros that take a
 * callback name (C, K, F, I), so each consumer can expand the same lists its own way.
 */
#pragma once

// The table of drives: one row per drive of a library (drives of disk libraries included),
// with its identity, states, what it holds, usage counters, times of last use, cleaning and
// service, and its description and library-server status text (both owned by the record).

#include "Db/RowModel/RowDeclare.h"

// Each entry gives the column name, a type letter and a width. The width shows up in the type
// string, so DriveName (s, 1025) becomes "s1025". A width of 0 on a text column, as for Descript
// and LSResStr, leaves the letter bare ("u", "s").
#define MMDrive_COLUMNS(C)              \
    C(DriveId, i, 0)                    \
    C(DriveName, s, 1025)               \
    C(AliasName, u, 4097)               \
    C(DriveSoftState, i, 0)             \
    C(DriveEnabled, i, 0)               \
    C(DriveBroken, i, 0)                \
    C(CleaningRequired, i, 0)           \
    C(DriveInstallTime, x, 0)           \
    C(DriveOccupied, i, 0)              \
    C(MediaId, i, 0)                    \
    C(MasterPoolId, i, 0)               \
    C(DriveVendor, s, 17)               \
    C(DriveModel, s, 33)                \
    C(FirmwareRevision, s, 33)          \
    C(SerialNumber, s, 33)              \
    C(WWNNumber, s, 65)                 \
    C(FiberChannelPort, i, 0)           \
    C(ConnectionType, i, 0)             \
    C(DriveTypeId, i, 0)                \
    C(DriveNumber, i, 0)                \
    C(NumRestoresLifeTime, i, 0)        \
    C(NumBackupsLifeTime, i, 0)         \
    C(NumMountsLifeTime, i, 0)          \
    C(NumSoftErrsSinceClean, i, 0)      \
    C(NumSoftErrsLifeTime, i, 0)        \
    C(NumHardErrsSinceClean, i, 0)      \
    C(NumHardErrsLifeTime, i, 0)        \
    C(MinutesUsedSinceClean, i, 0)      \
    C(MinutesUsedLifeTime, i, 0)        \
    C(LastCleantime, x, 0)              \
    C(LastServiceTime, x, 0)            \
    C(ExternalGUID, s, 34)              \
    C(PrivateData, s, 257)              \
    C(OfflineReason, i, 0)              \
    C(OfflineTimeStamp, x, 0)           \
    C(VolumeId, i, 0)                   \
    C(MountStatus, i, 0)                \
    C(LastLogicalUnmountTime, x, 0)     \
    C(LastUseTime, x, 0)                \
    C(SlotName, s, 33)                  \
    C(CurrentFileMarker, i, 0)          \
    C(FileMarkerCacheType, i, 0)        \
    C(SlotElementAddress, i, 0)         \
    C(Descript, u, 0)                   \
    C(ReadThrougputMBsec, i, 0)         \
    C(WriteThrougputMBsec, i, 0)        \
    C(Attributes, i, 0)                 \
    C(OpPhase, i, 0)                    \
    C(RequestId, i, 0)                  \
    C(RMStatus, i, 0)                   \
    C(RMStatusUpdateTime, i, 0)         \
    C(SCSIDeviceIdentifier, s, 257)     \
    C(DriveOfflineReasonEventId, i, 0)  \
    C(origTRId, i, 0)                   \
    C(origDriveId, i, 0)                \
    C(LSQWName, s, 513)                 \
    C(LSResStatus, i, 0)                \
    C(LSResStr, s, 0)
// DriveId is the sole key and is the same column passed to MMDB_TABLE as the serial column.
#define MMDrive_KEYS(K) K(DriveId)
// Each entry names the other table, a column of this list, then that table's column. Renaming a
// column here must match its C() entry.
#define MMDrive_FOREIGN_KEYS(F)                 \
    F(MMMedia, MediaId, MediaId)                \
    F(MMMasterPool, MasterPoolId, MasterPoolId) \
    F(MMDriveType, DriveTypeId, DriveTypeId)    \
    F(MMVolume, VolumeId, VolumeId)
// There are fifteen indexed columns, including three of the four foreign-key columns (all but
// DriveTypeId). Each name must be a column from the list above.
#define MMDrive_INDEXES(I) I(MasterPoolId) I(MediaId) I(VolumeId) I(AliasName) I(DriveOccupied) I(RequestId) \
    I(ExternalGUID) I(DriveName) I(SerialNumber) I(OfflineReason) I(MountStatus) I(DriveSoftState)           \
    I(DriveNumber) I(DriveEnabled) I(CleaningRequired)

// The type string must hold one entry per column, in column order. Adding a column means adding it
// to both the column list and this string at the same position.
MMDB_TABLE(MMDrive, "MMDrive", 0, "DriveId", "1.52.200.2",
           "i|s1025|u4097|i|i|i|i|x|i|i|i|s17|s33|s33|s33|s65|i|i|i|i|i|i|i|i|i|i|i|i|i|x|x|s34|s257|i|x|i|i|x|x|s33|i|i|i|u|i|i|i|i|i|i|i|s257|i|i|i|s513|i|s|");
