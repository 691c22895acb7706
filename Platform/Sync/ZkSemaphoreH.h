#pragma once

// The platform's counting semaphore: wait() takes one unit, blocking while the count is zero;
// release(n) gives n units back. Construction needs nothing but the count, so a semaphore can
// be built during static initialisation.
//
//   ZkSemaphoreH sem(1);
//   sem.wait();   // ... exclusive work ...
//   sem.release(1);

#include <semaphore>

class ZkSemaphoreH {
public:
    explicit ZkSemaphoreH(int initialCount) : m_sem(initialCount < 0 ? 0 : initialCount) {}
    ZkSemaphoreH(const ZkSemaphoreH&) = delete;
    ZkSemaphoreH& operator=(const ZkSemaphoreH&) = delete;

    void wait() { m_sem.acquire(); }

    // Answers whether a unit was taken without waiting.
    bool tryWait() { return m_sem.try_acquire(); }

    // A count of zero or less releases nothing.
    void release(int count) {
        if (count > 0) m_sem.release(count);
    }

private:
    std::counting_semaphore<> m_sem;
};
