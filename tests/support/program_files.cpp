#include "program_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "process.h"

std::string ProgramFolder() { return process::ProgramFolder().value_or(""); }

std::string WriteArgvRecorder(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Written under another name and moved, so a reader never sees half a list.
  std::ofstream(path)
      << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\" && mv \"$0.tmp\" \"$0.argv\"\n";
  chmod(path.c_str(), 0755);
  return path;
}
