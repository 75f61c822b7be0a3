// Which Win32 error a missing host path is: a missing entry of an existing
// folder is a missing file, anything else a missing path.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "win32.h"

inline DWORD MissingEntryError(const std::string& hostPath) {
  struct stat st {};
  const std::string folder = std::filesystem::path(hostPath).parent_path().string();
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}
