#pragma once

// The calling thread's identity (pthread_self) as an integer, as the table layer records the
// owner of its critical section. Never 0 for a running thread.

unsigned long GetCurrentThreadId();
