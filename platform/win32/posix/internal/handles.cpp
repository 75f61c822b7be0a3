/*
 * Maps handle numbers to shared objects in one table under one mutex. Insert takes the next
 * number, Lookup hands out a further owner, and Remove takes the entry out before it closes the
 * object, so a later Lookup finds nothing.
 */
#include "handles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace win32handles {
namespace {

struct Table {
  std::mutex lock;
  std::uintptr_t next = 0x1000;  // far from 0 and from INVALID_HANDLE_VALUE
  std::unordered_map<std::uintptr_t, std::shared_ptr<HandleObject>> objects;
};

// Built on first use, so static initializers elsewhere can already insert.
Table& TheTable() {
  static Table table;
  return table;
}

}  // namespace

HANDLE Insert(std::shared_ptr<HandleObject> object) {
  Table& t = TheTable();
  std::lock_guard guard(t.lock);
  const std::uintptr_t value = t.next;
  t.next += 4;  // Win32 handles are multiples of 4
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<HandleObject> Lookup(HANDLE handle) {
  Table& t = TheTable();
  std::lock_guard guard(t.lock);
  const auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

bool Remove(HANDLE handle) {
  std::shared_ptr<HandleObject> object;
  {
    Table& t = TheTable();
    std::lock_guard guard(t.lock);
    const auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.objects.end()) return false;
    // Keeps the object alive past the erase. Of two threads removing the same handle, one finds
    // the entry and calls Close; the other gets false.
    object = std::move(it->second);
    t.objects.erase(it);
  }
  object->Close();  // outside the table lock: closing may wait for an engine thread
  return true;
}

}  // namespace win32handles
