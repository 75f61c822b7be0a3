// ShellExecuteA: folders to the desktop's file manager, cmd in a terminal
// window; programs get their own argv and are not waited for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "child_process.h"
#include "prefix_fixture.h"
#include "program_files.h"
#include "pty_port.h"
#include "wait_until.h"
#include "win32.h"

namespace {

// Waits for a file that a started program writes (never asserts a duration).
std::string WaitForFile(const std::string& path) {
  EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(path); })) << path << " never appeared";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::intptr_t Result(HINSTANCE instance) { return reinterpret_cast<std::intptr_t>(instance); }

bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

class Shell : public PrefixTest {
 protected:
  void SetUp() override {
    PrefixTest::SetUp();
    const char* path = std::getenv("PATH");
    FOldPath = path ? path : "";
    MakeFolder("bin");
    setenv("PATH", (Host("bin") + ":" + FOldPath).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", FOldPath.c_str(), 1);
    unsetenv("QUORVEL_TERMINAL");
    unsetenv("QUORVEL_TRACE");
    PrefixTest::TearDown();
  }

 private:
  std::string FOldPath;
};

void SetOrUnset(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

// An X display and a Wayland display (or none) for one child: the variables
// are set in the child only.
void ShowOn(const char* display, const char* wayland = nullptr) {
  SetOrUnset("DISPLAY", display);
  SetOrUnset("WAYLAND_DISPLAY", wayland);
}

TEST_F(Shell, MissingFolderGivesFileOrPathNotFound) {
  const struct {
    const char* file;
    std::intptr_t result;
  } cases[] = {{"C:\\tools", ERROR_FILE_NOT_FOUND},
               {"C:\\nothere\\tools", ERROR_PATH_NOT_FOUND},
               {"Q:\\tools", ERROR_PATH_NOT_FOUND}};
  for (const auto& c : cases) {
    EXPECT_EQ(Result(ShellExecuteA(nullptr, "open", c.file, nullptr, nullptr, SW_SHOWNORMAL)), c.result) << c.file;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.result)) << c.file;
  }
}

TEST_F(Shell, OpensAFolderWithTheDesktopsOpener) {
  MakeFolder("drive_c/My Tools");
  WriteArgvRecorder(Host("bin/xdg-open"));
  const TestDesktop desktop(Host("desktop"), true);
  EXPECT_GT(Result(ShellExecuteA(nullptr, "open", "c:\\my tools", nullptr, nullptr, SW_SHOWNORMAL)), 32);
  EXPECT_EQ(WaitForFile(Host("bin/xdg-open.argv")), Host("drive_c/My Tools") + "\n");
  EXPECT_TRUE(NoChildLeft());
}

// With no application for folders on the desktop (the real xdg-mime names
// none), xdg-open would fail where nobody sees it: nothing starts, and the
// result and the trace say why.
TEST_F(Shell, AFolderWithoutAFileManagerOpensNothingAndTheTraceSaysWhy) {
  MakeFolder("drive_c/tools");
  const std::string opener = WriteArgvRecorder(Host("bin/xdg-open"));
  const TestDesktop desktop(Host("desktop"), false);
  setenv("QUORVEL_TRACE", "1", 1);
  const auto open = [&] {
    if (Result(ShellExecuteA(nullptr, "open", "C:\\tools", nullptr, nullptr, SW_SHOWNORMAL)) != SE_ERR_NOASSOC ||
        GetLastError() != SE_ERR_NOASSOC)
      _exit(3);
  };
  EXPECT_EQ(StderrOf(open, false),
            "ShellExecuteA C:\\tools: no application for folders (xdg-mime query default inode/directory names none)"
            " -> 31\n");
  EXPECT_FALSE(std::filesystem::exists(opener + ".argv"));
}

// Where only Wayland is there, x-terminal-emulator runs when it is a
// terminal for Wayland (foot); with X there, also when it is xterm. The
// recorders write what reached them as the link x-terminal-emulator.
TEST_F(Shell, UnderWaylandOnlyATerminalThatNeedsXIsPassedOver) {
  ASSERT_TRUE(std::filesystem::exists(ProgramFolder() + "/cmd")) << "cmd must be built next to this test";
  const std::string emulator = Host("bin/x-terminal-emulator");
  const std::string xterm = WriteArgvRecorder(Host("bin/xterm"));
  const std::string cmdArgs = "-e\n" + ProgramFolder() + "/cmd\n/c exit\n";
  const struct {
    const char* display;
    const char* wayland;
    std::string target;  // what x-terminal-emulator links to
    std::string argv;
  } cases[] = {{nullptr, "wayland-0", WriteArgvRecorder(Host("terminals/foot")), cmdArgs},
               {":0", "wayland-0", xterm, "-geometry\n100x40\n" + cmdArgs}};
  for (const auto& c : cases) {
    std::filesystem::remove(emulator);
    std::filesystem::remove(emulator + ".argv");
    std::filesystem::create_symlink(c.target, emulator);
    const auto flash = [&] {
      ShowOn(c.display, c.wayland);
      if (Result(ShellExecuteA(nullptr, "open", "cmd", "/c exit", nullptr, SW_SHOWNORMAL)) <= 32) _exit(3);
    };
    EXPECT_EQ(StderrOf(flash, false), "") << c.target;
    EXPECT_EQ(WaitForFile(emulator + ".argv"), c.argv) << c.target;
  }
  EXPECT_FALSE(std::filesystem::exists(xterm + ".argv")) << "xterm itself is never needed here";
}

