#pragma once

// Library controllers: one row per host's control path to a library, with its kind, connection,
// SCSI id and its soft, enabled and active states.

#include "Db/RowModel/RowDeclare.h"

#define MMLibraryController_COLUMNS(C)  \
    C(LibraryControllerId, i, 0)        \
    C(LibraryControllerName, s, 145)    \
    C(ClientId, i, 0)                   \
    C(LibraryControllerSoftState, i, 0) \
    C(LibraryControllerActive, i, 0)    \
    C(LibraryControllerType, i, 0)      \
    C(LibraryControllerEnabled, i, 0)   \
    C(LibraryId, i, 0)                  \
    C(ConnectionType, i, 0)             \
    C(SCSIId, s, 33)
#define MMLibraryController_KEYS(K) K(LibraryControllerId)
#define MMLibraryController_FOREIGN_KEYS(F)
#define MMLibraryController_INDEXES(I) I(LibraryId) I(ClientId) I(LibraryControllerType) \
    I(LibraryControllerActive) I(LibraryControllerSoftState) I(LibraryControllerName)

MMDB_TABLE(MMLibraryController, "MMLibraryController", 0, "LibraryControllerId", "1.15.304.2",
           "i|s145|i|i|i|i|i|i|i|s33|");
