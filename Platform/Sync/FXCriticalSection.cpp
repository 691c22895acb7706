#include "Platform/Sync/FXCriticalSection.h"

#include <boost/interprocess/exceptions.hpp>
#include <boost/interprocess/sync/interprocess_recursive_mutex.hpp>

#include "Platform/Sync/ThreadId.h"

struct FXCriticalSection::Mutex {
    boost::interprocess::interprocess_recursive_mutex mutex;
};

FXCriticalSection::~FXCriticalSection() { delete m_mutex.load(std::memory_order_acquire); }

FXCriticalSection::Mutex& FXCriticalSection::mutex() {
    if (Mutex* made = m_mutex.load(std::memory_order_acquire)) return *made;
    std::call_once(m_created, [this] { m_mutex.store(new Mutex(), std::memory_order_release); });
    return *m_mutex.load(std::memory_order_acquire);
}

void FXCriticalSection::Lock() {
    try {
        mutex().mutex.lock();
    } catch (const boost::interprocess::interprocess_exception&) {
        return;  // not taken: no owner recorded
    }
    m_owner.store(GetCurrentThreadId(), std::memory_order_release);
    ++m_depth;
}

void FXCriticalSection::Unlock() {
    // Only the owner may release; an Unlock() whose Lock() failed (or that has no Lock())
    // must not release a mutex this thread does not hold.
    if (m_owner.load(std::memory_order_acquire) != GetCurrentThreadId()) return;
    if (--m_depth == 0) m_owner.store(0, std::memory_order_release);
    try {
        mutex().mutex.unlock();
    } catch (const boost::interprocess::interprocess_exception&) {
    }
}
