// One table turns POSIX errno values into Win32 error codes for the whole layer.
#pragma once

#include "win32.h"

DWORD Win32ErrorFromErrno(int err);
// SetLastError(Win32ErrorFromErrno(err)); returns FALSE so failing calls can end with it.
BOOL FailWithErrno(int err);

// SetLastError(code) and returns what the failing call reports, FALSE unless
// told otherwise: every failure in the layer ends with one line.
template <class Result = BOOL>
Result FailWith(DWORD code, Result result = Result{}) {
  SetLastError(code);
  return result;
}
