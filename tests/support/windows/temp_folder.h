// A new folder of its own in Windows' temporary folder, for tests of the
// Windows build: its Windows path ("C:\users\...\Temp\<prefix>.<n>").
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

inline std::string NewTempFolder(const std::string& prefix) {
  char temp[MAX_PATH];
  const std::string base(temp, GetTempPathA(MAX_PATH, temp));
  for (unsigned n = GetTickCount();; ++n) {
    const std::string candidate = base + prefix + "." + std::to_string(n);
    if (CreateDirectoryA(candidate.c_str(), nullptr)) return candidate;
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot make a folder " + candidate);
  }
}
