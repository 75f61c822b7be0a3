#include "emulator_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "nonblocking_io.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Starts argv with its stdout (and stderr, if asked) on a pipe; returns the
// pipe's read end through `output`.
pid_t Spawn(const std::vector<std::string>& argv, bool withStderr, int& output) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  if (withStderr) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (failed) {
    close(pipeFds[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  output = pipeFds[0];
  return pid;
}

// Waits for the child until the deadline, then kills it; -1 unless it exited.
int Reap(pid_t pid, Clock::time_point end) {
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  int output = -1;
  const pid_t pid = Spawn(argv, true, output);
  ProgramResult result;
  char buffer[4096];
  for (;;) {
    pollfd p{output, POLLIN, 0};
    if (poll(&p, 1, MillisecondsLeft(end)) <= 0) break;
    const ssize_t n = read(output, buffer, sizeof buffer);
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(output);
  result.exitCode = Reap(pid, end);
  return result;
}

EmulatorProcess::EmulatorProcess(const std::string& tool, const std::vector<std::string>& options) {
  std::vector<std::string> argv = {tool};
  argv.insert(argv.end(), options.begin(), options.end());
  FPid = Spawn(argv, false, FStdout);
  const auto end = Clock::now() + 20s;
  char c;
  for (;;) {
    pollfd p{FStdout, POLLIN, 0};
    if (poll(&p, 1, MillisecondsLeft(end)) <= 0 || read(FStdout, &c, 1) != 1) {
      Stop();
      throw std::runtime_error("boardemu printed no port path");
    }
    if (c == '\n') break;
    FPort += c;
  }
}

EmulatorProcess::~EmulatorProcess() { Stop(); }

bool EmulatorProcess::Running() {
  if (FPid < 0) return false;
  int status = 0;
  if (waitpid(FPid, &status, WNOHANG) == 0) return true;
  FPid = -1;
  return false;
}

int EmulatorProcess::Stop() {
  if (FStdout >= 0) close(FStdout);
  FStdout = -1;
  if (FPid < 0) return -1;
  kill(FPid, SIGTERM);
  const int code = Reap(FPid, Clock::now() + 20s);
  FPid = -1;
  return code;
}

PortUser::PortUser(const std::string& path) : FFd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
  if (FFd < 0) throw std::runtime_error("cannot open " + path);
}

PortUser::~PortUser() { close(FFd); }

void PortUser::Send(const std::string& bytes) const { WriteAll(FFd, bytes, "the port"); }

std::string PortUser::Receive(std::size_t count, std::chrono::milliseconds deadline) const {
  return ReadUpTo(FFd, count, deadline);
}
