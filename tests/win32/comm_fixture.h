// A pseudo-terminal mapped as COM1 in a temporary prefix, and waiting on
// conditions with a generous deadline.
#pragma once

#include <chrono>
#include <thread>

#include "pty_port.h"
#include "temp_prefix.h"
#include "win32.h"

struct PtyCom {
  PtyCom() { prefix.Link("com1", pty.SlavePath()); }
  TempPrefix prefix;
  PtyPort pty;
};

inline HANDLE OpenCom1(DWORD flags = FILE_FLAG_OVERLAPPED) {
  return CreateFileA("COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
}

template <class Condition>
bool Eventually(Condition condition, std::chrono::seconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline DWORD InQueue(HANDLE port) {
  COMSTAT stat{};
  DWORD errors = 0;
  return ClearCommError(port, &errors, &stat) ? stat.cbInQue : 0;
}
