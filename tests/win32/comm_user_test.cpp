// What an ordinary user meets (the suite runs as root, which the exclusive
// mark of a tty does not stop): children drop to user nobody.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "comm_fixture.h"

namespace {

constexpr uid_t Nobody = 65534;

bool BecomeNobody() { return setgroups(0, nullptr) == 0 && setgid(Nobody) == 0 && setuid(Nobody) == 0; }

// The prefix readable for everyone; the device too unless told otherwise.
void OpenToEveryone(const PtyCom& com, bool device = true) {
  ASSERT_EQ(chmod(com.prefix.Dir().c_str(), 0755), 0);
  ASSERT_EQ(chmod((com.prefix.Dir() + "/dosdevices").c_str(), 0755), 0);
  if (device) {
    ASSERT_EQ(chmod(com.pty.SlavePath().c_str(), 0666), 0);
  }
}

// Forks a child that runs body as user nobody and exits with its result.
pid_t StartAsNobody(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(BecomeNobody() ? body() : 99);
  return pid;
}

int ExitCode(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// 0: opened; 1: refused as in use; 2: any other failure.
int TryOpen() {
  const HANDLE port = OpenCom1();
  if (port != INVALID_HANDLE_VALUE) return CloseHandle(port) ? 0 : 2;
  return GetLastError() == ERROR_ACCESS_DENIED ? 1 : 2;
}

// A program killed while it holds the port leaves it free: the board's pty
// stays open on the other side, which would keep a TIOCEXCL mark alive.
TEST(CommAsUser, APortHeldByAKilledProgramOpensAgain) {
  PtyCom com;
  OpenToEveryone(com);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = StartAsNobody([&] {
    const HANDLE port = OpenCom1();
    const char state = port != INVALID_HANDLE_VALUE ? 'o' : 'f';
    if (write(ready[1], &state, 1) != 1) return 2;
    pause();
    return 0;
  });
  ASSERT_GT(holder, 0);
  char state = 0;
  ASSERT_EQ(read(ready[0], &state, 1), 1);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(state, 'o') << "the first open as nobody";
  EXPECT_EQ(ExitCode(StartAsNobody(TryOpen)), 1) << "held by a running program";
  kill(holder, SIGKILL);
  EXPECT_EQ(ExitCode(holder), 128 + SIGKILL);
  EXPECT_EQ(ExitCode(StartAsNobody(TryOpen)), 0) << "after the holder was killed";
}

// What body writes on stderr, run in a child (as user nobody if asked).
std::string StderrOf(const std::function<void()>& body, bool asNobody) {
  int out[2];
  if (pipe(out) != 0) return "(no pipe)";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    if (asNobody && !BecomeNobody()) _exit(99);
    body();
    _exit(0);
  }
  close(out[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  EXPECT_EQ(ExitCode(pid), 0);
  return text;
}

// With QUORVEL_TRACE=1 a failing call names itself, the step, the system
// error and the code given; without it nothing is written.
class CommTrace : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("QUORVEL_TRACE"); }
  PtyCom com;
};

void OpenCom1AndForget() { OpenCom1(); }

TEST_F(CommTrace, AFailingOpenIsTracedWhenAskedFor) {
  OpenToEveryone(com, false);  // the device stays root's
  setenv("QUORVEL_TRACE", "1", 1);
  EXPECT_EQ(StderrOf(OpenCom1AndForget, true),
            "CreateFileA COM1: open " + com.pty.SlavePath() + ": Permission denied -> 5\n");
}

TEST_F(CommTrace, NothingIsTracedByDefault) {
  OpenToEveryone(com, false);
  EXPECT_EQ(StderrOf(OpenCom1AndForget, true), "");
  setenv("QUORVEL_TRACE", "0", 1);
  EXPECT_EQ(StderrOf(OpenCom1AndForget, true), "");
}

TEST_F(CommTrace, AFailingSettingNamesTheStep) {
  setenv("QUORVEL_TRACE", "1", 1);
  const auto refuseSevenBits = [] {
    const HANDLE port = OpenCom1();
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    BuildCommDCBA("baud=9600 parity=E data=7 stop=1", &dcb);
    SetCommState(port, &dcb);
    CloseHandle(port);
  };
  EXPECT_EQ(StderrOf(refuseSevenBits, false),
            "SetCommState COM1: setting not kept by the device: Invalid argument -> 87\n");
}

}  // namespace
