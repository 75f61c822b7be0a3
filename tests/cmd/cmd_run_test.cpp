// cmd run as a child process in a temporary prefix: C: is drive_c (the
// working folder), D: is drive_d, COM3 a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cmdquote.h"
#include "paths.h"
#include "process.h"
#include "pty_port.h"
#include "temp_prefix.h"
#include "win32.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::string output;  // stdout and stderr together
  // Stays -1 when the program did not start, and is also -1 when it ended without an exit code.
  int exitCode = -1;
};

// Runs `<exe> /c <line>` in folder with the given input; waits for its end.
// Its output goes to a pipe, or to a pseudo-terminal when asked.
Outcome RunCmd(const std::string& line, const std::string& folder, const std::string& input = "",
               std::string exe = CMD_EXE, bool onTerminal = false) {
  int in[2], out[2];
  // Close-on-exec keeps the test's own pipe ends out of the child. A child holding in[1] would
  // never see the end of its input.
  EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
  if (onTerminal) {
    // The controlling side takes the place of the pipe's reading end and the terminal side that of
    // its writing end, so the code below serves both cases. O_NOCTTY keeps the terminal from
    // becoming the test's own.
    out[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_TRUE(out[0] >= 0 && grantpt(out[0]) == 0 && unlockpt(out[0]) == 0);
    out[1] = open(ptsname(out[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
  } else {
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  }
  std::optional<process::Child> cmd =
      process::Start({exe, "/c", line}, {.workingFolder = folder, .input = in[0], .output = out[1], .errors = out[1]});
  EXPECT_TRUE(cmd) << exe;
  // The child has its own copies by now. While this process held out[1], the read loop below would
  // not reach the end of the output.
  close(in[0]);
  close(out[1]);
  // The whole input is written before any output is read. That cannot block here, as the tests
  // send one byte at most.
  EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(in[1]);
  Outcome outcome;
  char buffer[4096];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)  // a terminal ends with EIO
    outcome.output.append(buffer, got);
  close(out[0]);
  // Waits only after the output is read to its end, so the child cannot hang on a full pipe.
  if (cmd) outcome.exitCode = cmd->Wait().code.value_or(-1);
  return outcome;
}

class CmdRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefix.Link("c:", "../drive_c");
    Prefix.Link("d:", "../drive_d");
    Prefix.Link("com3", Port.SlavePath());
    // Folder names are capitalised here and typed in small letters in some command lines, so those
    // tests also cover lookup that ignores case.
    fs::create_directories(C("Work"));
    fs::create_directories(D("Hex"));
    fs::copy_file(ARGV_RECORDER, C("recorder"));
  }
  // With no argument the path ends in a slash. Tests that compare printed paths pass it through
  // fs::canonical, which drops the slash and resolves links.
  std::string C(const std::string& rel = "") const { return Prefix.Dir() + "/drive_c/" + rel; }
  std::string D(const std::string& rel = "") const { return Prefix.Dir() + "/drive_d/" + rel; }

  PtyPort Port;
  TempPrefix Prefix;
};

TEST_F(CmdRun, ChangesFoldersAndDrives) {
  // Each drive keeps its own current folder: returning to C: gives C:\Work again, and "cd D:\"
  // moves D: to its root while C: stays current. The failed cd leaves the folder as it was and the
  // line goes on. D:\hex is shown as typed, though the folder is named Hex.
  const Outcome run = RunCmd("cd & D: & cd hex & cd & C: & cd & cd D:\\ & cd & D: & cd & cd \\nothere & cd", C("Work"));
  EXPECT_EQ(run.output,
            "C:\\Work\nD:\\hex\nC:\\Work\nC:\\Work\nD:\\\n"
            "Das System kann den angegebenen Pfad nicht finden.\nD:\\\n");
}

TEST_F(CmdRun, AnUnknownCommandIsReportedAndTheNextOneRuns) {
  const Outcome run = RunCmd("nosuchprog -x & cd", C("Work"));
  EXPECT_EQ(run.output,
            "Der Befehl \"nosuchprog\" ist entweder falsch geschrieben oder konnte nicht gefunden werden.\n"
            "C:\\Work\n");
  EXPECT_EQ(run.exitCode, 0);  // cd succeeded last
  EXPECT_EQ(RunCmd("nosuchprog", C("Work")).exitCode, 1);
}

TEST_F(CmdRun, PauseShowsItsTextAndEndsAtEndOfInput) {
  EXPECT_EQ(RunCmd("pause & cd", C("Work")).output, "Drücken Sie eine beliebige Taste . . . \nC:\\Work\n");
  // The single "x" answers the first pause, and the second meets the end of input.
  EXPECT_EQ(RunCmd("pause & pause & cd", C("Work"), "x").output,
            "Drücken Sie eine beliebige Taste . . . \nDrücken Sie eine beliebige Taste . . . \nC:\\Work\n");
}

struct ModeRow {
  const char* name;
  const char* line;
  bool portHeld;  // by another open through the Win32 layer, as a terminal program holds it
  const char* output;
  int exitCode;
};
// googletest finds this overload by the argument's type and prints the row's name instead of its
// raw bytes.
void PrintTo(const ModeRow& row, std::ostream* out) { *out << row.name; }

class CmdMode : public CmdRun, public testing::WithParamInterface<ModeRow> {};

TEST_P(CmdMode, SetsThePortThroughItsExclusiveOpenOrFailsAsModeDoes) {
  const ModeRow& row = GetParam();
  // Share mode 0 makes this open exclusive, and it lasts until cmd has ended. A row that needs no
  // holder gives nullptr, which differs from INVALID_HANDLE_VALUE and so passes the assertion
  // below.
  const HANDLE held = row.portHeld ? CreateFileA("COM3", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                                 FILE_FLAG_OVERLAPPED, nullptr)
                                   : nullptr;
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const Outcome run = RunCmd(row.line, C());
  if (held) CloseHandle(held);
  EXPECT_EQ(run.output, row.output);
  EXPECT_EQ(run.exitCode, row.exitCode);
}

// The error rows with "> NUL" still expect their message, so it must not go to the redirected
// output. OutputToNul also shows that the switch, the port and a trailing colon are taken in
// either case, and that a later exit sets the code.
INSTANTIATE_TEST_SUITE_P(
    Table, CmdMode,
    testing::Values(ModeRow{"PresentPort", "mode COM3 dtr=on", false,
                            "\nStatus von Gerät COM3:\n----------------------\n    dtr=on\n", 0},
                    ModeRow{"OutputToNul", "mode com3: DTR=ON > NUL & exit 5", false, "", 5},
                    ModeRow{"PortHeldByAnotherOpen", "mode COM3 dtr=on > NUL", true, "Ungültiger Gerätename - COM3\n",
                            1},
                    ModeRow{"UnmappedPort", "mode COM9 dtr=on > NUL", false, "Ungültiger Gerätename - COM9\n", 1},
                    ModeRow{"UnknownSetting", "mode COM3 dtr=maybe", false, "Ungültiger Parameter - dtr=maybe\n", 1},
                    ModeRow{"NotAPort", "mode CON", false, "Ungültiger Parameter - CON\n", 1}),
    [](const testing::TestParamInfo<ModeRow>& info) { return std::string(info.param.name); });

TEST_F(CmdRun, StartsAProgramWithHostNamesInItsArguments) {
  fs::create_directories(C("Proj/Default"));
  // Set in this process, it reaches the recorder through cmd. It is removed after the run so that
  // later tests get the default code.
  setenv("RECORDER_EXIT", "7", 1);
  const Outcome run = RunCmd(
      "C: & cd \\ & mode COM3 dtr=on > NUL & recorder.exe -c stk500v2 -p m2560 -PCOM3 -B 115200 "
      "-U flash:w:..\\proj\\default\\main.hex COM3 -U flash:w:..\\D:\\hex\\a.hex:i -x Q:\\nodrive\\f.hex",
      C("Work"));
  unsetenv("RECORDER_EXIT");
  const std::string c = fs::canonical(C()).string(), d = fs::canonical(D()).string();
  EXPECT_EQ(run.output, "cwd=" + c + "\narg=-c\narg=stk500v2\narg=-p\narg=m2560\narg=-P" + Port.SlavePath() +
                            "\narg=-B\narg=115200\narg=-U\narg=flash:w:" + c +
                            "/Proj/Default/main.hex\narg=" + Port.SlavePath() + "\narg=-U\narg=flash:w:" + d +
                            "/Hex/a.hex:i\narg=-x\narg=Q:/nodrive/f.hex\n");
  EXPECT_EQ(run.exitCode, 7);
}

TEST_F(CmdRun, AQuotedFileNameCanNeverAddACommand) {
  ASSERT_EQ(access("/usr/bin/touch", X_OK), 0) << "the injected command must exist for this test to mean anything";
  // Unquoted, this name would split at each & and run "touch pwned" as a command of its own.
  const std::string name = "a & touch pwned & .hex";
  const Outcome run =
      RunCmd("C: & cd \\ & recorder -U " + QuoteCmdArgument("flash:w:..\\" + name) + " & cd", C("Work"));
  const std::string c = fs::canonical(C()).string();
  // The whole name arrives as one argument, and the cd after it still runs, so the quoting ends
  // where the name does.
  EXPECT_EQ(run.output, "cwd=" + c + "\narg=-U\narg=flash:w:" + c + "/" + name + "\nC:\\\n");
  // Looks both in the folder the line changes to and in the one cmd was started in.
  EXPECT_FALSE(fs::exists(C("pwned")));
  EXPECT_FALSE(fs::exists(C("Work/pwned")));
}

// A host name holding a backslash and a colon reaches cmd under its short
// name, which names exactly that file: never a path that climbs out or a drive.
TEST_F(CmdRun, AFileShownUnderItsShortNameIsTheFileTheProgramGets) {
  // On the host this is a single file name. Read as a Windows path it would lead to drive Z:.
  const std::string hostile = "x\\Z:\\tmp\\evil.hex";
  fs::create_directories(C("proj/default"));
  std::ofstream(C("proj/default/" + hostile)) << ":00000001FF\n";
  const std::string shown = win32paths::WindowsName(hostile);
  const Outcome run = RunCmd("C: & cd \\ & recorder -U flash:w:..\\proj\\default\\" + shown + ":i", C("Work"));
  const std::string c = fs::canonical(C()).string();
  // The program must receive the full host name again, not the short one typed in the line.
  EXPECT_EQ(run.output, "cwd=" + c + "\narg=-U\narg=flash:w:" + c + "/proj/default/" + hostile + ":i\n");
}

TEST_F(CmdRun, TitlesItsTerminalWithTheProgramItRuns) {
  const Outcome run = RunCmd("recorder -c stk500v2 -PCOM3", C(), "", CMD_EXE, true);
  // The title sequence must come before the program's first output. The tests that run through a
  // pipe compare the whole output and expect no such sequence.
  EXPECT_TRUE(run.output.starts_with("\033]0;recorder - COM3\007cwd=")) << run.output;
}

// Where a program word without a folder is found: the current folder first,
// then cmd's own folder (the installation's), then PATH.
struct SearchRow {
  const char* name;
  bool inCurrentFolder, inOwnFolder, onPath;
  const char* runs;
};
void PrintTo(const SearchRow& row, std::ostream* out) { *out << row.name; }

class CmdSearch : public CmdRun, public testing::WithParamInterface<SearchRow> {
 protected:
  // A program named prog that prints where it lies.
  void Program(const std::string& folder, const char* where) {
    fs::create_directories(folder);
    // The script prints only its place, so the output tells which copy ran.
    std::ofstream(folder + "/prog") << "#!/bin/sh\necho " << where << "\n";
    fs::permissions(folder + "/prog", fs::perms::owner_all);
  }
};

TEST_P(CmdSearch, FindsAProgramHereThenInItsOwnFolderThenOnPath) {
  const SearchRow& row = GetParam();
  fs::create_directories(Prefix.Dir() + "/install");
  // cmd is copied so that its own folder is one the test can fill, without touching the build's
  // folder.
  fs::copy_file(CMD_EXE, Prefix.Dir() + "/install/cmd");
  if (row.inCurrentFolder) Program(C(), "here");
  if (row.inOwnFolder) Program(Prefix.Dir() + "/install", "own");
  if (row.onPath) Program(Prefix.Dir() + "/bin", "path");
  // Copied into a string because the pointer from getenv may become invalid once setenv changes
  // the variable.
  const std::string oldPath = std::getenv("PATH");
  setenv("PATH", (Prefix.Dir() + "/bin:" + oldPath).c_str(), 1);
  const Outcome run = RunCmd("prog", C(), "", Prefix.Dir() + "/install/cmd");
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(run.output, std::string(row.runs) + "\n");
}

// Each row takes away the place that won in the row before, so the next one in order has to be
// found.
INSTANTIATE_TEST_SUITE_P(Table, CmdSearch,
                         testing::Values(SearchRow{"CurrentFolderFirst", true, true, true, "here"},
                                         SearchRow{"OwnFolderBeforePath", false, true, true, "own"},
                                         SearchRow{"PathLast", false, false, true, "path"}),
                         [](const testing::TestParamInfo<SearchRow>& info) { return std::string(info.param.name); });

}  // namespace
