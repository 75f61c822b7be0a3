/*
 * Watches child processes from outside: their end, their output and the state of the port they
 * leave, with deadlines so that a hanging child can't hang the test.
 */
#include "program_end.h"

#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

std::optional<int> WaitForExit(pid_t pid) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

int ReopenAsNobody(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!BecomeNobody()) _exit(126);
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // flock fails at once with LOCK_NB, so a port still locked gives its errno as the exit status
    // instead of blocking.
    _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno);
  }
  return WaitForExit(pid).value_or(-1);
}

std::string LinesOf(int fd, int count) {
  std::string lines;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  char c;
  for (int left = count; left > 0 && std::chrono::steady_clock::now() < end;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    // One byte at a time, so that nothing after the last wanted line is taken from fd.
    if (read(fd, &c, 1) != 1) break;
    lines += c;
    if (c == '\n') --left;
  }
  return lines;
}
