#pragma once

// Maps each cloud volume to the mount path that caches it.

#include "Db/RowModel/RowDeclare.h"

#define MMCloudVolCacheMountPath_COLUMNS(C) C(volumeId, i, 0) C(cacheMountPathId, i, 0)
#define MMCloudVolCacheMountPath_KEYS(K)
#define MMCloudVolCacheMountPath_FOREIGN_KEYS(F) \
    F(MMVolume, volumeId, VolumeId) F(MMMountPath, cacheMountPathId, mountPathId)
#define MMCloudVolCacheMountPath_INDEXES(I) I(volumeId) I(cacheMountPathId)

MMDB_TABLE(MMCloudVolCacheMountPath, "MMCloudVolCacheMountPath", 0, "", "1.1.2.4", "i|i|");
