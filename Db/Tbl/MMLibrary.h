/*
 * Declares the library row as X-macro lists: the columns with type letter and size, LibraryId as
 * the sole key, two foreign-key links and an empty index list, all passed with the table name to
 * MMDB_TABLE. The type string given there repeats the column list entry for entry, so the two have
 * to be edited together.
 */
#pragma once

// The table of libraries: one row per tape, optical, stand-alone, disk or library-server library,
// with its identity, type, state, hardware details, counters, attribute bits, timing settings and
// watermarks. Descript and LibSvrConfig are texts of any length that the record owns.

#include "Db/RowModel/RowDeclare.h"

// Each entry is C(name, type letter, size). The position of an entry matters, because the type
// string in MMDB_TABLE lists the same columns in the same order. Adding, removing or moving a
// column here means doing the same there.
#define MMLibrary_COLUMNS(C)         \
    C(LibraryId, i, 0)               \
    C(LibraryName, s, 129)           \
    C(AliasName, u, 513)             \
    C(LibrarySoftState, i, 0)        \
    C(LibraryEnabled, i, 0)          \
    C(LibraryBroken, i, 0)           \
    C(LibraryTypeId, i, 0)           \
    C(BarCodeReaderPresent, i, 0)    \
    C(LibraryInstallTime, x, 0)      \
    C(LowWaterMarkMB, i, 0)          \
    C(LibraryLicenseType, i, 0)      \
    C(LibraryVendor, s, 17)          \
    C(LibraryModel, s, 33)           \
    C(FirmwareRevision, s, 33)       \
    C(SerialNumber, s, 33)           \
    C(WWNNumber, s, 65)              \
    C(FiberChannelPort, i, 0)        \
    C(NumberOfMounts, i, 0)          \
    C(LastServiceTime, x, 0)         \
    C(DriveCount, i, 0)              \
    C(BaseAddress, i, 0)             \
    C(ExternalGUID, s, 34)           \
    C(PrivateData, s, 257)           \
    C(LibraryAttribute, i, 0)        \
    C(MountTimeoutSec, i, 0)         \
    C(UnmountTimeoutSec, i, 0)       \
    C(NumberOfSoftErrors, i, 0)      \
    C(NumberOfHardErrors, i, 0)      \
    C(DefaultMediaTypeId, i, 0)      \
    C(InventoryInProgress, i, 0)     \
    C(IsConvertedToSited, i, 0)      \
    C(LastFullInventoryTime, i, 0)   \
    C(InventoryJobId_h, i, 0)        \
    C(InventoryJobId_l, i, 0)        \
    C(LibraryStatusReason, i, 0)     \
    C(OfflineTimeStamp, x, 0)        \
    C(UseWithinDaysInSec, x, 0)      \
    C(DriveCleanIntervalInSec, x, 0) \
    C(VMSDirection, i, 0)            \
    C(CacheMountPeriodInSec, i, 0)   \
    C(StdAlnMedRetentionTime, x, 0)  \
    C(SlotBaseAddress, i, 0)         \
    C(NumberOfMailSlots, i, 0)       \
    C(TURIntervalInSec, i, 0)        \
    C(ConfigParams, s, 257)          \
    C(Descript, u, 0)                \
    C(StdAlnChkIntervalInSec, x, 0)  \
    C(StdAlnNextChkTime, x, 0)       \
    C(ReadRetryIntervalInSec, x, 0)  \
    C(ReadRetryAttempts, i, 0)       \
    C(RestrictActivity, i, 0)        \
    C(LibraryStatusEventId, i, 0)    \
    C(StartVMSElementAddress, i, 0)  \
    C(ExtendedAttributes, i, 0)      \
    C(ThresholdPercentage, i, 0)     \
    C(ThresholdVariation, i, 0)      \
    C(LibrarySubType, i, 0)          \
    C(VTLType, i, 0)                 \
    C(origTRId, i, 0)                \
    C(origLibraryId, i, 0)           \
    C(LibSvrConfig, s, 0)            \
    C(WarningWaterMark, i, 0)        \
    C(OutOfSpaceAlertInDays, i, 0)
// LibraryId is also the column named as the fourth MMDB_TABLE argument.
#define MMLibrary_KEYS(K) K(LibraryId)
// Each link names the referenced table, then the local column, then the referenced column. Only
// the default media type differs in name from its target: DefaultMediaTypeId points at
// MediaTypeId.
#define MMLibrary_FOREIGN_KEYS(F)                   \
    F(MMLibraryType, LibraryTypeId, LibraryTypeId)  \
    F(MMMediaType, DefaultMediaTypeId, MediaTypeId)
// No secondary index: one row per library, whatever the site's size.
#define MMLibrary_INDEXES(I)

// There is one entry per column: the type letter, then the size when it is not 0, closed by '|'.
// For example, LibraryName, C(s, 129), becomes s129 and AliasName becomes u513, while Descript and
// LibSvrConfig, size 0, appear as a bare u and s. The 63 columns give 63 entries.
MMDB_TABLE(MMLibrary, "MMLibrary", 0, "LibraryId", "1.74.66.2",
           "i|s129|u513|i|i|i|i|i|x|i|i|s17|s33|s33|s33|s65|i|i|x|i|i|s34|s257|i|i|i|i|i|i|i|i|i|i|i|i|x|x|x|i|i|x|i|i|i|s257|u|x|x|x|i|i|i|i|i|i|i|i|i|i|i|s|i|i|");
