#pragma once

// The table of drive pools: the drives of a master pool as one data-mover host reaches them,
// with the pool's states, type, switching limit, copy-manager path, cost category and
// description (owned by the record).

#include "Db/RowModel/RowDeclare.h"

#define MMDrivePool_COLUMNS(C)      \
    C(DrivePoolId, i, 0)            \
    C(DrivePoolName, u, 257)        \
    C(DrivePoolSoftState, i, 0)     \
    C(DrivePoolEnabled, i, 0)       \
    C(ReservedDrives, i, 0)         \
    C(DrivePoolType, i, 0)          \
    C(MaxDrivesToSwitch, i, 0)      \
    C(CopyMgrAccessPath, s, 65)     \
    C(CopyManagerCtrlId, i, 0)      \
    C(CostCategoryId, i, 0)         \
    C(Descript, u, 0)               \
    C(ClientId, i, 0)               \
    C(MasterPoolId, i, 0)           \
    C(NDMPHostId, i, 0)             \
    C(RMStatus, i, 0)               \
    C(RMStatusUpdateTime, i, 0)     \
    C(origTRId, i, 0)               \
    C(origDrivePoolId, i, 0)
#define MMDrivePool_KEYS(K) K(DrivePoolId)
#define MMDrivePool_FOREIGN_KEYS(F) F(MMCopyManagerCtrl, CopyManagerCtrlId, CopyManagerCtrlId)
#define MMDrivePool_INDEXES(I) I(MasterPoolId) I(ClientId) I(NDMPHostId) I(DrivePoolType) I(CopyManagerCtrlId) \
    I(DrivePoolEnabled) I(DrivePoolName)

MMDB_TABLE(MMDrivePool, "MMDrivePool", 0, "DrivePoolId", "1.24.276.2", "i|u257|i|i|i|i|i|s65|i|i|u|i|i|i|i|i|i|i|");
