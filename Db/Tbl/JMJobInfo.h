/*
 * Declares the active-job table's 58 columns, its two-column key, its links and its indexes as
 * macro lists, and registers the table with MMDB_TABLE. Six of its columns repeat columns of
 * JMJobStats with the same type letters and widths: opType, jobCategory, jobDescription,
 * xmlJobInfo, subOpType and foreignToken. JMJobStats is the table this one links to by its key.
 */
#pragma once

// The job manager's active jobs: one row per job of an installation domain, with its
// priorities, phase, times, attempts, state, resources, alert settings and texts. A job without
// a row here has ended.

#include "Db/RowModel/RowDeclare.h"

// Column 39 is an integer column that nothing here reads or writes; it is named reserved39.
#define JMJobInfo_COLUMNS(C)                \
    C(jobId, i, 0)                          \
    C(initFrom, i, 0)                       \
    C(opType, i, 0)                         \
    C(userId, i, 0)                         \
    C(clientPriority, i, 0)                 \
    C(opPriority, i, 0)                     \
    C(appPriority, i, 0)                    \
    C(combPriority, i, 0)                   \
    C(currentPhase, i, 0)                   \
    C(jobStartTime, i, 0)                   \
    C(attemptStartTime, i, 0)               \
    C(serverEndTime, i, 0)                  \
    C(jobElapsedTime, i, 0)                 \
    C(elapsedTime, i, 0)                    \
    C(lastStartOrRun, i, 0)                 \
    C(phaseParams, s, 0)                    \
    C(restartString, s, 0)                  \
    C(startAttempts, i, 0)                  \
    C(runAttempts, i, 0)                    \
    C(state, i, 0)                          \
    C(pendingCause, i, 0)                   \
    C(restartable, i, 0)                    \
    C(appArgs, s, 0)                        \
    C(numOfFailures, i, 0)                  \
    C(failureReason, s, 257)                \
    C(preemptable, i, 0)                    \
    C(taskLinkID, i, 0)                     \
    C(percentcomplete, i, 0)                \
    C(displayState, i, 0)                   \
    C(tarrovinId, i, 0)                     \
    C(resourcesAllocated, i, 0)             \
    C(currentContext, i, 0)                 \
    C(libraryList, s, 0)                    \
    C(driveList, s, 0)                      \
    C(opUsername, s, 0)                     \
    C(phaseOnSuccess, i, 0)                 \
    C(interruptedPhase, i, 0)               \
    C(errorType, i, 0)                      \
    C(reserved39, i, 0)                     \
    C(currentPhaseName, s, 0)               \
    C(timeToComplete, i, 0)                 \
    C(lastUpdateFromClient, i, 0)           \
    C(lastStateChangeTime, b, 0)            \
    C(jobCategory, i, 0)                    \
    C(recoveredFromServiceRestart, i, 0)    \
    C(noOfGUIMonitors, i, 0)                \
    C(isScheduledAlert, i, 0)               \
    C(jobBasedAlertId, i, 0)                \
    C(alertName, s, 257)                    \
    C(shortRevevEzuze, s, 0)                \
    C(seqNumber, b, 0)                      \
    C(activeFile, u, 0)                     \
    C(guiAlertColorLevel, i, 0)             \
    C(jobDescription, s, 0)                 \
    C(xmlJobInfo, s, 0)                     \
    C(subOpType, i, 0)                      \
    C(foreignToken, s, 4097)                \
    C(preparedJobId, i, 0)
#define JMJobInfo_KEYS(K) K(jobId) K(tarrovinId)
// Both key columns link to the key columns of JMJobStats, so each row here refers to a JMJobStats
// row with the same jobId and tarrovinId.
#define JMJobInfo_FOREIGN_KEYS(F) \
    F(JMJobStats, jobId, jobId)   \
    F(JMJobStats, tarrovinId, tarrovinId)
// tarrovinId is the second key column and also has an index of its own; opType is indexed as well.
#define JMJobInfo_INDEXES(I) I(tarrovinId) I(opType)

// Text columns without a width show as a bare s, and the three with a width show as s257, s257 and
// s4097. activeFile is the only u. reserved39 keeps its i token at position 39, so the tokens
// after it stay aligned with their columns.
MMDB_TABLE(JMJobInfo, "JMJobInfo", 0, "", "1.63.208.5",
           "i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|s|s|i|i|i|i|i|s|i|s257|i|i|i|i|i|i|i|s|s|s|i|i|i|i|s|i|i|b|i|i|i|i|i|s257|s|b|u|i|s|s|i|s4097|i|");
