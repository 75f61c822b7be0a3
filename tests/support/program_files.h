// Programs the tests start: the folder of the running test program, where the
// build puts cmd and avrdude too, and a stand-in program that records the
// arguments it was started with.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "env_var.h"

std::string ProgramFolder();

// Writes to path an executable script that writes its arguments, one a line,
// to <its path>.argv (complete once that file exists); returns path.
std::string WriteArgvRecorder(const std::string& path);

// A desktop of the test's own, as xdg-mime and xdg-open read one: the XDG
// folders under `folder`, no desktop environment named, and, when asked, an
// application for folders (a file manager's desktop entry, made the default).
// The caller's variables come back when it goes.
class TestDesktop {
 public:
  TestDesktop(const std::string& folder, bool withFileManager);

 private:
  std::vector<std::unique_ptr<EnvVar>> FVariables;
};
