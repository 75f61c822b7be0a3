/*
 * Keeps a flag under a mutex, so a Set made before Wait is not lost.
 */
#include "event.h"

#include <chrono>

void EventObject::Set() {
  {
    std::lock_guard guard(FLock);
    FSignalled = true;
  }
  FChanged.notify_all();
}

void EventObject::Reset() {
  std::lock_guard guard(FLock);
  FSignalled = false;
}

bool EventObject::Wait(DWORD milliseconds) {
  std::unique_lock lock(FLock);
  const auto signalled = [&] { return FSignalled; };
  if (milliseconds == INFINITE)
    FChanged.wait(lock, signalled);
  else if (!FChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled))
    return false;
  // Cleared under the lock, so a second woken waiter finds it false and waits on.
  if (!FManualReset) FSignalled = false;
  return true;
}
