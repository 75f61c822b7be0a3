// The process's environment as Win32 shows it: variables, the working folder
// and the program file, paths in Windows form through the prefix's drives,
// text in the code page.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "errors.h"
#include "paths.h"
#include "process.h"
#include "text.h"
#include "win32.h"

extern char** environ;

namespace {

// Win32's rule for GetEnvironmentVariableA and GetCurrentDirectoryA: the
// length without the NUL when it fits, else the size needed with the NUL.
DWORD CopyOrNeededSize(const std::string& text, LPSTR buffer, DWORD size) {
  if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(text.size());
}

// Windows names variables without regard to case; an exact match comes first.
const char* FindVariable(const std::string& name) {
  if (const char* value = std::getenv(name.c_str())) return value;
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals && win32text::EqualNoCase(std::string(static_cast<const char*>(*entry), equals), name))
      return equals + 1;
  }
  return nullptr;
}

}  // namespace

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  const char* value = name ? FindVariable(win32text::Utf8FromAnsi(name)) : nullptr;
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return CopyOrNeededSize(win32text::AnsiFromUtf8(value), buffer, size);
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  return CopyOrNeededSize(win32text::AnsiFromUtf8(win32paths::CurrentFolder()), buffer, size);
}

// Win32's rule: a path that does not fit is cut to size - 1 characters and
// NUL-terminated, the result is size and the error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (module) {  // only the program file itself is known
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const std::optional<std::string> exe = process::ProgramFile();
  if (!exe) {
    FailWithErrno(errno);
    return 0;
  }
  const std::string path = win32text::AnsiFromUtf8(win32paths::WindowsPathOf(*exe));
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() + 1 > size) {
    std::memcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}
