/*
 * Forwards wait and release to a ZkSemaphoreH that the handle creates, owns and deletes.
 */
#include "Platform/Sync/ZkSemaphore.h"

#include <new>

#include "Platform/Sync/ZkSemaphoreH.h"

ZkSemaphore::ZkSemaphore(int initialCount)
    : m_handle(new (std::nothrow) ZkSemaphoreH(initialCount)) {
    // With nothrow new, a failed allocation arrives as null and is raised here as text.
    if (m_handle == nullptr) throw "Not enough memory to initialize ZkSemaphore";
}

ZkSemaphore::~ZkSemaphore() { delete m_handle; }

void ZkSemaphore::wait() { m_handle->wait(); }

void ZkSemaphore::release(int count) { m_handle->release(count); }
