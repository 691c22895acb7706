/*
 * Declares the block-level replication pair table through the same column, key, foreign-key and
 * index lists as the other tables, and registers its 20 columns, in order, with MMDB_TABLE.
 */
#pragma once

// Block-level replication pairs: one row per source and destination that a sub-client
// replicates, with its clients, recovery-point store, names, status and lag.

#include "Db/RowModel/RowDeclare.h"

#define BlrPair_COLUMNS(C)     \
    C(id, i, 0)                \
    C(subClientId, i, 0)       \
    C(dstClientId, i, 0)       \
    C(headClientId, i, 0)      \
    C(tailClientId, i, 0)      \
    C(srcGuid, s, 65)          \
    C(dstGuid, s, 65)          \
    C(srcName, s, 257)         \
    C(dstName, s, 257)         \
    C(created, i, 0)           \
    C(modified, i, 0)          \
    C(statusCode, i, 0)        \
    C(statusMessage, s, 1025)  \
    C(eventId, i, 0)           \
    C(rpStoreId, i, 0)         \
    C(lagTime, i, 0)           \
    C(flags, i, 0)             \
    C(pendingStatusCode, i, 0) \
    C(srcType, i, 0)           \
    C(dstType, i, 0)
#define BlrPair_KEYS(K) K(id)
// Three of the five links go into APP_Client's id: one each from dstClientId, headClientId and
// tailClientId.
#define BlrPair_FOREIGN_KEYS(F)              \
    F(APP_Application, subClientId, id)      \
    F(APP_Client, dstClientId, id)           \
    F(MMRPStoreConfig, rpStoreId, RPStoreId) \
    F(APP_Client, headClientId, id)          \
    F(APP_Client, tailClientId, id)
// rpStoreId has an index of its own, besides the id key.
#define BlrPair_INDEXES(I) I(rpStoreId)

MMDB_TABLE(BlrPair, "BlrPair", 0, "id", "1.1.2.8",
           "i|i|i|i|i|s65|s65|s257|s257|i|i|i|s1025|i|i|i|i|i|i|i|");
