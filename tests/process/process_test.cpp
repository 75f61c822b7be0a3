// The process library against real programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "env_var.h"
#include "process.h"
#include "test_pipe.h"
#include "wait_until.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A temporary folder for one test.
class TempFolder {
 public:
  // Made canonical because the tests compare it with what a child prints: pwd and the probe give
  // the path with links resolved. A constructor cannot use ASSERT, so a failure leaves FPath empty
  // and EXPECT reports it.
  TempFolder() {
    std::string name = (fs::temp_directory_path() / "quorvel-process.XXXXXX").string();
    FPath = mkdtemp(name.data()) ? fs::canonical(name).string() : "";
    EXPECT_FALSE(FPath.empty()) << "cannot make a temporary folder";
  }
  ~TempFolder() { fs::remove_all(FPath); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string operator/(const std::string& name) const { return FPath + "/" + name; }
  const std::string& Path() const { return FPath; }

  // The permissions are set last: a file with owner_read alone could no longer be opened for
  // writing its text.
  std::string Program(const std::string& name, fs::perms perms = fs::perms::owner_all) const {
    fs::create_directories(fs::path(*this / name).parent_path());
    std::ofstream(*this / name) << "#!/bin/sh\nexit 0\n";
    fs::permissions(*this / name, perms);
    return *this / name;
  }

 private:
  std::string FPath;
};

// Throws when the start fails, as ASSERT works only in functions returning void; GoogleTest
// reports the exception as a failure of the test. argv must not be empty.
process::Child Started(const std::vector<std::string>& argv, const process::Options& options = {}) {
  std::optional<process::Child> child = process::Start(argv, options);
  if (!child) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(errno));
  return std::move(*child);
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// waitpid gives 0 while a child runs and a pid for a zombie; only -1 with ECHILD means no child at
// all. It looks at every child of the test program, so another Child still running makes this
// false.
bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

// $$ is the shell's own pid, so kill ends the very program started. An ending has a code or a
// signal: exit 3 gives code 3 and signal 0, while SIGTERM (15) gives no code and the shell code
// 128 + 15 = 143.
TEST(ProcessStart, WaitGivesHowTheProgramEnded) {
  const struct {
    const char* script;
    std::optional<int> code;
    int signal;
    int shellCode;
  } cases[] = {{"exit 0", 0, 0, 0},
               {"exit 3", 3, 0, 3},
               {"kill -TERM $$", std::nullopt, SIGTERM, 128 + SIGTERM},
               {"kill -KILL $$", std::nullopt, SIGKILL, 128 + SIGKILL}};
  for (const auto& c : cases) {
    process::Child child = Started({"/bin/sh", "-c", c.script});
    const process::Ending ending = child.Wait();
    EXPECT_EQ(ending.code, c.code) << c.script;
    EXPECT_EQ(ending.signal, c.signal) << c.script;
    EXPECT_EQ(ending.ShellCode(), c.shellCode) << c.script;
    EXPECT_FALSE(child.Running()) << c.script;
  }
}

// The entries of environment are laid over the inherited variables: KEPT passes through, SET is
// replaced and NEW is added.
TEST(ProcessStart, GivesTheProgramItsFolderEnvironmentAndStandardFiles) {
  const TempFolder folder;
  const EnvVar kept("QUORVEL_TEST_KEPT", "kept");
  const EnvVar replaced("QUORVEL_TEST_SET", "old");
  Pipe input, output, errors;
  process::Child child = Started({"/bin/sh", "-c",
                                  "pwd; echo \"$QUORVEL_TEST_KEPT $QUORVEL_TEST_SET $QUORVEL_TEST_NEW\"; "
                                  "read line; echo \"read $line\"; echo oops >&2"},
                                 {.workingFolder = folder.Path(),
                                  .environment = {"QUORVEL_TEST_SET=new", "QUORVEL_TEST_NEW=added"},
                                  .input = input.read,
                                  .output = output.write,
                                  .errors = errors.write});
  ASSERT_EQ(write(input.write, "typed\n", 6), 6);
  input.CloseWrite();
  EXPECT_EQ(output.ReadAll(), folder.Path() + "\nkept new added\nread typed\n");
  EXPECT_EQ(errors.ReadAll(), "oops\n");
  EXPECT_EQ(child.Wait().code, 0);
  EXPECT_STREQ(std::getenv("QUORVEL_TEST_SET"), "old") << "the caller's environment stays as it was";
}

// The middle line comes from the error stream, so the order out, err, out shows that both streams
// feed one pipe and neither overtakes the other.
TEST(ProcessStart, OneDescriptorForOutputAndErrors) {
  Pipe output;
  process::Child child =
      Started({"/bin/sh", "-c", "echo out; echo err >&2; echo out"}, {.output = output.write, .errors = output.write});
  EXPECT_EQ(output.ReadAll(), "out\nerr\nout\n");
  EXPECT_EQ(child.Wait().code, 0);
}

// A caller that ignores Ctrl+C (cmd, the avrdude front) still lets the
// program end by it.
TEST(ProcessStart, TheProgramGetsEverySignalAtItsDefault) {
  struct sigaction ignore {
  }, old{};
  // An ignored signal stays ignored across exec. Unless Start sets it back to its default, the
  // shell survives its own kill -INT and goes on to exit 0, giving signal 0 in place of SIGINT.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old);
  process::Child child = Started({"/bin/sh", "-c", "kill -INT $$; exit 0"});
  const process::Ending ending = child.Wait();
  sigaction(SIGINT, &old, nullptr);
  EXPECT_EQ(ending.signal, SIGINT);
}

// The EACCES cases also show that an empty workingFolder asks for no change of folder, as chdir to
// an empty path would give ENOENT. The last two cases name a program that can run, so their error
// comes from the folder.
TEST(ProcessStart, FailureTellsWhyForAttachedAndDetachedStarts) {
  const TempFolder folder;
  const std::string program = folder.Program("program");
  const struct {
    const char* name;
    std::string path, workingFolder;
    int error;
  } cases[] = {{"missing program", folder / "missing", "", ENOENT},
               {"not executable", folder.Program("plain", fs::perms::owner_read | fs::perms::owner_write), "", EACCES},
               {"a folder", folder.Path(), "", EACCES},
               {"missing working folder", program, folder / "missing", ENOENT},
               {"working folder is a file", program, program, ENOTDIR}};
  for (const auto& c : cases) {
    errno = 0;
    EXPECT_FALSE(process::Start({c.path}, {.workingFolder = c.workingFolder})) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
    errno = 0;
    EXPECT_FALSE(process::StartDetached({c.path}, {.workingFolder = c.workingFolder})) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
  }
  EXPECT_TRUE(NoChildLeft()) << "a failed start leaves no zombie";
}

// child is still in scope at the last check, so it is WaitOrKill that reaps the killed program and
// not the destructor.
TEST(ProcessWait, TheDeadlineKillsAProgramStillRunning) {
  process::Child child = Started({"/bin/sleep", "600"});
  const process::Ending ending = child.WaitOrKill(Clock::now() + std::chrono::milliseconds(50));
  EXPECT_EQ(ending.code, std::nullopt);
  EXPECT_EQ(ending.signal, SIGKILL);
  EXPECT_TRUE(NoChildLeft());
}

TEST(ProcessWait, AProgramEndingBeforeTheDeadlineGivesItsCode) {
  process::Child child = Started({"/bin/sh", "-c", "exit 5"});
  EXPECT_EQ(child.WaitOrKill(Clock::now() + WaitDeadline).code, 5);
}

TEST(ProcessWait, TerminateAsksTheProgramToEnd) {
  process::Child child = Started({"/bin/sleep", "600"});
  EXPECT_TRUE(child.Running());
  child.Terminate();
  EXPECT_EQ(child.Wait().signal, SIGTERM);
  EXPECT_FALSE(child.Running());
  // A pid can be reaped only once, so a second waitpid would fail: this Wait has to answer from
  // the ending stored before.
  EXPECT_EQ(child.Wait().signal, SIGTERM) << "the ending is kept once reaped";
}

TEST(ProcessWait, AChildGoneOutOfScopeIsKilledAndReaped) {
  Pipe output;
  // The optional lets the test pick the moment of destruction. The shell prints its pid and then
  // becomes sleep by exec, which keeps the pid, so the number read is that of the program to be
  // killed.
  std::optional<process::Child> child =
      Started({"/bin/sh", "-c", "echo $$; exec /bin/sleep 600"}, {.output = output.write});
  // With our own write end closed, read returns 0 if the child ends without printing; otherwise
  // the loop below would wait forever.
  output.CloseWrite();
  std::string pid;
  char c;
  while (read(output.read, &c, 1) == 1 && c != '\n') pid += c;
  ASSERT_FALSE(pid.empty());
  child.reset();
  // Signal 0 delivers nothing and only asks whether the pid exists. A zombie still counts as
  // existing, so ESRCH shows that the destructor both killed and reaped.
  EXPECT_EQ(kill(std::stoi(pid), 0), -1) << "neither running nor a zombie";
  EXPECT_EQ(errno, ESRCH);
}

// The detached program writes its /proc stat line: "pid (comm) state ppid pgrp session ...".
TEST(ProcessDetached, RunsInItsFolderWithoutBecomingOurChild) {
  for (const bool ownSession : {false, true}) {
    const TempFolder folder;
    // The rename makes stat appear with its whole line in it, so the test cannot read half of it.
    // $$ is the shell's pid, not that of cat.
    ASSERT_TRUE(process::StartDetached({"/bin/sh", "-c", "cat /proc/$$/stat > stat.tmp && mv stat.tmp stat"},
                                       {.workingFolder = folder.Path(), .ownSession = ownSession}));
    EXPECT_TRUE(NoChildLeft());
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(folder / "stat"); })) << "the program never ran";
    std::istringstream stat(FileText(folder / "stat"));
    std::string pid, name, state, parent, group, session;
    stat >> pid >> name >> state >> parent >> group >> session;
    EXPECT_NE(std::stoi(parent), getpid());
    // The leader of a new session has its own pid as session id; without ownSession the program
    // stays in the session of the test.
    EXPECT_EQ(std::stoi(session), ownSession ? std::stoi(pid) : getsid(0)) << ownSession;
  }
}

