// Win32 event objects, behind CreateEventA and the OVERLAPPED records' hEvent.
//
// An event is signalled or not. A manual-reset event stays signalled until
// reset; an auto-reset one lets exactly one waiter through and resets itself.
// Closing the handle leaves threads already waiting on the object waiting, as
// in Win32 (they hold the object). Thread-safe.
#pragma once

#include <condition_variable>
#include <mutex>

#include "handles.h"

class EventObject : public win32handles::HandleObject {
 public:
  EventObject(bool manualReset, bool signalled) : FManualReset(manualReset), FSignalled(signalled) {}
  void Close() override {}

  void Set();
  void Reset();
  // True when the event was signalled within `milliseconds` (INFINITE: no
  // limit); an auto-reset event is reset by the wait that took it.
  bool Wait(DWORD milliseconds);

 private:
  const bool FManualReset;
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FSignalled;  // guarded by FLock
};
