// The process library on Windows against real programs: the probe, started
// through CreateProcessA, and the folders of PATH. (process_test.cpp holds
// the POSIX half's tests: they script /bin/sh and look at signals and /proc.)
#include <windows.h>
// After <windows.h>:
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "build_path.h"
#include "env_var.h"
#include "process.h"
#include "test_pipe.h"
#include "wait_until.h"
#include "windows/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The tests below start this probe through the process library. Its first argument picks what it
// does, and its exit code, output or files show what the library handed over. No shell takes part,
// so quoting and environment are the library's own work.
const std::string ProbeFile = BuildPath(PROCESS_PROBE);

// A temporary folder for one test, by its Windows path.
class TempFolder {
 public:
  TempFolder() : FPath(NewTempFolder("quorvel-process")) {}
  // The error_code overload keeps a failed removal from throwing out of a destructor. It can fail:
  // a detached program may still be running in this folder when its test ends.
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
  }
  // A copy would remove the same folder a second time, under an object still using it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Plain text joining: name may hold further backslashes, or even a line end, as one expected
  // output below does.
  std::string operator/(const std::string& name) const { return FPath + "\\" + name; }
  const std::string& Path() const { return FPath; }

  // A copy of the probe under name, its folders made.
  std::string CopyOfProbe(const std::string& name) const {
    fs::create_directories(fs::path(*this / name).parent_path());
    // FALSE overwrites an existing file. The check is EXPECT, not ASSERT, since a fatal assertion
    // needs a function returning void.
    EXPECT_TRUE(CopyFileA(ProbeFile.c_str(), (*this / name).c_str(), FALSE)) << name;
    return *this / name;
  }
  std::string Write(const std::string& name, const std::string& text = "") const {
    fs::create_directories(fs::path(*this / name).parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(*this / name) << text;
    return *this / name;
  }

 private:
  std::string FPath;
};

// Starts a program or throws with the errno text, which gtest reports as the test's failure. The
// argv needs at least the program's name, as the message reads argv[0].
process::Child Started(const std::vector<std::string>& argv, const process::Options& options = {}) {
  std::optional<process::Child> child = process::Start(argv, options);
  if (!child) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(errno));
  // Moved out, as the optional dies here. Destroying a Child ends its program, so the moved-from
  // one must leave it running.
  return std::move(*child);
}

// Reads in text mode, which turns the CR LF that the probe's "mark" file gets on Windows back into
// "\n". A file that cannot be opened gives "".
std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ProcessStart, WaitGivesTheExitCode) {
  // 70000 needs more than 16 bits: cut to one byte, as a POSIX exit status is, it would come back
  // as 112.
  for (const int code : {0, 3, 255, 70000}) {
    process::Child child = Started({ProbeFile, "exit", std::to_string(code)});
    const process::Ending ending = child.Wait();
    EXPECT_EQ(ending.code, code);
    EXPECT_EQ(ending.ShellCode(), code);
    EXPECT_FALSE(child.Running()) << code;
  }
}

// The Microsoft C runtime splits the command line back into the same argv.
TEST(ProcessStart, ArgumentsArriveAsGiven) {
  const TempFolder folder;
  // Windows passes one command line, so these cover its quoting rules: an empty argument needs
  // quotes, and backslashes count as escapes only before a quote. The value a\\"b must travel with
  // five backslashes, four for its two and one for the quote.
  const std::vector<std::string> args = {"",
                                         "plain",
                                         "two words",
                                         "tab\there",
                                         "line\nbreak",
                                         "say \"hi\"",
                                         "\"",
                                         "ends in \\",
                                         "C:\\folder\\",
                                         "\\\\server\\share",
                                         "a\\\\\"b",
                                         "\\\"",
                                         "%PATH% & | < > ^ ( ) ;,= !x!",
                                         "-U",
                                         "flash:w:..\\My Projects\\default\\main.hex"};
  // The second program lies in a folder with a blank in its name, so the program's own path needs
  // quoting as well.
  for (const std::string& program : {ProbeFile, folder.CopyOfProbe("with blank\\probe.exe")}) {
    std::vector<std::string> argv = {program, "argv"};
    argv.insert(argv.end(), args.begin(), args.end());
    Pipe output;
    process::Child child = Started(argv, {.output = output.write});
    std::string expected;
    // The probe ends each argument with a NUL, so the empty one still shows, as a lone NUL, and a
    // line break inside an argument splits nothing.
    for (const std::string& arg : args) expected += arg + '\0';
    // Read before Wait: a child blocked on a full pipe would not end.
    EXPECT_EQ(output.ReadAll(), expected) << program;
    EXPECT_EQ(child.Wait().code, 0);
  }
}

