/*
 * Declares the backup job table's 64 columns, its key, its links and an empty index list, then
 * registers the table with MMDB_TABLE. The call's signature lists the columns' type tokens in the
 * same order. The two key columns, jobId and tarrovinId, are also the first two columns of the
 * list.
 */
#pragma once

// Backup-specific data of jobs: one row per backup job of an installation domain, with its
// streams, policies, levels, byte and file counts, failure counts, throughputs and content-index
// and deduplication figures.

#include "Db/RowModel/RowDeclare.h"

// Accumulated byte, file and time totals use the b letter, while failure counts and ids use i. The
// ten throughput columns use f: two near the middle and eight at the end, giving current and
// average values for read, write, network and store lookups. scanTypeChangeReason is the only text
// column with a width, 25.
#define JMBkpJobInfo_COLUMNS(C)          \
    C(jobId, i, 0)                       \
    C(tarrovinId, i, 0)                  \
    C(applicationId, i, 0)               \
    C(numStreams, i, 0)                  \
    C(currentPolicy, i, 0)               \
    C(targetCopyList, s, 0)              \
    C(bkpLevel, i, 0)                    \
    C(indexOverride, i, 0)               \
    C(startNewMedia, i, 0)               \
    C(compBytes, b, 0)                   \
    C(unCompBytes, b, 0)                 \
    C(filesToXfer, b, 0)                 \
    C(backupTaskId, i, 0)                \
    C(scanFileFailures, i, 0)            \
    C(scanFolderFailures, i, 0)          \
    C(backupFileFailures, i, 0)          \
    C(backupFolderFailures, i, 0)        \
    C(shadowCopyId, s, 0)                \
    C(bkpOptions, i, 0)                  \
    C(oraSubLevel, i, 0)                 \
    C(bkpattributes, b, 0)               \
    C(dataPolicy, i, 0)                  \
    C(logPolicy, i, 0)                   \
    C(filesXfered, b, 0)                 \
    C(currentThroughput, f, 0)           \
    C(averageThroughput, f, 0)           \
    C(filesIndexed, b, 0)                \
    C(filesFailedToIndex, b, 0)          \
    C(filesSkippedForIndex, b, 0)        \
    C(contentIndexDBSize, b, 0)          \
    C(totalMediaUsageTime, b, 0)         \
    C(revevEzuzeName, s, 0)              \
    C(scanType, i, 0)                    \
    C(scanTypeChangeReason, s, 25)       \
    C(numStreamsAllocated, i, 0)         \
    C(maxRestarts, i, 0)                 \
    C(restartInterval, i, 0)             \
    C(cloudId, i, 0)                     \
    C(diffPolicy, i, 0)                  \
    C(targetClientId, i, 0)              \
    C(unCompBytesToXfer, b, 0)           \
    C(secondaryBkpLevel, i, 0)           \
    C(jobIdActedOn, i, 0)                \
    C(fromTime, i, 0)                    \
    C(toTime, i, 0)                      \
    C(nwTransBytes, b, 0)                \
    C(totSkippedObjects, b, 0)           \
    C(bkpAttributesEx, b, 0)             \
    C(jobReferenceTime, i, 0)            \
    C(totReadBytes, b, 0)                \
    C(totReadTime, b, 0)                 \
    C(totPhysicalWriteBytes, b, 0)       \
    C(totPhysicalWriteTime, b, 0)        \
    C(totNwTransTime, b, 0)              \
    C(totSidbLookups, b, 0)              \
    C(totSidbLookupTime, b, 0)           \
    C(readCurrentThroughput, f, 0)       \
    C(readAverageThroughput, f, 0)       \
    C(writeCurrentThroughput, f, 0)      \
    C(writeAverageThroughput, f, 0)      \
    C(networkCurrentThroughput, f, 0)    \
    C(networkAverageThroughput, f, 0)    \
    C(sidbCurrentLookups, f, 0)          \
    C(sidbAverageLookups, f, 0)
#define JMBkpJobInfo_KEYS(K) K(jobId) K(tarrovinId)
// The key links into JMJobInfo on both of its columns, and applicationId links to the id of
// APP_Application.
#define JMBkpJobInfo_FOREIGN_KEYS(F)  \
    F(JMJobInfo, jobId, jobId)        \
    F(JMJobInfo, tarrovinId, tarrovinId) \
    F(APP_Application, applicationId, id)
// No secondary index, so the jobId and tarrovinId key is the only lookup path declared.
#define JMBkpJobInfo_INDEXES(I)

// The ten f tokens sit at positions 25, 26 and 57 to 64, matching the throughput columns.
MMDB_TABLE(JMBkpJobInfo, "JMBkpJobInfo", 0, "", "1.46.200.6",
           "i|i|i|i|i|s|i|i|i|b|b|b|i|i|i|i|i|s|i|i|b|i|i|b|f|f|b|b|b|b|b|s|i|s25|i|i|i|i|i|i|b|i|i|i|i|b|b|b|i|b|b|b|b|b|b|b|f|f|f|f|f|f|f|f|");
