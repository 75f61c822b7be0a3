// Programs the tests start: the folder of the running test program, where the
// build puts cmd and avrdude too, and a stand-in program that records the
// arguments it was started with.
#pragma once

#include <string>

std::string ProgramFolder();

// Writes to path an executable script that writes its arguments, one a line,
// to <its path>.argv (complete once that file exists); returns path.
std::string WriteArgvRecorder(const std::string& path);
