/*
 * Forwards each call of the handle to the ZkCriticalSectionH that it creates and owns.
 */
#include "Platform/Sync/ZkCriticalSection.h"

#include <new>

#include "Platform/Sync/ZkCriticalSectionH.h"

ZkCriticalSection::ZkCriticalSection() : m_handle(new (std::nothrow) ZkCriticalSectionH()) {
    // With nothrow new, a failed allocation arrives here as null and is raised as this text.
    if (m_handle == nullptr) throw "Not enough memory to initialize ZkCriticalSection";
}

ZkCriticalSection::~ZkCriticalSection() {
    delete m_handle;
    m_handle = nullptr;
}

bool ZkCriticalSection::enter(bool tryOnly) { return m_handle->enter(tryOnly); }

void ZkCriticalSection::leave() { m_handle->leave(); }
