#pragma once

// Procedure that describes one mount path for display: its name, media side, master pool,
// library, type, media, storage device or Centera cluster, states and attributes.

#include "Db/RowModel/RowDeclare.h"

#define MMS2getMountPathNameGUI_COLUMNS(C) \
    C(o_mountPathId, i, 0)                 \
    C(o_mountPathName, u, 4097)            \
    C(o_mediaSideId, i, 0)                 \
    C(o_masterPoolId, i, 0)                \
    C(o_libraryId, i, 0)                   \
    C(o_mountPathType, i, 0)               \
    C(o_mediaId, i, 0)                     \
    C(o_deviceId, i, 0)                    \
    C(o_centeraId, i, 0)                   \
    C(o_IsEnabled, i, 0)                   \
    C(o_IsOffline, i, 0)                   \
    C(o_Attribute, i, 0)
#define MMS2getMountPathNameGUI_INPUTS(A) A(mountPathId, i)

MMDB_PROCEDURE(MMS2getMountPathNameGUI, "MMS2getMountPathNameGUI", "00010006020800010000", "i|u4097|i|i|i|i|i|i|i|i|i|i|");
