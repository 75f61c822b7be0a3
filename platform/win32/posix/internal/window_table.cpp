#include "window_table.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace win32windows {
namespace {

struct Table {
  std::mutex mutex;
  std::uintptr_t last = 0;
  std::unordered_map<HWND, std::shared_ptr<const WindowProcedure>> procedures;
};

// Never destroyed: a window may go while the program exits.
Table& Windows() {
  static Table* const table = new Table;
  return *table;
}

}  // namespace

HWND Register(WindowProcedure procedure) {
  Table& table = Windows();
  std::lock_guard lock(table.mutex);
  // Even values, as Windows gives: a handle never looks like a small number.
  const auto window = reinterpret_cast<HWND>(0x10000 + 2 * ++table.last);
  table.procedures.emplace(window, std::make_shared<const WindowProcedure>(std::move(procedure)));
  return window;
}

bool Unregister(HWND window) {
  Table& table = Windows();
  std::lock_guard lock(table.mutex);
  return table.procedures.erase(window) > 0;
}

std::shared_ptr<const WindowProcedure> ProcedureOf(HWND window) {
  Table& table = Windows();
  std::lock_guard lock(table.mutex);
  const auto it = table.procedures.find(window);
  return it == table.procedures.end() ? nullptr : it->second;
}

}  // namespace win32windows
