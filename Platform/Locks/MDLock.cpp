/*
 * Adapts NamedLock to set and unset. A timeout of kWaitForever or more waits without limit; a
 * smaller one waits that many milliseconds.
 */
#include "Platform/Locks/MDLock.h"

#include <chrono>
#include <optional>

namespace {
constexpr unsigned long kWaitForever = 4294967295UL;
}

MDLock::MDLock(const char* name) : lock_(name ? name : "") {}

bool MDLock::set(unsigned long timeoutMs) {
    if (timeoutMs >= kWaitForever) return lock_.acquire(std::nullopt);
    return lock_.acquire(std::chrono::milliseconds(timeoutMs));
}

void MDLock::unset() { lock_.release(); }
