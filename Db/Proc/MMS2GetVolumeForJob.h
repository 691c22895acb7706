#pragma once

// Procedure that chooses the tape volume a job of a media group writes to, or answers why none can
// be had.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetVolumeForJob_COLUMNS(C)  \
    C(r_RetCode, i, 0)                  \
    C(r_VolumeIDForJob, i, 0)           \
    C(r_SpareGroupID, i, 0)             \
    C(r_LibraryID, i, 0)                \
    C(r_MediaOfOtherSideSearched, i, 0) \
    C(r_MediaAppendibleSearched, i, 0)  \
    C(r_MediaSpareSearched, i, 0)
#define MMS2GetVolumeForJob_INPUTS(A) \
    A(tarrovinId, i)                  \
    A(mediaGroupId, i)                \
    A(jobId, b)                       \
    A(opType, i)                      \
    A(allowAppend, i)                 \
    A(passValue, b)                   \
    A(passFlag, i)                    \
    A(reserveParam1, i)               \
    A(reserveParam2, i)

MMDB_PROCEDURE(MMS2GetVolumeForJob, "MMS2GetVolumeForJob", "00010096004400050000", "i|i|i|i|i|i|i|");
