#pragma once

// Named counters, one row per counter, from which reservation and mount-path numbers are
// drawn; the next value is kept as its high and low 32 bits.

#include "Db/RowModel/RowDeclare.h"

#define ZTCounter_COLUMNS(C) \
    C(id, i, 0)              \
    C(name, s, 19)           \
    C(next_h, i, 0)          \
    C(next_l, i, 0)
#define ZTCounter_KEYS(K) K(name)
#define ZTCounter_FOREIGN_KEYS(F)
// No secondary index: one row per named counter, whatever the site's size.
#define ZTCounter_INDEXES(I)

// The counter step: answers the named counter's value and advances it by one, atomically across
// threads and processes, in the counters database outside any caller's transaction; a counter
// without a row starts at 1. rc receives 0 or the table layer's code (the answer is then -1).
class ZTCounter;
template <>
struct mmdb::rowmodel::BindingExtras<ZTCounter> {
    long long nextCount(int* rc, const char* name);
    // The same step, taken only while no holder has the named lock `lockName` exclusively (as
    // if it were taken shared around the step), where the database checks named locks itself
    // (on the server, in the one statement of the draw); rc 100 (answer -1) when the step did
    // not run: a holder has the lock exclusively, or the lock must be taken first (the embedded
    // database's named locks are files).
    long long nextCountUnlessLocked(int* rc, const char* name, const char* lockName);
    // The counter's restart: starts it again and draws its first value (1) as one step, if its
    // next value is above `limit`; rc 100 (answer -1) when it is not, as another drawer
    // restarted it first.
    long long restartCount(int* rc, const char* name, long long limit);
};

MMDB_TABLE(ZTCounter, "ZTCounter", 0, "id", "1.4.200.2", "i|s19|i|i|");