TEST(ProcessStart, GivesTheProgramItsFolderEnvironmentAndStandardFiles) {
  const TempFolder folder;
  const EnvVar kept("QUORVEL_TEST_KEPT", "kept");
  const EnvVar replaced("QUORVEL_TEST_SET", "old");
  Pipe input, output, errors;
  // Windows' names ignore case: the entry set replaces the one inherited.
  process::Child child =
      Started({ProbeFile, "report"}, {.workingFolder = folder.Path(),
                                      .environment = {"quorvel_test_set=new", "QUORVEL_TEST_NEW=added"},
                                      .input = input.read,
                                      .output = output.write,
                                      .errors = errors.write});
  // Six bytes, the line end included. The pipe holds them until the probe reads, which it does
  // after printing its folder and variables.
  ASSERT_EQ(_write(input.write, "typed\n", 6), 6);
  input.CloseWrite();
  const std::string text = output.ReadAll();
  const std::size_t lineEnd = text.find('\n');
  // Compared as folders, not as text, since one folder can be spelt in several ways.
  EXPECT_TRUE(fs::equivalent(text.substr(0, lineEnd), folder.Path())) << text;
  // In order: inherited, replaced although the entry's name is in lower case, and added.
  EXPECT_EQ(text.substr(lineEnd + 1), "kept new added\nread typed\n");
  EXPECT_EQ(errors.ReadAll(), "oops\n");
  EXPECT_EQ(child.Wait().code, 0);
  EXPECT_STREQ(std::getenv("QUORVEL_TEST_SET"), "old") << "the caller's environment stays as it was";
}

TEST(ProcessStart, OneDescriptorForOutputAndErrors) {
  Pipe output, input;
  // With no writer left the probe's getline meets the end of input and yields an empty line, hence
  // "read " with nothing after it below.
  input.CloseWrite();
  process::Child child =
      Started({ProbeFile, "report"}, {.input = input.read, .output = output.write, .errors = output.write});
  // The probe flushes its output before it writes "oops", so the order within the shared pipe is
  // fixed. The search skips the folder and variables printed first.
  EXPECT_NE(output.ReadAll().find("read \noops\n"), std::string::npos);
  EXPECT_EQ(child.Wait().code, 0);
}

TEST(ProcessStart, FailureTellsWhyForAttachedAndDetachedStarts) {
  const TempFolder folder;
  // A program that can run, so that in the two working-folder cases nothing but the folder can be
  // at fault.
  const std::string program = folder.CopyOfProbe("program.exe");
  const struct {
    const char* name;
    std::string path, workingFolder;
    int error;
  } cases[] = {{"missing program", folder / "missing.exe", "", ENOENT},
               {"missing folder", folder / "missing\\program.exe", "", ENOENT},
               {"not a program", folder.Write("plain.exe", "text"), "", ENOEXEC},
               {"missing working folder", program, folder / "missing", ENOENT},
               {"working folder is a file", program, program, ENOTDIR},
               {"no program at all", "", "", EINVAL}};
  for (const auto& c : cases) {
    // Cleared before each call, so that an errno left by the previous one cannot pass for this
    // one's.
    errno = 0;
    EXPECT_FALSE(process::Start({c.path}, {.workingFolder = c.workingFolder})) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
    errno = 0;
    EXPECT_FALSE(process::StartDetached({c.path}, {.workingFolder = c.workingFolder})) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
  }
}

// The probe's "sleep" would return 0 by itself, so 1 there tells that the library ended it.
constexpr int TerminatedCode = 1;  // the exit code of a program we ended

TEST(ProcessWait, TheDeadlineEndsAProgramStillRunning) {
  process::Child child = Started({ProbeFile, "sleep"});
  EXPECT_EQ(child.WaitOrKill(Clock::now() + std::chrono::milliseconds(50)).code, TerminatedCode);
  EXPECT_FALSE(child.Running());
}

