#pragma once

// The table layer's critical section: a recursive mutex with a recorded owner thread.
// Lock() takes the mutex and records the calling thread as owner; Unlock() clears the owner
// once the thread's last Lock() is undone, then releases the mutex. A failure of the mutex is
// swallowed: Lock() then records no owner, and the matching Unlock() releases nothing.
//
// The constructor is constexpr and the mutex is created on first use, so a global
// FXCriticalSection works from any static initialiser, whatever the order of initialisation.
//
//   static FXCriticalSection cs;
//   cs.Lock();  /* ... */  cs.Unlock();

#include <atomic>
#include <mutex>

class FXCriticalSection {
public:
    constexpr FXCriticalSection() = default;
    ~FXCriticalSection();
    FXCriticalSection(const FXCriticalSection&) = delete;
    FXCriticalSection& operator=(const FXCriticalSection&) = delete;

    void Lock();
    void Unlock();

    // The owning thread (GetCurrentThreadId()), or 0 when no thread holds the section.
    unsigned long owner() const { return m_owner.load(std::memory_order_acquire); }

private:
    struct Mutex;
    Mutex& mutex();

    std::once_flag m_created;
    std::atomic<Mutex*> m_mutex{nullptr};  // made on first use; read without the once flag's cost
    std::atomic<unsigned long> m_owner{0};
    int m_depth = 0;  // Lock() calls of the owner not yet undone; touched only by the owner
};
