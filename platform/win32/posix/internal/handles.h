// Opaque HANDLE values for objects of the layer (ports, file searches, ...).
//
// Insert() gives a new value (never reused, never null or
// INVALID_HANDLE_VALUE) for a shared object. A call on a handle does
//   auto port = win32handles::LookupAs<CommPort>(h);
// and keeps that shared_ptr for as long as it works on the object, blocking
// included. Remove() (CloseHandle, FindClose) drops the table entry first and
// then calls the object's Close(), which must wake every thread blocked on
// the object and make later calls on it fail; the object itself is destroyed
// only when the last shared_ptr goes, so a thread still inside a call never
// touches freed memory. All functions are thread-safe.
#pragma once

#include <memory>

#include "win32.h"

namespace win32handles {

class HandleObject {
 public:
  virtual ~HandleObject() = default;
  // Ends the object's life as a handle: wakes blocked callers, frees resources.
  virtual void Close() = 0;
};

HANDLE Insert(std::shared_ptr<HandleObject> object);

// Nothing when the handle is unknown or already closed.
std::shared_ptr<HandleObject> Lookup(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(Lookup(handle));
}

// Removes the entry and closes the object; false when the handle was unknown.
bool Remove(HANDLE handle);

}  // namespace win32handles
