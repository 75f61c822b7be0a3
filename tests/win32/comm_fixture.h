// A pseudo-terminal mapped as COM1 in a temporary prefix; the tests wait on
// it with WaitUntil.
#pragma once

#include "pty_port.h"
#include "temp_prefix.h"
#include "wait_until.h"
#include "win32.h"

struct PtyCom {
  PtyCom() { prefix.Link("com1", pty.SlavePath()); }
  TempPrefix prefix;
  PtyPort pty;
};

inline HANDLE OpenCom1(DWORD flags = FILE_FLAG_OVERLAPPED) {
  return CreateFileA("COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
}

inline DWORD InQueue(HANDLE port) {
  COMSTAT stat{};
  DWORD errors = 0;
  return ClearCommError(port, &errors, &stat) ? stat.cbInQue : 0;
}