TEST(ProcessWait, AProgramEndingBeforeTheDeadlineGivesItsCode) {
  process::Child child = Started({ProbeFile, "exit", "5"});
  // The code 5 differs from TerminatedCode, so a program killed by mistake would show.
  EXPECT_EQ(child.WaitOrKill(Clock::now() + WaitDeadline).code, 5);
}

TEST(ProcessWait, TerminateEndsTheProgram) {
  process::Child child = Started({ProbeFile, "sleep"});
  EXPECT_TRUE(child.Running());
  child.Terminate();
  EXPECT_EQ(child.Wait().code, TerminatedCode);
  EXPECT_FALSE(child.Running());
  EXPECT_EQ(child.Wait().code, TerminatedCode) << "the ending is kept";
}

TEST(ProcessWait, AChildGoneOutOfScopeIsEnded) {
  // Held in an optional so that the test picks the moment of destruction.
  std::optional<process::Child> child = Started({ProbeFile, "sleep"});
  // A handle of the test's own, opened while the child lives: it can still be waited on once the
  // Child and its handles are gone.
  const HANDLE watched = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(child->Id()));
  ASSERT_NE(watched, nullptr);
  child.reset();
  // A timeout of 0 asks for the state at this instant. A destructor that requested the end without
  // waiting for it could fail here.
  EXPECT_EQ(WaitForSingleObject(watched, 0), WAIT_OBJECT_0) << "it has ended by the time the object is gone";
  CloseHandle(watched);
}

TEST(ProcessDetached, RunsInItsFolderWithItsEnvironment) {
  for (const bool ownSession : {false, true}) {
    const TempFolder folder;
    // The relative name "mark" puts the file in the working folder, so its mere appearance there
    // already shows that the folder was applied.
    ASSERT_TRUE(process::StartDetached(
        {ProbeFile, "mark", "mark"},
        {.workingFolder = folder.Path(), .environment = {"QUORVEL_TEST_SET=detached"}, .ownSession = ownSession}));
    // A detached start gives no child to wait for. The probe writes mark.tmp and renames it, so
    // once "mark" exists its text is complete.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(folder / "mark"); })) << "the program never ran";
    const std::string text = FileText(folder / "mark");
    EXPECT_TRUE(fs::equivalent(text.substr(0, text.find('\n')), folder.Path())) << text;
    EXPECT_EQ(text.substr(text.find('\n') + 1), "detached") << ownSession;
  }
}

// Two folders to search: "both" is in each, to show the order, while the other programs are in b
// alone. Folder a, first in most cases, also holds things that must be passed over.
class ProcessPath : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a\\both.exe", "b\\both.exe", "b\\onlyb.exe", "b\\tool.com", "b\\Mixed.EXE"})
      Folder.CopyOfProbe(name);
    // These two and the folder dir.exe do exist, so a search that finds nothing has rejected their
    // kind rather than missed them.
    Folder.Write("a\\script.bat", "@exit 0\r\n");
    Folder.Write("a\\noext", "");
    fs::create_directories(Folder / "a\\dir.exe");
  }

  // "A" and "B" in a PATH stand for the folders a and b.
  std::string Path(const std::string& path) const {
    std::string named;
    // Replaces each capital A or B wherever it stands, so the rest of a case's text must not
    // contain one: "A;B" becomes "<folder>\a;<folder>\b".
    for (const char c : path) named += c == 'A' ? Folder / "a" : c == 'B' ? Folder / "b" : std::string(1, c);
    return named;
  }

  TempFolder Folder;
};

std::string SystemFolder() {
  char folder[MAX_PATH];
  // The call returns the length without the closing NUL and has filled the buffer by the time the
  // string is built from it. On failure it returns 0, which gives "".
  return std::string(folder, GetSystemDirectoryA(folder, MAX_PATH));
}

std::string WindowsFolder() {
  char folder[MAX_PATH];
  return std::string(folder, GetWindowsDirectoryA(folder, MAX_PATH));
}

