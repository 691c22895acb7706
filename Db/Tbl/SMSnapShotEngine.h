#pragma once

// The snapshot engines the installation knows: one row per engine, with its vendor, names,
// library, version, capability and flag words, type, executable path, SCSI identity and its
// intervals and retry counts. The caller chooses the engine's number: there is no serial column.

#include "Db/RowModel/RowDeclare.h"

#define SMSnapShotEngine_COLUMNS(C)          \
    C(SnapShotEngineId, i, 0)                \
    C(SnapVendorName, u, 513)                \
    C(SnapEngineName, u, 513)                \
    C(SnapEngineDLL, u, 513)                 \
    C(Version, u, 513)                       \
    C(Capabilities, b, 0)                    \
    C(SnapShotEngineFlags, b, 0)             \
    C(MountCacheExpiryInterval, i, 0)        \
    C(MountStatusUpdateExpiryInterval, i, 0) \
    C(SnapEngineType, i, 0)                  \
    C(SnapEngineExePath, u, 4097)            \
    C(ReserveField1, i, 0)                   \
    C(ReserveField2, i, 0)                   \
    C(ReserveFieldStr, u, 1021)              \
    C(CleanupCheckExpiryInterval, i, 0)      \
    C(GUIOptions, i, 0)                      \
    C(GUIDefault, i, 0)                      \
    C(MountCleanupInterval, i, 0)            \
    C(MountCleanupRetryCount, i, 0)          \
    C(DeleteCleanupInterval, i, 0)           \
    C(DeleteCleanupRetryCount, i, 0)         \
    C(ReconInterval, i, 0)                   \
    C(ReconRetryCount, i, 0)                 \
    C(ReportInterval, i, 0)                  \
    C(ReportRetryCount, i, 0)                \
    C(VendorId, i, 0)                        \
    C(SCSIVendorName, u, 1021)               \
    C(ProductName, u, 1021)                  \
    C(VPDPages, u, 1021)
#define SMSnapShotEngine_KEYS(K) K(SnapShotEngineId)
#define SMSnapShotEngine_FOREIGN_KEYS(F)
// No secondary index: a catalogue of snapshot engines, whatever the site's size.
#define SMSnapShotEngine_INDEXES(I)

MMDB_TABLE(SMSnapShotEngine, "SMSnapShotEngine", 0, "", "1.21.12.3",
           "i|u513|u513|u513|u513|b|b|i|i|i|u4097|i|i|u1021|i|i|i|i|i|i|i|i|i|i|i|i|u1021|u1021|u1021|");
