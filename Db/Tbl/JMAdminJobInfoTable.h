/*
 * Declares the administrative job table's 52 columns, its two-column key, its links and its one
 * index as macro lists. It then registers the table with MMDB_TABLE, together with a type
 * signature that mirrors the column list token for token.
 */
#pragma once

// The job manager's administrative jobs: one row per job and installation domain, with its
// operation type, status and job details. The library only reads it; the bare s columns are
// heap texts the record owns.

#include "Db/RowModel/RowDeclare.h"

// Column prefixes such as AP_, AC_, ER_ and MI_ are used as they stand. tarrovinId comes last even
// though it is the second key column, so key order and column order differ here.
#define JMAdminJobInfoTable_COLUMNS(C)  \
    C(jobId, i, 0)                      \
    C(opType, i, 0)                     \
    C(status, i, 0)                     \
    C(servStart, x, 0)                  \
    C(servEnd, x, 0)                    \
    C(archGrpID, i, 0)                  \
    C(archGrpName, s, 0)                \
    C(AP_NumDays, i, 0)                 \
    C(AP_IsForecast, i, 0)              \
    C(AP_SeqNum, i, 0)                  \
    C(AC_NewMediaFlag, i, 0)            \
    C(ER_BkpLevel, i, 0)                \
    C(ER_DbName, s, 0)                  \
    C(ER_Destination, s, 0)             \
    C(ER_SendCount, i, 0)               \
    C(ER_MediasUsed, s, 0)              \
    C(TotalObjects, b, 0)               \
    C(ObjectsDone, b, 0)                \
    C(ObjectsFailed, b, 0)              \
    C(archGrpCopyID, i, 0)              \
    C(LibraryID, i, 0)                  \
    C(MI_InventoryType, i, 0)           \
    C(currentWriteTime, i, 0)           \
    C(noOfStreams, i, 0)                \
    C(appID, i, 0)                      \
    C(dependantJobId, i, 0)             \
    C(workFlowId, i, 0)                 \
    C(srcRevevEzuze, s, 0)              \
    C(destRevevEzuze, s, 0)             \
    C(drivePoolId, i, 0)                \
    C(mediaId, i, 0)                    \
    C(sourceJobId, i, 0)                \
    C(TotalSize, b, 0)                  \
    C(noOfStreamsAllocated, i, 0)       \
    C(maxRestarts, i, 0)                \
    C(restartInterval, i, 0)            \
    C(embeddedObjects, b, 0)            \
    C(uncompBytes, b, 0)                \
    C(numFiles, b, 0)                   \
    C(skippedItems, b, 0)               \
    C(writeTime, i, 0)                  \
    C(reportType, i, 0)                 \
    C(cloudId, i, 0)                    \
    C(reportSetId, i, 0)                \
    C(reportName, s, 0)                 \
    C(reportSetName, s, 0)              \
    C(fromTime, i, 0)                   \
    C(toTime, i, 0)                     \
    C(subTaskId, i, 0)                  \
    C(otherOpName, s, 0)                \
    C(nwTransBytes, b, 0)               \
    C(tarrovinId, i, 0)
#define JMAdminJobInfoTable_KEYS(K) K(jobId) K(tarrovinId)
// Both key columns link into the matching key columns of JMJobInfo, so each row here refers to a
// JMJobInfo row with the same jobId and tarrovinId.
#define JMAdminJobInfoTable_FOREIGN_KEYS(F) F(JMJobInfo, jobId, jobId) F(JMJobInfo, tarrovinId, tarrovinId)
#define JMAdminJobInfoTable_INDEXES(I) I(opType)

// Each bare s column appears as a plain s token, with no width, in its matching position. For
// example, archGrpName is the seventh token, after i|i|i|x|x|i.
MMDB_TABLE(JMAdminJobInfoTable, "JMAdminJobInfoTable", 0, "", "1.42.210.3",
           "i|i|i|x|x|i|s|i|i|i|i|i|s|s|i|s|b|b|b|i|i|i|i|i|i|i|i|s|s|i|i|i|b|i|i|i|b|b|b|b|i|i|i|i|s|s|i|i|i|s|b|i|");
