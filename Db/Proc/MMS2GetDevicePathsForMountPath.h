#pragma once

// The access paths to a mount path: one row per device controller and its host, with the
// host's name, software level and the path's access bits, credential and data-server path.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetDevicePathsForMountPath_COLUMNS(C) \
    C(deviceControllerId, i, 0)                   \
    C(deviceControllerActive, i, 0)               \
    C(deviceControllerEnabled, i, 0)              \
    C(deviceAccessible, i, 0)                     \
    C(MAClientId, i, 0)                           \
    C(MAClientName, s, 256)                       \
    C(deviceControllerPath, s, 1025)              \
    C(deviceControllerUser, s, 1025)              \
    C(readWriteAccess, i, 0)                      \
    C(servicePack, i, 0)                          \
    C(dataServerPath, s, 1025)                    \
    C(deviceId, i, 0)                             \
    C(credentialId, i, 0)                         \
    C(credentialName, u, 1021)                    \
    C(MADisplayName, u, 1021)
#define MMS2GetDevicePathsForMountPath_INPUTS(A) A(mountPathId, i)

MMDB_PROCEDURE(MMS2GetDevicePathsForMountPath, "MMS2GetDevicePathsForMountPath", "00010007000200100000",
               "i|i|i|i|i|s256|s1025|s1025|i|i|s1025|i|i|u1021|u1021|");
