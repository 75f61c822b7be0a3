// A test's child for what the test process itself is not: an ordinary user
// (the suites run as root, whom locks and permissions do not stop) and a
// program whose stderr is read back.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

// Drops root for user nobody (uid and gid 65534, no supplementary groups);
// false when that failed.
bool BecomeNobody();

// The exit code of a child, 128 + signal when a signal ended it; -1 when it
// cannot be waited for.
int ExitCode(pid_t pid);

// What body writes on stderr, run in a forked child (as user nobody if asked)
// whose stdin is /dev/null, so that it has no terminal. The child must exit 0.
std::string StderrOf(const std::function<void()>& body, bool asNobody);
