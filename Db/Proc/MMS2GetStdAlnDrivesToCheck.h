#pragma once

// Procedure that lists the stand-alone drives due for a check: one row per drive with its
// identity, states, media, master pool, type, volume, mount status and attributes.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetStdAlnDrivesToCheck_COLUMNS(C) \
    C(o_DriveId, i, 0)                        \
    C(o_DriveName, s, 257)                    \
    C(o_AliasName, u, 1025)                   \
    C(o_DriveSoftState, i, 0)                 \
    C(o_DriveEnabled, i, 0)                   \
    C(o_DriveBroken, i, 0)                    \
    C(o_CleaningRequired, i, 0)               \
    C(o_DriveOccupied, i, 0)                  \
    C(o_MediaId, i, 0)                        \
    C(o_MasterPoolId, i, 0)                   \
    C(o_SerialNumber, s, 257)                 \
    C(o_DriveTypeId, i, 0)                    \
    C(o_DriveNumber, i, 0)                    \
    C(o_VolumeId, i, 0)                       \
    C(o_MountStatus, i, 0)                    \
    C(o_ElementAddress, i, 0)                 \
    C(o_Attributes, i, 0)
#define MMS2GetStdAlnDrivesToCheck_INPUTS(A) A(selector, i)

MMDB_PROCEDURE(MMS2GetStdAlnDrivesToCheck, "MMS2GetStdAlnDrivesToCheck", "00010014029400020000",
               "i|s257|u1025|i|i|i|i|i|i|i|s257|i|i|i|i|i|i|");
