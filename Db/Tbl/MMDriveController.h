#pragma once

// The table of drive controllers: one row per path through which a data-mover host reaches a
// drive, with the path's states, accessibility, offline reason and time, SCSI address, device
// path and SCSI reservation.

#include "Db/RowModel/RowDeclare.h"

#define MMDriveController_COLUMNS(C)            \
    C(DriveControllerId, i, 0)                  \
    C(DriveControllerName, s, 145)              \
    C(ClientId, i, 0)                           \
    C(DriveControllerSoftState, i, 0)           \
    C(DriveControllerActive, i, 0)              \
    C(DriveControllerType, i, 0)                \
    C(DriveControllerEnabled, i, 0)             \
    C(DriveAccessible, i, 0)                    \
    C(DriveControllerOfflineReason, i, 0)       \
    C(DriveControllerOfflineTimeStamp, x, 0)    \
    C(DriveId, i, 0)                            \
    C(DrivePoolId, i, 0)                        \
    C(SCSIId, s, 33)                            \
    C(AccessPath, s, 65)                        \
    C(HasScsiReserved, i, 0)                    \
    C(RMStatus, i, 0)                           \
    C(RMStatusUpdateTime, i, 0)
#define MMDriveController_KEYS(K) K(DriveControllerId)
#define MMDriveController_FOREIGN_KEYS(F)
#define MMDriveController_INDEXES(I) I(DriveId) I(ClientId) I(DrivePoolId) I(HasScsiReserved) \
    I(DriveControllerName)

MMDB_TABLE(MMDriveController, "MMDriveController", 0, "DriveControllerId", "1.17.304.2",
           "i|s145|i|i|i|i|i|i|i|x|i|i|s33|s65|i|i|i|");
