#pragma once

// The platform's named inter-process lock, as the data-access code takes it around a
// counter draw or a state-history insert:
//
//     MDLock lock("ZK_STATE_HISTORY_LOCK");
//     lock.set(30000);        // wait at most 30 s; 4294967295: without limit
//     ...
//     lock.unset();
//
// Every thread and process that names the same lock is excluded: those of the machine, and on
// a database server those of every machine that shares the database (see NamedLock.h).
// The destructor gives back a lock still held.

#include <string>

#include "Platform/Locks/NamedLock.h"

class MDLock {
public:
    explicit MDLock(const char* name);

    // Takes the lock, waiting at most timeoutMs milliseconds (4294967295 or more: without
    // limit). Answers whether the lock was taken; lastError() says why not.
    bool set(unsigned long timeoutMs);

    // Gives the lock back; harmless when it is not held (callers unset after a failed set).
    void unset();

    bool isSet() const { return lock_.held(); }
    const std::string& lastError() const { return lock_.lastError(); }

private:
    mmdb::locks::NamedLock lock_;
};
