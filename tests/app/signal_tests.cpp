// SIGTERM, SIGINT and SIGHUP end the running program cleanly: exit status 0,
// and its port closed properly, so an ordinary user can open it again at once
// (a port left marked exclusive can be reopened by root only, which is why
// everything here runs as the user nobody).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "child_process.h"
#include "program_end.h"
#include "temp_prefix.h"

namespace {

// The program, as nobody, over a board on COM2 of a prefix nobody can read.
class ConnectedProgram {
 public:
  ConnectedProgram() {
    FPrefix.Link("com2", FBoard.SlavePath());
    chmod(FPrefix.Dir().c_str(), 0755);
    chmod(FBoard.SlavePath().c_str(), 0666);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    const std::string prefixVar = "WINEPREFIX=" + FPrefix.Dir();
    std::vector<char*> env{const_cast<char*>("QT_QPA_PLATFORM=offscreen"), const_cast<char*>(prefixVar.c_str()),
                           const_cast<char*>("HOME=/nonexistent"), nullptr};
    char* argv[] = {const_cast<char*>(CONNECTED_PROGRAM), nullptr};
    FPid = fork();
    if (FPid == 0) {
      if (dup2(out[1], STDOUT_FILENO) < 0 || chdir("/") != 0 || !BecomeNobody()) _exit(126);
      execve(CONNECTED_PROGRAM, argv, env.data());
      _exit(127);
    }
    close(out[1]);
    FOut = out[0];
  }
  ~ConnectedProgram() {
    if (FPid > 0 && !FEnded) {
      kill(FPid, SIGKILL);
      WaitForExit(FPid);
    }
    if (FOut >= 0) close(FOut);
  }
  ConnectedProgram(const ConnectedProgram&) = delete;
  ConnectedProgram& operator=(const ConnectedProgram&) = delete;

  std::string Started() const { return LinesOf(FOut, 1); }
  std::optional<int> EndBy(int signo) {
    kill(FPid, signo);
    FEnded = true;
    return WaitForExit(FPid);
  }
  // 0 when nobody can open the port's device now, else the error number.
  int ReopenAsNobody() const { return ::ReopenAsNobody(FBoard.SlavePath()); }

 private:
  PtyPort FBoard;
  TempPrefix FPrefix;
  pid_t FPid = -1;
  int FOut = -1;
  bool FEnded = false;
};

struct SignalCase {
  const char* name;
  int signo;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class EndsCleanlyOn : public ::testing::TestWithParam<SignalCase> {};

TEST_P(EndsCleanlyOn, ExitsWithStatusZeroAndLeavesThePortFree) {
  ConnectedProgram program;
  ASSERT_EQ(program.Started(), "connected\n");
  EXPECT_EQ(program.EndBy(GetParam().signo), std::optional<int>(0));
  EXPECT_EQ(program.ReopenAsNobody(), 0) << "the port stayed locked";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndsCleanlyOn,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT},
                                           SignalCase{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
