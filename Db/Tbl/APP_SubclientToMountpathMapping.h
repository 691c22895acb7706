#pragma once

// Links of sub-clients to the mount paths that hold their log-cache dumps. The table has no key.

#include "Db/RowModel/RowDeclare.h"

#define APP_SubclientToMountpathMapping_COLUMNS(C) C(subClientId, i, 0) C(fullTimeStamp, x, 0) C(mountPathId, i, 0)
#define APP_SubclientToMountpathMapping_KEYS(K)
#define APP_SubclientToMountpathMapping_FOREIGN_KEYS(F)     \
    F(APP_Application, subClientId, id)                     \
    F(MMMountPath, mountPathId, MountPathId)
#define APP_SubclientToMountpathMapping_INDEXES(I) I(mountPathId)

MMDB_TABLE(APP_SubclientToMountpathMapping, "APP_SubclientToMountpathMapping", 0, "", "1.1.4.3", "i|x|i|");
