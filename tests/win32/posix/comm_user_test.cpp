// What an ordinary user meets (the suite runs as root, which the exclusive
// mark of a tty does not stop): children drop to user nobody.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>

#include "child_process.h"
#include "comm_fixture.h"

namespace {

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

// A port held by another program reads as such, whichever lock holds it: our
// own flock, the TIOCEXCL mark of a program that does not flock (it keeps out
// every user but root), or the UUCP lock file of one such as minicom.
TEST_F(CommTrace, APortHeldElsewhereIsNamedSoWhicheverLockHoldsIt) {
  OpenToEveryone(com);
  setenv("QUORVEL_TRACE", "1", 1);
  const std::string device = com.pty.SlavePath();
  const std::string lockFile = "/var/lock/LCK.." + std::filesystem::path(device).filename().string();
  const auto writeLock = [&](pid_t pid) { std::ofstream(lockFile) << std::setw(10) << pid << "\n"; };
  HANDLE port = INVALID_HANDLE_VALUE;
  int exclusive = -1;
  const struct {
    const char* step;
    std::function<void()> hold, release;
  } holders[] = {
      {"flock", [&] { port = OpenCom1(); }, [&] { CloseHandle(port); }},
      {"open",
       [&] {
         exclusive = open(device.c_str(), O_RDWR | O_NOCTTY);
         ioctl(exclusive, TIOCEXCL);
       },
       [&] {
         ioctl(exclusive, TIOCNXCL);
         close(exclusive);
       }},
      {"LCK.. lock", [&] { writeLock(getpid()); }, [&] { std::filesystem::remove(lockFile); }},
  };
  for (const auto& h : holders) {
    h.hold();
    EXPECT_EQ(StderrOf(OpenCom1AndForget, true), "CreateFileA COM1: " + std::string(h.step) + " " + device +
                                                     " (held by another program): Device or resource busy -> 5\n");
    h.release();
  }

  // A lock file whose program is gone is stale: the port opens.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(ExitCode(gone), 0);
  writeLock(gone);
  EXPECT_EQ(StderrOf([] { _exit(CloseHandle(OpenCom1()) ? 0 : 3); }, true), "");
  std::filesystem::remove(lockFile);
}

// The probe never opens a device; a port whose mapped device is not there is
// hidden, and the trace says which port and why, one line per probe.
TEST_F(CommTrace, AProbeThatHidesAPortSaysWhichAndWhy) {
  OpenToEveryone(com);
  const std::string dir = com.prefix.Dir();
  std::ofstream(dir + "/file") << "not a device";
  ASSERT_EQ(mkdir((dir + "/private").c_str(), 0700), 0);
  const struct {
    const char* name;
    std::string target;
    const char* why;
  } cases[] = {
      {"unplugged (the link dangles)", dir + "/ttyACM0", "No such file or directory"},
      {"a file", dir + "/file", "not a character device"},
      {"behind a folder the user may not search", dir + "/private/ttyACM0", "Permission denied"},
  };
  setenv("QUORVEL_TRACE", "1", 1);
  const auto probe = [] {
    COMMCONFIG config{};
    DWORD size = sizeof config;
    if (GetDefaultCommConfigA("COM1", &config, &size) || GetLastError() != ERROR_FILE_NOT_FOUND) _exit(3);
  };
  for (const auto& c : cases) {
    com.prefix.Link("com1", c.target);
    EXPECT_EQ(StderrOf(probe, true), "GetDefaultCommConfigA COM1: " + c.target + ": " + c.why + " -> 2\n") << c.name;
  }
}

// However often a program polls a device that went away, the trace says so
// once: when the port found out.
TEST_F(CommTrace, AGoneDeviceIsTracedOnce) {
  setenv("QUORVEL_TRACE", "1", 1);
  const HANDLE port = OpenCom1();
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  ::testing::internal::CaptureStderr();
  com.pty.Hangup();
  DWORD errors = 0;
  COMSTAT stat{};
  EXPECT_TRUE(WaitUntil([&] { return !ClearCommError(port, &errors, &stat); }));
  for (int poll = 0; poll < 5; ++poll) {
    EXPECT_FALSE(ClearCommError(port, &errors, &stat));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    char byte = 'x';
    DWORD done = 0;
    OVERLAPPED overlapped{};
    EXPECT_FALSE(ReadFile(port, &byte, 1, &done, &overlapped));
    EXPECT_FALSE(WriteFile(port, &byte, 1, &done, &overlapped));
    EXPECT_FALSE(SetCommMask(port, EV_RXCHAR));
  }
  CloseHandle(port);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              ::testing::MatchesRegex("COM1: device gone \\((hang-up|read)\\)[^\n]* -> 1167\n"));
}

}  // namespace
