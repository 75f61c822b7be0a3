#include "program_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

std::string ProgramFolder() {
  char exe[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  return std::filesystem::path(std::string(exe, length > 0 ? length : 0)).parent_path().string();
}

std::string WriteArgvRecorder(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Written under another name and moved, so a reader never sees half a list.
  std::ofstream(path)
      << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\" && mv \"$0.tmp\" \"$0.argv\"\n";
  chmod(path.c_str(), 0755);
  return path;
}
