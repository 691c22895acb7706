/*
 * Gives pthread_self() as the integer that FXCriticalSection records as its owner.
 */
#include "Platform/Sync/ThreadId.h"

#include <pthread.h>

unsigned long GetCurrentThreadId() { return static_cast<unsigned long>(pthread_self()); }
