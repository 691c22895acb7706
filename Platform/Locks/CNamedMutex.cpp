/*
 * Adapts NamedLock to the mutex interface callers use: a negative timeout waits without limit, and
 * any other waits that many milliseconds.
 */
#include "Platform/Locks/CNamedMutex.h"

#include <chrono>
#include <optional>

CNamedMutex::CNamedMutex(const char* name, void* /*errorRecord*/, bool /*flag*/) : lock_(name ? name : "") {}

bool CNamedMutex::lock(int timeoutMs, bool /*flag*/) {
    if (timeoutMs < 0) return lock_.acquire(std::nullopt);
    return lock_.acquire(std::chrono::milliseconds(timeoutMs));
}

void CNamedMutex::unlock() { lock_.release(); }
