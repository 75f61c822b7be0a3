/*
 * Starts programs with their output on a pipe and bounds the waits for them by deadlines. Spawn
 * serves both RunProgram, which collects output until it ends, and EmulatorProcess, which reads
 * just the first line as the port path and keeps the child until Stop. PortUser opens such a path
 * and leaves the transfers to WriteAll and ReadUpTo.
 */
#include "emulator_process.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

#include "nonblocking_io.h"

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll takes a negative timeout as no limit: 1.9 ms left gives 1, a passed
// end gives 0.
int MillisecondsLeft(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Starts argv with its stdout (and stderr, if asked) on a pipe; returns the
// pipe's read end through `output`.
process::Child Spawn(const std::vector<std::string>& argv, bool withStderr, int& output) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::optional<process::Child> child =
      process::Start(argv, {.output = pipeFds[1], .errors = withStderr ? pipeFds[1] : -1});
  // The child has its own copy; with this one left open, the reader would never see end of file.
  close(pipeFds[1]);
  if (!child) {
    close(pipeFds[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  output = pipeFds[0];
  return std::move(*child);
}

// -1 unless it exited (killed at the deadline or by a signal).
int ExitCodeOf(const process::Ending& ending) { return ending.code.value_or(-1); }

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  int output = -1;
  process::Child child = Spawn(argv, true, output);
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
  // Reading and waiting share one end, so a program that closes its output early gets only the
  // time left.
  result.exitCode = ExitCodeOf(child.WaitOrKill(end));
  return result;
}

EmulatorProcess::EmulatorProcess(const std::string& tool, const std::vector<std::string>& options) {
  std::vector<std::string> argv = {tool};
  argv.insert(argv.end(), options.begin(), options.end());
  FChild = Spawn(argv, false, FStdout);
  const auto end = Clock::now() + 20s;
  char c;
  for (;;) {
    pollfd p{FStdout, POLLIN, 0};
    if (poll(&p, 1, MillisecondsLeft(end)) <= 0 || read(FStdout, &c, 1) != 1) {
      // A constructor that throws runs no destructor, so the child and the pipe are released here.
      Stop();
      throw std::runtime_error("boardemu printed no port path");
    }
    if (c == '\n') break;
    FPort += c;
  }
}

EmulatorProcess::~EmulatorProcess() { Stop(); }

bool EmulatorProcess::Running() { return FChild && FChild->Running(); }

// A second call finds no descriptor and no child and returns -1, so the destructor may follow an
// explicit Stop.
int EmulatorProcess::Stop() {
  if (FStdout >= 0) close(FStdout);
  FStdout = -1;
  if (!FChild) return -1;
  FChild->Terminate();
  const int code = ExitCodeOf(FChild->WaitOrKill(Clock::now() + 20s));
  FChild.reset();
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
