/*
 * Declares the APP_Client schema class through the RowDeclare.h macros. The column list gives each
 * column's name, value letter and size, and it is followed by the key, foreign-key and index
 * lists. The last MMDB_TABLE argument repeats the column letters and sizes in the same order, so
 * the two must change together.
 */
#pragma once

// The clients of the installation: one row per computer the product knows, data movers
// included, with its name, host name, operating system, release, ports, times and flags.

#include "Db/RowModel/RowDeclare.h"

// Columns with letter x get 64-bit integer value objects and read as b in the struct schema after
// fillForTime. Size 0 appears as a bare s.
#define APP_Client_COLUMNS(C)         \
    C(id, i, 0)                       \
    C(name, s, 511)                   \
    C(simOperatingSystemId, i, 0)     \
    C(net_hostname, s, 511)           \
    C(client_password, s, 511)        \
    C(refTime, x, 0)                  \
    C(modified, x, 0)                 \
    C(offlineEntity, i, 0)            \
    C(offlineTimeStamp, x, 0)         \
    C(qwHostName, s, 511)             \
    C(clientDescription, s, 0)        \
    C(jobResultDir, s, 511)           \
    C(clientSkewTime, i, 0)           \
    C(zkdPort, i, 0)                  \
    C(evclientPort, i, 0)             \
    C(status, i, 0)                   \
    C(releaseId, i, 0)                \
    C(spaceCheckFlags, i, 0)          \
    C(ccpId, i, 0)                    \
    C(ccpTime, x, 0)                  \
    C(origTRId, i, 0)                 \
    C(GUID, s, 65)                    \
    C(specialClientFlags, i, 0)       \
    C(displayName, s, 511)
// The single key makes getPrimaryWhere answer "id = ?".
#define APP_Client_KEYS(K) K(id)
// The two keys point into different tables, so each gets its own inner map.
#define APP_Client_FOREIGN_KEYS(F)                \
    F(simOperatingSystem, simOperatingSystemId, id) \
    F(simAllZorvakRel, releaseId, id)
#define APP_Client_INDEXES(I) I(name) I(net_hostname)

MMDB_TABLE(APP_Client, "APP_Client", 0, "id", "1.63.2.10",
           "i|s511|i|s511|s511|x|x|i|x|s511|s|s511|i|i|i|i|i|i|i|x|i|s65|i|s511|");
