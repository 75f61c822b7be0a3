// How a program the test started ends, and whether it left its port free:
// shared by the tests that end the program from outside.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// Exit status of a child that ended, -(signal) for one that was killed, or
// nothing after a generous deadline (the child is killed then).
std::optional<int> WaitForExit(pid_t pid);

// 0 when nobody can open the device at path now and lock it as a program's
// port (flock), else the error number. A port left marked exclusive can be
// reopened by root only, hence nobody.
int ReopenAsNobody(const std::string& path);

// The first `count` lines a child writes to fd, or what came before a
// generous deadline.
std::string LinesOf(int fd, int count);
