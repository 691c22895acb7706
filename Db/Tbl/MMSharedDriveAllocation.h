#pragma once

// The table of shared-drive allocation requests: one row per request for drives of a library
// on behalf of a job, with the number of drives, the preferred drives (a text owned by the
// record), priority, state, failure reason and times.

#include "Db/RowModel/RowDeclare.h"

#define MMSharedDriveAllocation_COLUMNS(C) \
    C(requestId, i, 0)                     \
    C(RMRequestId, i, 0)                   \
    C(jobId, i, 0)                         \
    C(tarrovinId, i, 0)                    \
    C(priority, i, 0)                      \
    C(libraryId, i, 0)                     \
    C(drivesRequested, i, 0)               \
    C(preferredDriveList, s, 0)            \
    C(requestStatus, i, 0)                 \
    C(failureReason, i, 0)                 \
    C(flags, i, 0)                         \
    C(jobStartTime, b, 0)                  \
    C(lastReadyTime, b, 0)                 \
    C(requestTime, b, 0)                   \
    C(lastModifiedTime, b, 0)
#define MMSharedDriveAllocation_KEYS(K) K(requestId)
#define MMSharedDriveAllocation_FOREIGN_KEYS(F) F(MMLibrary, libraryId, libraryId)
#define MMSharedDriveAllocation_INDEXES(I) I(libraryId) I(requestStatus) I(lastModifiedTime)

MMDB_TABLE(MMSharedDriveAllocation, "MMSharedDriveAllocation", 0, "requestId", "1.6.208.2",
           "i|i|i|i|i|i|i|s|i|i|i|b|b|b|b|");
