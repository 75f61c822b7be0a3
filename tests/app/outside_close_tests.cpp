// A window destroyed by another X client (`xdotool windowclose`) ends as the
// user's closing does: the real program on an X server of its own (Xvfb),
// connected to a board on COM2, exits with status 0 and leaves its port free.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "emulator_process.h"
#include "program_end.h"
#include "temp_prefix.h"

namespace {

// A child process started with exactly the given environment; asked to end
// (SIGTERM, then killed after a deadline) if the test leaves it running.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keepFd = -1) {
    // Built before the fork: the child of a threaded process only closes and execs.
    std::vector<char*> args, vars;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    args.push_back(nullptr);
    vars.push_back(nullptr);
    FPid = fork();
    if (FPid != 0) return;
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != keepFd) close(fd);
    execve(args[0], args.data(), vars.data());
    _exit(127);
  }
  ~Child() {
    if (FPid > 0 && !FEnded) {
      kill(FPid, SIGTERM);
      WaitForExit(FPid);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return FPid; }
  std::optional<int> Exit() {
    FEnded = true;
    return WaitForExit(FPid);
  }

 private:
  pid_t FPid = -1;
  bool FEnded = false;
};

// An X server of the test's own; throws when none comes up. Other X servers
// may run on the machine, some where this one cannot see their lock files, so
// the display is checked to be this one by its unusual screen size.
class XServer {
 public:
  XServer() {
    for (int attempt = 0; attempt < 20; ++attempt) {
      FDisplay = ":" + std::to_string(1000 + (getpid() * 7 + attempt * 131) % 8000);
      if (Start()) return;
    }
    throw std::runtime_error("Xvfb did not start");
  }
  const std::string& Display() const { return FDisplay; }

  // Runs xdotool against this server; its output, without the last line break.
  std::string Xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"/usr/bin/env", "DISPLAY=" + FDisplay, "xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out = RunProgram(argv, 20s).output;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

 private:
  static constexpr const char* kWidth = "1031";
  static constexpr const char* kHeight = "773";

  // Xvfb writes its display number to the pipe once it accepts clients, and
  // ends without a word when the display is taken.
  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    FServer.emplace(
        std::vector<std::string>{"/usr/bin/Xvfb", FDisplay, "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                                 "-screen", "0", std::string(kWidth) + "x" + kHeight + "x24"},
        std::vector<std::string>{}, fds[1]);
    close(fds[1]);
    char c;
    const bool ready = read(fds[0], &c, 1) == 1;
    close(fds[0]);
    if (ready && Xdotool({"getdisplaygeometry"}) == std::string(kWidth) + " " + kHeight) return true;
    FServer.reset();
    return false;
  }

  std::string FDisplay;
  std::optional<Child> FServer;
};

// The program on the X server, with a board linked as COM2 of its prefix.
class ProgramOnX {
 public:
  explicit ProgramOnX(const XServer& x) : FX(x) {
    FPrefix.Link("com2", FBoard.SlavePath());
    chmod(FBoard.SlavePath().c_str(), 0666);  // for the check as nobody
    FProgram.emplace(
        std::vector<std::string>{QUORVEL_PROGRAM},
        std::vector<std::string>{"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb", "WINEPREFIX=" + FPrefix.Dir(),
                                 "HOME=/nonexistent", "PATH=/usr/bin:/bin"});
  }

  // The id of the shown window with this title, or empty.
  std::string Shown(const std::string& title) const {
    return FX.Xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
  }
  // The same once there is one (empty after a generous deadline).
  std::string Window(const std::string& title) const {
    std::string id;
    WaitUntil([&] { return !(id = Shown(title)).empty(); });
    return id;
  }
  // Presses keys in the window, as a user with the window focused.
  void Keys(const std::string& window, const std::string& keys) const {
    FX.Xdotool({"windowfocus", "--sync", window});
    FX.Xdotool({"key", keys});
  }
  // True while the program holds the board's device open.
  bool HoldsPort() const {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(FProgram->Pid()) + "/fd", ec))
      if (std::filesystem::read_symlink(fd.path(), ec) == FBoard.SlavePath()) return true;
    return false;
  }
  std::optional<int> Exit() { return FProgram->Exit(); }
  int ReopenPort() const { return ReopenAsNobody(FBoard.SlavePath()); }

 private:
  const XServer& FX;
  PtyPort FBoard;
  TempPrefix FPrefix;
  std::optional<Child> FProgram;
};

struct BeforeClosing {
  const char* name;
  // What the user does in the connected program first, given its main window.
  void (*act)(const XServer& x, ProgramOnX& program, const std::string& main);
};

void PrintTo(const BeforeClosing& c, std::ostream* os) { *os << c.name; }

class MainWindowDestroyedOutside : public ::testing::TestWithParam<BeforeClosing> {};

TEST_P(MainWindowDestroyedOutside, EndsWithStatusZeroAndLeavesThePortFree) {
  const XServer x;
  ProgramOnX program(x);
  const std::string main = program.Window("Quorvel");
  ASSERT_FALSE(main.empty()) << "the main window never showed";
  program.Keys(main, "alt+v");  // "&Verbinden"
  ASSERT_TRUE(WaitUntil([&] { return program.HoldsPort(); })) << "the program did not connect";
  GetParam().act(x, program, main);

  x.Xdotool({"windowclose", main});
  EXPECT_EQ(program.Exit(), std::optional<int>(0));
  EXPECT_EQ(program.ReopenPort(), 0) << "the port stayed locked";
}

INSTANTIATE_TEST_SUITE_P(
    OutsideClose, MainWindowDestroyedOutside,
    ::testing::Values(BeforeClosing{"Connected", [](const XServer&, ProgramOnX&, const std::string&) {}},
                      // The modal settings dialog destroyed first ends its loop as its
                      // close box would; it then opens again in a window of its own.
                      BeforeClosing{"SettingsDialogDestroyedFirst",
                                    [](const XServer& x, ProgramOnX& program, const std::string& main) {
                                      for (int round = 0; round < 2; ++round) {
                                        // "&Einstellungen" > "&Schnittstelle..."
                                        program.Keys(main, "alt+e");
                                        x.Xdotool({"key", "s"});
                                        const std::string dialog = program.Window("Einstellungen");
                                        ASSERT_FALSE(dialog.empty()) << "the settings dialog never showed";
                                        x.Xdotool({"windowclose", dialog});
                                        ASSERT_TRUE(WaitUntil([&] { return program.Shown("Einstellungen").empty(); }));
                                      }
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
