#pragma once

// Links of virtual-machine archive files: per storage-policy copy, a child archive file and its
// parent index archive file, with the virtual machine's GUID, the GUID of the machine the data
// is mounted on (NULL when cleared) and a flags value.

#include "Db/RowModel/RowDeclare.h"

#define ArchVMAAppAFLink_COLUMNS(C)     \
    C(ParentIndexAFId, i, 0)            \
    C(childAFId, i, 0)                  \
    C(tarrovinId, i, 0)                 \
    C(flags, i, 0)                      \
    C(VMGUID, s, 1025)                  \
    C(mountVMGUID, s, 1025)             \
    C(copyId, i, 0)
#define ArchVMAAppAFLink_KEYS(K) K(childAFId) K(tarrovinId) K(copyId)
// Two keys into archFile, the parent's and then the child's; the later one is what the
// schema's map keeps for archFile.
#define ArchVMAAppAFLink_FOREIGN_KEYS(F)    \
    F(archFile, ParentIndexAFId, id)        \
    F(archFile, tarrovinId, tarrovinId)     \
    F(archFile, childAFId, id)              \
    F(archFile, tarrovinId, tarrovinId)
#define ArchVMAAppAFLink_INDEXES(I)

MMDB_TABLE(ArchVMAAppAFLink, "archVMAAppAFLink", 0, "", "1.3.42.4", "i|i|i|i|s1025|s1025|i|");
