#pragma once

// The archive files: one row per unit of data a job wrote under a storage policy, with its
// name, installation domain, policy, data type, job and validity mark.

#include "Db/RowModel/RowDeclare.h"

#define ArchFile_COLUMNS(C)         \
    C(id, i, 0)                     \
    C(name, u, 8193)                \
    C(tarrovinId, i, 0)             \
    C(archGroupId, i, 0)            \
    C(objName1, s, 2049)            \
    C(flags, i, 0)                  \
    C(appId, i, 0)                  \
    C(fileType, i, 0)               \
    C(cTime, i, 0)                  \
    C(jobId, i, 0)                  \
    C(backupLevel, i, 0)            \
    C(isValid, i, 0)                \
    C(cloudId, i, 0)                \
    C(contentIndexTime, i, 0)       \
    C(nPushedItems, i, 0)
#define ArchFile_KEYS(K) K(id) K(tarrovinId)
#define ArchFile_FOREIGN_KEYS(F) F(archGroup, archGroupId, id)
#define ArchFile_INDEXES(I) I(jobId)

MMDB_TABLE(ArchFile, "archFile", 0, "id", "1.55.192.4", "i|u8193|i|i|s2049|i|i|i|i|i|i|i|i|i|i|");
