// A pseudo-terminal mapped as COM1 in a temporary prefix; the tests wait on
// it with WaitUntil.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "pty_port.h"
#include "temp_prefix.h"
#include "wait_until.h"
#include "win32.h"

struct PtyCom {
  PtyCom() { prefix.Link("com1", pty.SlavePath()); }
  TempPrefix prefix;
  PtyPort pty;
};

// An OVERLAPPED record with a manual-reset event of its own: what Win32 needs
// for a transfer that overlaps others on the same handle.
struct EventOverlapped {
  EventOverlapped() { record.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr); }
  ~EventOverlapped() { CloseHandle(record.hEvent); }
  EventOverlapped(const EventOverlapped&) = delete;
  EventOverlapped& operator=(const EventOverlapped&) = delete;
  OVERLAPPED record{};
};

inline HANDLE OpenCom1(DWORD flags = FILE_FLAG_OVERLAPPED) {
  return CreateFileA("COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
}

// COM1 opened overlapped with the stored queue sizes and set to `mode`
// (BuildCommDCBA's syntax); `adjust` edits the DCB before it is set.
inline void OpenAndSetCom1(HANDLE& port, const char* mode, const std::function<void(DCB&)>& adjust = {}) {
  port = OpenCom1();
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  ASSERT_TRUE(SetupComm(port, 2048, 2048));
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  ASSERT_TRUE(BuildCommDCBA(mode, &dcb));
  if (adjust) adjust(dcb);
  ASSERT_TRUE(SetCommState(port, &dcb));
}

inline DWORD InQueue(HANDLE port) {
  COMSTAT stat{};
  DWORD errors = 0;
  return ClearCommError(port, &errors, &stat) ? stat.cbInQue : 0;
}
