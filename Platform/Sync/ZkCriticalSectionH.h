#pragma once

// The platform's critical section: a recursive lock among the threads of one process.
// enter(false) waits until the section is entered; enter(true) only tries. Both answer whether
// the calling thread now holds the section; every true answer is paired with one leave().
//
//   ZkCriticalSectionH cs;
//   if (cs.enter(false)) { /* ... */ cs.leave(); }

#include <mutex>

class ZkCriticalSectionH {
public:
    ZkCriticalSectionH() = default;
    ZkCriticalSectionH(const ZkCriticalSectionH&) = delete;
    ZkCriticalSectionH& operator=(const ZkCriticalSectionH&) = delete;

    bool enter(bool tryOnly);
    void leave();

private:
    std::recursive_mutex m_mutex;
};
