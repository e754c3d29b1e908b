// Shared between the user-service sources: per-thread message queues and hooks.
#pragma once

#include "processthreadsapi.h"
#include "winuser.h"

namespace winplat::user {

// The kernel thread id, the number GetCurrentThreadId gives.
inline DWORD CurrentThreadId() { return GetCurrentThreadId(); }

// Gives the calling thread a message queue (idempotent): a receiver object
// living in the thread, through which posted thread messages reach its hooks.
void EnsureMessageQueue();
// Drops the queue of the calling thread, if any (the application's thread at
// application shut-down).
void DropMessageQueue();

// Runs the calling thread's hook chain of `type`: calls its first live hook.
// Returns what the chain returns, 0 when the thread has no hook of that type.
LRESULT CallThreadHooks(int type, int code, WPARAM wParam, LPARAM lParam);
// Cheap test before building a hook's arguments.
bool ThreadHasHooks(DWORD tid, int type);

}  // namespace winplat::user
