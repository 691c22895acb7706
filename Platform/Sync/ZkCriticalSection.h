#pragma once

// A handle on the platform's critical section (ZkCriticalSectionH), as the library's exported
// critical sections are declared. The constructor creates the section and throws the text
// "Not enough memory to initialize ZkCriticalSection" (a const char*) when it cannot; it has no
// other dependency, so such a handle can be a global built during static initialisation.

class ZkCriticalSectionH;

class ZkCriticalSection {
public:
    ZkCriticalSection();
    ~ZkCriticalSection();
    ZkCriticalSection(const ZkCriticalSection&) = delete;
    ZkCriticalSection& operator=(const ZkCriticalSection&) = delete;

    // True when the section was entered (see ZkCriticalSectionH::enter).
    bool enter(bool tryOnly);
    void leave();

private:
    ZkCriticalSectionH* m_handle;
};
