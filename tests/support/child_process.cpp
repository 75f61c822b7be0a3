/*
 * Runs a test's code in a forked child and brings its stderr back through a pipe and its end
 * through waitpid.
 */
#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr uid_t Nobody = 65534;
}

// The groups must change first: once the uid is no longer root's, the process may not change them.
bool BecomeNobody() { return setgroups(0, nullptr) == 0 && setgid(Nobody) == 0 && setuid(Nobody) == 0; }

int ExitCode(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string StderrOf(const std::function<void()>& body, bool asNobody) {
  int out[2];
  if (pipe(out) != 0) return "(no pipe)";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    const int none = open("/dev/null", O_RDONLY);
    if (none < 0 || dup2(none, STDIN_FILENO) < 0) _exit(98);
    if (asNobody && !BecomeNobody()) _exit(99);
    body();
    _exit(0);
  }
  // The parent's copy of the write end has to go, or the read loop would never see end of file.
  close(out[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  EXPECT_EQ(ExitCode(pid), 0);
  return text;
}