TEST_F(Shell, RunsCmdInTheTerminalWithTheLineAsOneArgument) {
  ASSERT_TRUE(std::filesystem::exists(ProgramFolder() + "/cmd")) << "cmd must be built next to this test";
  setenv("QUORVEL_TERMINAL", WriteArgvRecorder(Host("bin/terminal")).c_str(), 1);
  EnterFolder("drive_c");
  const char* line = "/k C: & cd \\ & mode COM3 dtr=on > NUL & x \"a b\" ; touch pwned & pause & exit";
  EXPECT_GT(Result(ShellExecuteA(nullptr, "open", "cmd", line, nullptr, SW_SHOWNORMAL)), 32);
  EXPECT_EQ(WaitForFile(Host("bin/terminal.argv")), "-e\n" + ProgramFolder() + "/cmd\n" + line + "\n");
  EXPECT_FALSE(std::filesystem::exists(Host("drive_c/pwned")));  // no shell read the line
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(Shell, RunsCmdWithoutAWindowWhenTheTerminalIsNone) {
  ASSERT_TRUE(std::filesystem::exists(ProgramFolder() + "/cmd")) << "cmd must be built next to this test";
  setenv("QUORVEL_TERMINAL", "none", 1);
  EnterFolder("drive_c/Work");
  EXPECT_GT(Result(ShellExecuteA(nullptr, "open", "CMD", "/c cd > C:\\out.txt", "C:\\Work", SW_SHOWNORMAL)), 32);
  std::string out;
  for (int i = 0; i < 1000 && out.empty(); ++i) {
    out = WaitForFile(Host("drive_c/out.txt"));
    if (out.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(out, "C:\\Work\n");
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(Shell, ATerminalThatIsNotThereGivesFileNotFound) {
  setenv("QUORVEL_TERMINAL", "/nonexistent/terminal", 1);
  EXPECT_EQ(Result(ShellExecuteA(nullptr, "open", "cmd", "/c exit", nullptr, SW_SHOWNORMAL)), ERROR_FILE_NOT_FOUND);
}

// Started from the desktop with no terminal program at all, cmd's window
// would be nowhere: nothing starts, and the result and the trace say why.
TEST_F(Shell, WithNoTerminalToRunInNothingStartsAndTheTraceSaysWhy) {
  ASSERT_TRUE(std::filesystem::exists(ProgramFolder() + "/cmd")) << "cmd must be built next to this test";
  setenv("PATH", Host("bin").c_str(), 1);  // no terminal program on it
  setenv("QUORVEL_TRACE", "1", 1);
  const std::string xterm = Host("terminals/xterm");
  const std::string onlyWayland = ", there is only Wayland (WAYLAND_DISPLAY, no DISPLAY), and no terminal to run in";
  const struct {
    const char* display;
    const char* wayland;
    const char* emulator;  // x-terminal-emulator's target, or none
    std::string why;
    int result;
  } cases[] = {{":0", nullptr, nullptr, "no terminal program (x-terminal-emulator, xterm) and no terminal to run in",
                SE_ERR_NOASSOC},
               {nullptr, nullptr, nullptr, "no display and no terminal to run in", SE_ERR_NOASSOC},
               {nullptr, "wayland-0", nullptr, "no terminal program (x-terminal-emulator)" + onlyWayland,
                SE_ERR_ASSOCINCOMPLETE},
               {nullptr, "wayland-0", "xterm",
                "the terminal program " + Host("bin/x-terminal-emulator") + " (xterm) needs X" + onlyWayland,
                SE_ERR_ASSOCINCOMPLETE}};
  WriteArgvRecorder(xterm);
  for (const auto& c : cases) {
    std::filesystem::remove(Host("bin/x-terminal-emulator"));
    if (c.emulator) std::filesystem::create_symlink(xterm, Host("bin/x-terminal-emulator"));
    const auto flash = [&] {
      ShowOn(c.display, c.wayland);
      if (Result(ShellExecuteA(nullptr, "open", "cmd", "/c exit", nullptr, SW_SHOWNORMAL)) != c.result ||
          GetLastError() != static_cast<DWORD>(c.result))
        _exit(3);
    };
    EXPECT_EQ(StderrOf(flash, false), "ShellExecuteA cmd: " + c.why + " -> " + std::to_string(c.result) + "\n")
        << c.why;
  }
  EXPECT_FALSE(std::filesystem::exists(xterm + ".argv"));
}

// Without a display, cmd runs in the terminal the program was started from.
TEST_F(Shell, WithoutADisplayCmdRunsInTheCallersTerminal) {
  ASSERT_TRUE(std::filesystem::exists(ProgramFolder() + "/cmd")) << "cmd must be built next to this test";
  EnterFolder("drive_c");
  const PtyPort terminal;
  const auto flash = [&] {
    ShowOn(nullptr);
    const int tty = open(terminal.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    if (tty < 0 || dup2(tty, STDIN_FILENO) < 0 || dup2(tty, STDOUT_FILENO) < 0) _exit(4);
    if (Result(ShellExecuteA(nullptr, "open", "cmd", "/c cd > C:\\out.txt", nullptr, SW_SHOWNORMAL)) <= 32) _exit(3);
  };
  EXPECT_EQ(StderrOf(flash, false), "");
  EXPECT_TRUE(WaitUntil([&] {
    std::ifstream out(Host("drive_c/out.txt"));
    std::string line;
    return std::getline(out, line) && line == "C:\\";
  })) << "cmd never ran";
}

}  // namespace
