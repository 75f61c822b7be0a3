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
#include "x_server.h"

namespace {

// The program on the X server, with a board linked as COM2 of its prefix.
class ProgramOnX {
 public:
  explicit ProgramOnX(const XServer& x) : FX(x) {
    FPrefix.Link("com2", FBoard.SlavePath());
    chmod(FBoard.SlavePath().c_str(), 0666);  // for the check as nobody
    FProgram = process::Start({QUORVEL_PROGRAM}, {.environment = {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb",
                                                                  "WINEPREFIX=" + FPrefix.Dir(), "HOME=/nonexistent"}});
    if (!FProgram) throw std::runtime_error("the program did not start");
  }

  // Presses keys in the window, as a user with the window focused.
  void Keys(const std::string& window, const std::string& keys) const {
    FX.Xdotool({"windowfocus", "--sync", window});
    FX.Xdotool({"key", keys});
  }
  // True while the program holds the board's device open.
  bool HoldsPort() const {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(FProgram->Id()) + "/fd", ec))
      if (std::filesystem::read_symlink(fd.path(), ec) == FBoard.SlavePath()) return true;
    return false;
  }
  // Its exit code, or nothing when a signal or the deadline ended it.
  std::optional<int> Exit() { return FProgram->WaitOrKill(std::chrono::steady_clock::now() + WaitDeadline).code; }
  int ReopenPort() const { return ReopenAsNobody(FBoard.SlavePath()); }

 private:
  const XServer& FX;
  PtyPort FBoard;
  TempPrefix FPrefix;
  std::optional<process::Child> FProgram;
};

struct BeforeClosing {
  const char* name;
  bool connect;  // press "&Verbinden" first
  // What the user does in the connected program first, given its main window.
  void (*act)(const XServer& x, ProgramOnX& program, const std::string& main);
};

void PrintTo(const BeforeClosing& c, std::ostream* os) { *os << c.name; }

class MainWindowDestroyedOutside : public ::testing::TestWithParam<BeforeClosing> {};

TEST_P(MainWindowDestroyedOutside, EndsWithStatusZeroAndLeavesThePortFree) {
  const XServer x;
  ProgramOnX program(x);
  const std::string main = x.Window("Quorvel");
  ASSERT_FALSE(main.empty()) << "the main window never showed";
  if (GetParam().connect) {
    program.Keys(main, "alt+v");  // "&Verbinden"
    ASSERT_TRUE(WaitUntil([&] { return program.HoldsPort(); })) << "the program did not connect";
  }
  GetParam().act(x, program, main);

  x.Xdotool({"windowclose", main});
  EXPECT_EQ(program.Exit(), std::optional<int>(0));
  EXPECT_EQ(program.ReopenPort(), 0) << "the port stayed locked";
}

INSTANTIATE_TEST_SUITE_P(
    OutsideClose, MainWindowDestroyedOutside,
    ::testing::Values(BeforeClosing{"Connected", true, [](const XServer&, ProgramOnX&, const std::string&) {}},
                      // The modal settings dialog destroyed first ends its loop as its
                      // close box would; it then opens again in a window of its own.
                      BeforeClosing{"SettingsDialogDestroyedFirst", true,
                                    [](const XServer& x, ProgramOnX& program, const std::string& main) {
                                      for (int round = 0; round < 2; ++round) {
                                        // "&Einstellungen" > "&Schnittstelle..."
                                        program.Keys(main, "alt+e");
                                        x.Xdotool({"key", "s"});
                                        const std::string dialog = x.Window("Einstellungen");
                                        ASSERT_FALSE(dialog.empty()) << "the settings dialog never showed";
                                        x.Xdotool({"windowclose", dialog});
                                        ASSERT_TRUE(WaitUntil([&] { return x.Shown("Einstellungen").empty(); }));
                                      }
                                    }},
                      // A modal window still open when the main window goes ends
                      // with it: one of the program's own, and one of the toolkit's.
                      BeforeClosing{"SettingsDialogOpen", true,
                                    [](const XServer& x, ProgramOnX& program, const std::string& main) {
                                      program.Keys(main, "alt+e");
                                      x.Xdotool({"key", "s"});
                                      ASSERT_FALSE(x.Window("Einstellungen").empty())
                                          << "the settings dialog never showed";
                                    }},
                      // "h" works while the port is closed; Tab reaches it from "&Verbinden".
                      BeforeClosing{"FileDialogOpen", false,
                                    [](const XServer& x, ProgramOnX& program, const std::string& main) {
                                      program.Keys(main, "Tab");
                                      x.Xdotool({"key", "space"});
                                      ASSERT_FALSE(x.Window("Hex File auswählen").empty())
                                          << "the file dialog never showed";
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
