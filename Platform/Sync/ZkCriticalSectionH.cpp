#include "Platform/Sync/ZkCriticalSectionH.h"

#include <system_error>

bool ZkCriticalSectionH::enter(bool tryOnly) {
    if (tryOnly) return m_mutex.try_lock();
    try {
        m_mutex.lock();
        return true;
    } catch (const std::system_error&) {
        return false;  // the system refused (e.g. recursion limit): not entered
    }
}

void ZkCriticalSectionH::leave() { m_mutex.unlock(); }
