// Win32 error codes for the layer: one table turns POSIX errno values into
// the codes that are right whatever the call (a call that knows more, such as
// opening a port, decides its own code first), and an optional trace names
// every failing call on stderr.
#pragma once

#include <string_view>

#include "win32.h"

// The calling thread's last error: what GetLastError gives and SetLastError
// sets.
DWORD ThreadLastError();
void SetThreadLastError(DWORD code);

DWORD Win32ErrorFromErrno(int err);

// Sets the thread's last error and returns what the failing call reports,
// FALSE unless told otherwise: every failure in the layer ends with one line.
template <class Result = BOOL>
Result FailWith(DWORD code, Result result = Result{}) {
  SetThreadLastError(code);
  return result;
}

// Sets the thread's last error to Win32ErrorFromErrno(err); returns FALSE so failing calls can end with it.
BOOL FailWithErrno(int err);

// Off unless the environment holds QUORVEL_TRACE=1: then writes
// one line on stderr, "<step>: <system error> -> <code>", or without the
// system error when err is 0, e.g.
//   CreateFileA COM3: open /dev/ttyACM0: Permission denied -> 5
// OutputDebugStringA writes its text to the same trace. Gives code back, so
// a failing call can trace and fail in one line:
//   return FailWith(TraceFailure("SetupComm COM3: size 0", 0, ERROR_INVALID_PARAMETER));
DWORD TraceFailure(std::string_view step, int err, DWORD code);
