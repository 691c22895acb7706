#pragma once

// A handle on the platform's counting semaphore (ZkSemaphoreH). The constructor creates the
// semaphore and throws the text "Not enough memory to initialize ZkSemaphore" (a const char*)
// when it cannot; wait() and release(n) pass straight through.

class ZkSemaphoreH;

class ZkSemaphore {
public:
    explicit ZkSemaphore(int initialCount);
    ~ZkSemaphore();
    ZkSemaphore(const ZkSemaphore&) = delete;
    ZkSemaphore& operator=(const ZkSemaphore&) = delete;

    void wait();
    void release(int count);

private:
    ZkSemaphoreH* m_handle;
};