// Folder a holds traps for the search: notexec lacks the execute bit and dir is a folder, while b
// has a runnable file of each name. The tests run inside here, whose hereonly would be found if an
// empty PATH entry meant the current folder.
class ProcessPath : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a/both", "b/both", "b/onlyb", "b/notexec", "b/dir", "here/hereonly"})
      Folder.Program(name);
    Folder.Program("a/notexec", fs::perms::owner_read);
    fs::create_directories(Folder / "a/dir");
    FOldFolder = fs::current_path();
    fs::current_path(Folder / "here");
  }
  // Runs before the members are destroyed, so the test program has left Folder by the time its
  // tree is removed.
  void TearDown() override { fs::current_path(FOldFolder); }

  // "A" and "B" in a PATH stand for the folders a and b.
  std::string Path(const std::string& path) const {
    std::string named;
    // Goes letter by letter: "A:B" becomes the full paths of a and b with the colon kept between
    // them. Other names in the cases must therefore do without a capital A or B.
    for (const char c : path) named += c == 'A' ? Folder / "a" : c == 'B' ? Folder / "b" : std::string(1, c);
    return named;
  }

  TempFolder Folder;
  fs::path FOldFolder;
};

TEST_F(ProcessPath, FindsTheFirstProgramFileInTheFoldersOfPath) {
  const struct {
    const char* path;  // nullptr: unset
    const char* name;
    std::optional<std::string> found;  // "A/..." and "B/..." stand for the folders
  } cases[] = {{"A:B", "both", "A/both"},       {"B:A", "both", "B/both"},         {"A:B", "onlyb", "B/onlyb"},
               {"A:B", "notexec", "B/notexec"}, {"A:B", "dir", "B/dir"},           {"A:B", "missing", std::nullopt},
               {"::A::", "both", "A/both"},     {":B:", "hereonly", std::nullopt},  // an empty entry names no folder
               {"", "hereonly", std::nullopt},  {nullptr, "sh", "/bin/sh"},         // unset: /bin:/usr/bin
               {nullptr, "both", std::nullopt}};
  for (const auto& c : cases) {
    const EnvVar path("PATH", c.path ? Path(c.path).c_str() : nullptr);
    EXPECT_EQ(process::FindOnPath(c.name), c.found ? std::optional(Path(*c.found)) : std::nullopt)
        << (c.path ? c.path : "(unset)") << " " << c.name;
  }
}

