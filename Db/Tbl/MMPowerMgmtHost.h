#pragma once

// Power management of hosts: one row per power-managed host, with its power state, flag bits
// (holds that keep it powered on), index-server hold count and the times of its last changes.

#include "Db/RowModel/RowDeclare.h"

#define MMPowerMgmtHost_COLUMNS(C)   \
    C(HostId, i, 0)                  \
    C(isEnabled, i, 0)               \
    C(LastPowerMgmtUpdateTime, b, 0) \
    C(ControllerNode, i, 0)          \
    C(PowerStatus, i, 0)             \
    C(Flags, i, 0)                   \
    C(NoPowerOff, i, 0)              \
    C(LastAccessTime, b, 0)          \
    C(UseCountForIndexServer, i, 0)  \
    C(FailedPowerOperation, i, 0)    \
    C(FailureReason, s, 0)           \
    C(ClientGroupId, i, 0)           \
    C(PowerStateTransitTime, b, 0)
#define MMPowerMgmtHost_KEYS(K) K(HostId)
#define MMPowerMgmtHost_FOREIGN_KEYS(F) F(MMHost, HostId, ClientId)
#define MMPowerMgmtHost_INDEXES(I)

MMDB_TABLE(MMPowerMgmtHost, "MMPowerMgmtHost", 0, "", "1.1.2.7", "i|i|b|i|i|i|i|b|i|i|s|i|b|");
