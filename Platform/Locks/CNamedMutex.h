#pragma once

// The platform's named inter-process mutex, as the data-access code takes it around work
// that other processes must not interleave with:
//
//     CNamedMutex mutex("ZK_MM_DUMMY_MEDIA_LOCK", nullptr, false);
//     mutex.lock(-1, false);  // -1: without limit
//     ...
//     mutex.unlock();
//
// Every thread and process that names the same mutex is excluded: those of the machine, and on
// a database server those of every machine that shares the database (see NamedLock.h).
// The destructor gives back a mutex still held and closes it.

#include <string>

#include "Platform/Locks/NamedLock.h"

class CNamedMutex {
public:
    // The error record and the flag are accepted for the callers' sake and not used
    // (callers pass null and false); failures are reported by lock() and lastError().
    CNamedMutex(const char* name, void* errorRecord, bool flag);

    // Takes the mutex, waiting at most timeoutMs milliseconds (negative: without limit).
    // Answers whether it was taken. The flag is not used (callers pass false).
    bool lock(int timeoutMs, bool flag);

    // Gives the mutex back; harmless when it is not held.
    void unlock();

    bool isLocked() const { return lock_.held(); }
    const std::string& lastError() const { return lock_.lastError(); }

private:
    mmdb::locks::NamedLock lock_;
};