TEST_F(ProcessPath, SearchesEachFolderOfPathInOrder) {
  const struct {
    const char* path;
    std::vector<std::string> folders;
  } cases[] = {{"A::B:", {"A", "B"}}, {"B:A", {"B", "A"}}, {"", {}}, {nullptr, {"/bin", "/usr/bin"}}};
  for (const auto& c : cases) {
    const EnvVar path("PATH", c.path ? Path(c.path).c_str() : nullptr);
    std::vector<std::string> visited, expected;
    for (const std::string& folder : c.folders) expected.push_back(Path(folder));
    // Returning nullopt tells the search to go on, so the callback sees every folder: "A::B:"
    // gives a and b, its two empty entries left out.
    EXPECT_EQ(process::FindOnPath([&](const std::string& folder) {
                visited.push_back(folder);
                return std::optional<std::string>();
              }),
              std::nullopt);
    EXPECT_EQ(visited, expected) << (c.path ? c.path : "(unset)");
  }
}

TEST(ProcessOwnFile, IsTheProgramFileWithLinksResolved) {
  const TempFolder folder;
  fs::create_directories(folder / "install");
  fs::copy_file(PROCESS_PROBE, folder / "install/probe");
  fs::create_symlink("install/probe", folder / "link");
  for (const std::string& started : {folder / "install/probe", folder / "link"}) {
    Pipe output;
    process::Child child = Started({started}, {.output = output.write});
    EXPECT_EQ(output.ReadAll(), folder / "install/probe\n" + folder / "install\n") << started;
    EXPECT_EQ(child.Wait().code, 0);
  }
}

// What counts is the file, not its contents: copy has the same text as program but is another
// file. The path through b/.. resolves only because b exists.
TEST(ProcessOwnFile, SameFileSeesThroughOtherNamesOfIt) {
  const TempFolder folder;
  const std::string program = folder.Program("a/program");
  const std::string copy = folder.Program("b/program");
  fs::create_symlink("a/program", folder / "link");
  const struct {
    std::string other;
    bool same;
  } cases[] = {{program, true},
               {folder / "link", true},
               {folder / "b/../a/program", true},
               {copy, false},
               {folder / "a/missing", false}};
  for (const auto& c : cases) EXPECT_EQ(process::IsSameFile(program, c.other), c.same) << c.other;
}

}  // namespace
