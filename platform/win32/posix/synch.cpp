// Events: CreateEventA, SetEvent, ResetEvent, WaitForSingleObject.
#include <memory>

#include "errors.h"
#include "event.h"

namespace {

template <class Result, class Call>
Result OnEvent(HANDLE handle, Result failed, Call&& call) {
  const auto event = win32handles::LookupAs<EventObject>(handle);
  if (!event) return FailWith(ERROR_INVALID_HANDLE, failed);
  return call(*event);
}

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  // Named events are shared between processes; the program never asks for one.
  if (name) return FailWith(ERROR_NOT_SUPPORTED, HANDLE{});
  return win32handles::Insert(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) {
  return OnEvent(event, FALSE, [](EventObject& e) {
    e.Set();
    return TRUE;
  });
}

BOOL ResetEvent(HANDLE event) {
  return OnEvent(event, FALSE, [](EventObject& e) {
    e.Reset();
    return TRUE;
  });
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  return OnEvent(object, WAIT_FAILED,
                 [&](EventObject& e) { return e.Wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT; });
}
