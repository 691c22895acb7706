#pragma once

// The row model's semaphore: a ZkSemaphore used as a mutual-exclusion lock. release() always
// gives back exactly one unit, whatever number it is given, so a lock created with count 1
// never admits two holders after an unbalanced release(n).

#include "Platform/Sync/ZkSemaphore.h"

class ZKSimpleDBSem {
public:
    explicit ZKSimpleDBSem(int initialCount) : m_sem(initialCount) {}

    void wait() { m_sem.wait(); }
    void release(int /*count*/ = 1) { m_sem.release(1); }

private:
    ZkSemaphore m_sem;
};
