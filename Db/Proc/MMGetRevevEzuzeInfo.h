/*
 * Takes one lookup by client number, name and flag. Text columns come in three forms: s with a
 * fixed size, u with a size, and a bare u for the description. The index-cache space and disk-size
 * columns use b.
 */
#pragma once

// Everything known about one data mover in one row: host state and attributes, library and
// access-path counts, index-cache settings and disk sizes, names, versions and description.

#include "Db/RowModel/RowDeclare.h"

// o_Description is declared with size 0, and the signature writes it as a bare u with no number,
// as MMGetSetMMTask does for its s metadata column.
#define MMGetRevevEzuzeInfo_COLUMNS(C)  \
    C(o_HostClientId, i, 0)             \
    C(o_HostType, i, 0)                 \
    C(o_HostSoftState, i, 0)            \
    C(o_HostEnabled, i, 0)              \
    C(o_OfflineReason, i, 0)            \
    C(o_Attribute, i, 0)                \
    C(o_ReleaseId, i, 0)                \
    C(o_NumLibraries, i, 0)             \
    C(o_NumAccessPaths, i, 0)           \
    C(o_IdxAccessPath, s, 256)          \
    C(o_IdxUsername, s, 256)            \
    C(o_IdxPassword, s, 256)            \
    C(o_IdxIsShared, i, 0)              \
    C(o_IdxRetainDays, i, 0)            \
    C(o_maxReservations, i, 0)          \
    C(o_HostName, s, 511)               \
    C(o_SoftWareBuildId, s, 256)        \
    C(o_Description, u, 0)              \
    C(o_SystemOsVersion, s, 256)        \
    C(o_RevevEzuzeDisplayName, u, 1021) \
    C(o_IdxConfigurationGUID, s, 2049)  \
    C(o_IdxCacheEnabled, i, 0)          \
    C(o_IdxMinSpace, b, 0)              \
    C(o_IdxAlertSpace, b, 0)            \
    C(o_IdxCleanupPercent, i, 0)        \
    C(o_IdxUsedDiskSize, b, 0)          \
    C(o_IdxFreeDiskSize, b, 0)          \
    C(o_IdxTotalDiskSize, b, 0)         \
    C(o_RansomwareProtected, i, 0)
// name is the only text input, and like every input it carries no size.
#define MMGetRevevEzuzeInfo_INPUTS(A) A(clientId, i) A(name, s) A(flag, i)

// Twenty-nine entries follow column order. The five b entries are o_IdxMinSpace, o_IdxAlertSpace
// and the three index-cache disk sizes.
MMDB_PROCEDURE(MMGetRevevEzuzeInfo, "MMGetRevevEzuzeInfo", "00010004001400070000",
               "i|i|i|i|i|i|i|i|i|s256|s256|s256|i|i|i|s511|s256|u|s256|u1021|s2049|i|b|b|i|b|b|b|i|");
