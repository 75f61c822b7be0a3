/*
 * Sets up on disk and in the environment what a started program will find. The recorder is a shell
 * script that leaves its arguments in a file beside itself; the desktop is a few folders, plus
 * variable overrides that FVariables holds for as long as the object lives.
 */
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
  // The stream above is a temporary, closed at the end of its statement, so the script is complete
  // before it becomes executable.
  chmod(path.c_str(), 0755);
  return path;
}

TestDesktop::TestDesktop(const std::string& folder, bool withFileManager) {
  namespace fs = std::filesystem;
  for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
    FVariables.push_back(std::make_unique<EnvVar>(name, nullptr));
  for (const auto& [name, sub] : {std::pair{"XDG_DATA_HOME", "/data"}, std::pair{"XDG_DATA_DIRS", "/none"},
                                  std::pair{"XDG_CONFIG_HOME", "/config"}, std::pair{"XDG_CONFIG_DIRS", "/none"}}) {
    // Both _DIRS variables get the same empty folder, which keeps the machine's own applications
    // and defaults out.
    fs::create_directories(folder + sub);
    FVariables.push_back(std::make_unique<EnvVar>(name, (folder + sub).c_str()));
  }
  if (!withFileManager) return;
  fs::create_directories(folder + "/data/applications");
  std::ofstream(folder + "/data/applications/files.desktop")
      << "[Desktop Entry]\nType=Application\nName=Files\nExec=files %U\nMimeType=inode/directory;\n";
  std::ofstream(folder + "/config/mimeapps.list") << "[Default Applications]\ninode/directory=files.desktop\n";
}
