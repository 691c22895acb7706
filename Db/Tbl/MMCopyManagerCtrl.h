#pragma once

// The copy-manager controllers: one row per host that reaches a copy manager, with the copy
// manager's SCSI address and access path on that host.

#include "Db/RowModel/RowDeclare.h"

#define MMCopyManagerCtrl_COLUMNS(C) \
    C(CopyManagerCtrlId, i, 0)       \
    C(ClientId, i, 0)                \
    C(CopyManagerId, i, 0)           \
    C(SCSIId, s, 33)                 \
    C(AccessPath, s, 65)
#define MMCopyManagerCtrl_KEYS(K) K(CopyManagerCtrlId)
#define MMCopyManagerCtrl_FOREIGN_KEYS(F) F(MMCopyManager, CopyManagerId, CopyManagerId)
// No secondary index: one row per host that reaches a copy manager, whatever the site's size.
#define MMCopyManagerCtrl_INDEXES(I)

MMDB_TABLE(MMCopyManagerCtrl, "MMCopyManagerCtrl", 0, "CopyManagerCtrlId", "", "i|i|i|s33|s65|");