TEST_F(ProcessPath, FindsTheFirstProgramFileInTheFoldersOfPath) {
  const struct {
    const char* path;  // nullptr: unset
    const char* pathext;
    const char* name;
    std::optional<std::string> found;  // "A\..." and "B\..." stand for the folders
  } cases[] = {{"A;B", nullptr, "both", "A\\both.exe"},
               {"B;A", nullptr, "both", "B\\both.exe"},
               {"A;B", nullptr, "onlyb", "B\\onlyb.exe"},
               {"A;B", nullptr, "both.exe", "A\\both.exe"},
               {"A;B", nullptr, "tool", "B\\tool.com"},  // PATHEXT unset: .COM;.EXE;.BAT;.CMD
               {"A;B", ".EXE", "tool", std::nullopt},
               {"A;B", ".EXE;.COM", "mixed", "B\\mixed.EXE"},
               {"A;B", nullptr, "script", std::nullopt},  // a batch file is no program file
               {"A;B", nullptr, "noext", std::nullopt},
               {"A;B", nullptr, "dir", std::nullopt},
               {"A;B", nullptr, "missing", std::nullopt},
               {";;\"B\";;", nullptr, "onlyb", "B\\onlyb.exe"},  // quotes dropped, empty entries no folder
               {"A\\;B\\", nullptr, "onlyb", "B\\onlyb.exe"},
               {nullptr, nullptr, "both", std::nullopt}};
  for (const auto& c : cases) {
    const EnvVar path("PATH", c.path ? Path(c.path).c_str() : nullptr);
    const EnvVar pathext("PATHEXT", c.pathext);
    // An extension from PATHEXT is added to a bare name: "tool" is found as tool.com by default,
    // but not when PATHEXT is ".EXE" alone.
    const std::optional<std::string> found = process::FindOnPath(c.name);
    EXPECT_EQ(found.has_value(), c.found.has_value()) << (c.path ? c.path : "(unset)") << " " << c.name;
    // The EXPECT above does not stop the test, so a mismatch must not reach the dereferences.
    if (found && c.found) {
      EXPECT_TRUE(fs::equivalent(*found, Path(*c.found))) << *found;
    }
  }
}

TEST_F(ProcessPath, UnsetMeansTheSystemAndWindowsFolders) {
  const EnvVar path("PATH", nullptr);
  std::vector<std::string> visited;
  // This form hands each folder to the callback. An empty answer moves the search on, so the list
  // ends up holding the whole fallback path in its order.
  EXPECT_EQ(process::FindOnPath([&](const std::string& folder) {
              visited.push_back(folder);
              return std::optional<std::string>();
            }),
            std::nullopt);
  EXPECT_EQ(visited, (std::vector<std::string>{SystemFolder(), WindowsFolder()}));
  const std::optional<std::string> cmd = process::FindOnPath("cmd");
  ASSERT_TRUE(cmd);
  EXPECT_TRUE(fs::equivalent(*cmd, SystemFolder() + "\\cmd.exe")) << *cmd;
}

TEST(ProcessOwnFile, IsTheProgramFileAndItsFolder) {
  const TempFolder folder;
  // A copy in a folder of its own, so that the answer cannot be a path fixed at build time.
  const std::string probe = folder.CopyOfProbe("install\\probe.exe");
  Pipe output;
  process::Child child = Started({probe}, {.output = output.write});
  const std::string text = output.ReadAll();
  const std::size_t lineEnd = text.find('\n');
  // Compared as text here: the path must come back spelt as the program was started.
  EXPECT_EQ(text.substr(0, lineEnd), probe);
  EXPECT_EQ(text.substr(lineEnd + 1), folder / "install\n");
  EXPECT_EQ(child.Wait().code, 0);
}

TEST(ProcessOwnFile, SameFileSeesThroughOtherNamesOfIt) {
  const TempFolder folder;
  const std::string probe = folder.CopyOfProbe("a\\probe.exe");
  // Same bytes, different file: identity counts, not content. A missing file gives false rather
  // than an error.
  const std::string copy = folder.CopyOfProbe("b\\probe.exe");
  const struct {
    std::string other;
    bool same;
  } cases[] = {{probe, true},
               {folder / "A\\PROBE.EXE", true},
               {folder / "b\\..\\a\\probe.exe", true},
               {copy, false},
               {folder / "a\\missing.exe", false}};
  for (const auto& c : cases) EXPECT_EQ(process::IsSameFile(probe, c.other), c.same) << c.other;
}

}  // namespace
