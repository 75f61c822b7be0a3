#include "errors.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace {
thread_local DWORD LastError = ERROR_SUCCESS;

// Looked up at each failure: failures are rare, and a test can switch it.
bool TraceOn() {
  const char* value = std::getenv("QUORVEL_TRACE");
  return value && std::strcmp(value, "1") == 0;
}

void WriteTrace(const std::string& text) {
  if (TraceOn()) std::fputs(text.c_str(), stderr);  // one call, so lines of threads do not mix
}
}  // namespace

DWORD ThreadLastError() { return LastError; }

void SetThreadLastError(DWORD code) { LastError = code; }

DWORD Win32ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    // A tty hung up (adapter unplugged) or a device node without a device.
    case EIO:
    case ENXIO:
    case ENODEV: return ERROR_DEVICE_NOT_CONNECTED;
    case ENOTTY:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EISDIR: return ERROR_DIRECTORY;
    case ETIMEDOUT: return ERROR_COUNTER_TIMEOUT;
    case ECANCELED: return ERROR_OPERATION_ABORTED;
    default: return ERROR_GEN_FAILURE;
  }
}

BOOL FailWithErrno(int err) { return FailWith(Win32ErrorFromErrno(err)); }

DWORD TraceFailure(std::string_view step, int err, DWORD code) {
  if (!TraceOn()) return code;
  std::string line(step);
  if (err != 0) line.append(": ").append(std::generic_category().message(err));
  line.append(" -> ").append(std::to_string(code)).append("\n");
  WriteTrace(line);
  return code;
}

// The trace stands in for the debugger, as Wine's debugstr channel does.
void OutputDebugStringA(LPCSTR text) {
  if (text) WriteTrace(text);
}
