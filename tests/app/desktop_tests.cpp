// What the desktop shows of the program: the icon of its windows, offscreen
// and, on a real X server (Xvfb), as the window property that task bars and
// window switchers read.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QIcon>
#include <QImage>
#include <chrono>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "emulator_process.h"
#include "temp_prefix.h"

namespace {

TEST(ProgramIcon, TheMainWindowShowsTheInstalledIcon) {
  Window w({2});
  const QIcon icon = WidgetOf(&w.Form())->windowIcon();
  ASSERT_FALSE(icon.isNull());
  const QImage installed(QStringLiteral(INSTALLED_ICON));
  ASSERT_FALSE(installed.isNull()) << INSTALLED_ICON;
  const QImage shown = icon.pixmap(installed.size()).toImage();
  EXPECT_EQ(shown.size(), installed.size()) << shown.isNull();
  // Compared as the pixmap holds them: premultiplied.
  EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
            installed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// Starts argv[0], looked up on PATH, with env only; keepFd is inherited.
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keepFd = -1) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> vars;
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  vars.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    execvpe(args[0], args.data(), vars.data());
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  const auto end = std::chrono::steady_clock::now() + WaitDeadline;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return;
    }
    usleep(10000);
  }
}

// An X server of the test's own, on the first free display.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    FPid = Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", "800x600x24"},
                 {"PATH=" + std::string(getenv("PATH"))}, fds[1]);
    close(fds[1]);
    std::string number;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1) number += c;
    close(fds[0]);
    if (!number.empty() && number.back() == '\n') FName = ":" + number.substr(0, number.size() - 1);
  }
  ~VirtualDisplay() { Stop(FPid); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& Name() const { return FName; }

 private:
  pid_t FPid = -1;
  std::string FName;
};

// The id of the window titled exactly title on display, once it is mapped.
std::string WindowTitled(const std::string& display, const std::string& title) {
  std::string id;
  WaitUntil([&] {
    const ProgramResult found = RunProgram(
        {"/usr/bin/env", "DISPLAY=" + display, "xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, 20s);
    id = found.exitCode == 0 ? found.output.substr(0, found.output.find('\n')) : "";
    return !id.empty();
  });
  return id;
}

TEST(ProgramIcon, TheWindowGivesTheDesktopItsIcon) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb (package xvfb) did not start";
  MappedPorts boards({2});
  const pid_t program =
      Start({QUORVEL_PROGRAM}, {"DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb",
                                "WINEPREFIX=" + std::string(getenv("WINEPREFIX")), "HOME=/nonexistent"});
  const std::string window = WindowTitled(display.Name(), "Quorvel");
  EXPECT_FALSE(window.empty()) << "the main window never showed";
  if (!window.empty()) {
    const ProgramResult icon = RunProgram(
        {"/usr/bin/env", "DISPLAY=" + display.Name(), "xprop", "-id", window, "-notype", "_NET_WM_ICON"}, 20s);
    EXPECT_EQ(icon.exitCode, 0) << icon.output;
    // xprop draws each picture of the property after its size.
    EXPECT_NE(icon.output.find("Icon (64 x 64):"), std::string::npos) << icon.output.substr(0, 200);
  }
  Stop(program);
}

}  // namespace
