/*
 * Declares one stored procedure through two X-macros. COLUMNS hands MMDB_PROCEDURE a C(name, type
 * letter, size) for each result field, and INPUTS hands it an A(name, type letter) for each
 * argument; both go in together with the procedure's database name.
 */
#pragma once

// Lists the data-mover hosts that the administration service has to resync, one host row per
// result row (without description and roles).

#include "Db/RowModel/RowDeclare.h"

#define MMGetHostListForRevevEzuzeAdmin_COLUMNS(C) \
    C(o_ClientId, i, 0)                            \
    C(o_MmHostType, i, 0)                          \
    C(o_MmHostSoftState, i, 0)                     \
    C(o_MmHostEnabled, i, 0)                       \
    C(o_OfflineReason, i, 0)                       \
    C(o_OfflineTimeStamp, i, 0)                    \
    C(o_PatchLevel, i, 0)                          \
    C(o_IndexCacheUser, s, 1025)                   \
    C(o_IndexCachePassword, s, 2049)               \
    C(o_IndexCachePathName, s, 1025)               \
    C(o_IsIndexShared, i, 0)                       \
    C(o_Attribute, i, 0)                           \
    C(o_ScanIntervalInSec, i, 0)                   \
    C(o_MaxReservations, i, 0)                     \
    C(o_RMStatus, i, 0)                            \
    C(o_RMStatusUpdateTime, i, 0)                  \
    C(o_reserveParam, i, 0)
#define MMGetHostListForRevevEzuzeAdmin_INPUTS(A) A(value, i)

// The last string restates the seventeen columns in order, each entry ended by '|'. An i entry
// stands bare and an s entry takes its size, so o_IndexCachePassword gives s2049; any change to
// the columns must be made in both places.
MMDB_PROCEDURE(MMGetHostListForRevevEzuzeAdmin, "MMGetHostListForRevevEzuzeAdmin", "00010004018600040000",
               "i|i|i|i|i|i|i|s1025|s2049|s1025|i|i|i|i|i|i|i|");
