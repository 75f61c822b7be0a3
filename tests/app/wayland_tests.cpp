// The program on a Wayland desktop without X: Qt's own choice of platform
// (Qt's wayland platform, package qt6-wayland) under a real compositor
// (weston, headless), connected to the board emulator on COM2, and typed
// keys echoed back into the receive pane. Without weston the test fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "emulator_process.h"
#include "program_end.h"
#include "temp_prefix.h"
#include "wait_until.h"
#include "wayland_compositor.h"

namespace {

TEST(Wayland, TheProgramRunsWithoutXConnectsAndEchoes) {
  const WaylandCompositor compositor;
  const TempPrefix prefix;
  EmulatorProcess board(BOARDEMU, {"--link", prefix.Dir() + "/dosdevices/com2"});
  // As a Wayland session gives it: no DISPLAY, and no platform chosen for Qt.
  // Headless weston has no seat (no input devices), where a desktop always
  // has one, and Qt's Wayland text input then follows the missing seat on the
  // first key: Qt's compose input context, X's default, takes the keys.
  // Headless weston has no GPU either: the program's windows draw in shared
  // memory as they do on any desktop, and no EGL driver is loaded for
  // nothing (Qt says it loads no client buffer integration).
  std::vector<std::string> argv{"/usr/bin/env", "-u", "DISPLAY", "-u", "QT_QPA_PLATFORM", "-u", "XDG_CURRENT_DESKTOP"};
  argv.insert(argv.end(), {"XDG_SESSION_TYPE=wayland", "QT_IM_MODULE=compose",
                           "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none", "WINEPREFIX=" + prefix.Dir()});
  for (const std::string& variable : compositor.ClientEnvironment()) argv.push_back(variable);
  argv.insert(argv.end(), {CONNECTED_PROGRAM, "quorvel"});
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  std::optional<process::Child> program = process::Start(argv, {.output = out[1]});
  close(out[1]);
  ASSERT_TRUE(program);
  EXPECT_EQ(LinesOf(out[0], 2), "connected\nechoed on wayland\n");
  close(out[0]);
  program->Terminate();
  EXPECT_EQ(program->WaitOrKill(std::chrono::steady_clock::now() + WaitDeadline).code, 0);
}

}  // namespace
