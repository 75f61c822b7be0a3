// Drives and Windows paths: resolution both ways, the process's paths in
// Windows form, and the environment.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "paths.h"
#include "prefix_fixture.h"
#include "win32.h"

namespace {

using win32paths::FullPath;
using win32paths::HostPathOf;
using win32paths::WindowsPathOf;

// FullPath is checked as pure text work: the current folder and the folders of the other drives
// are passed in, so no prefix is needed.
TEST(FullPath, MakesPathsFullAsWindowsDoes) {
  // Names a current folder for any drive asked about, here D:\w, which is how "D:y" becomes
  // D:\w\y. "C:y" uses the current folder C:\x instead.
  const auto driveFolders = [](char drive) { return std::string{drive, ':', '\\', 'w'}; };
  // Surplus ".." parts stop at the drive root, forward and doubled slashes become single
  // backslashes, a drive letter is raised to a capital, and a server path passes through
  // unchanged.
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"a\\..\\b", "C:\\x\\b"},
      {"\\", "C:\\"},
      {"\\foo", "C:\\foo"},
      {"..\\..\\..", "C:\\"},
      {"..\\..\\p\\.\\m.hex", "C:\\p\\m.hex"},
      {"c:/a//b/./", "C:\\a\\b"},
      {"D:y", "D:\\w\\y"},
      {"C:y", "C:\\x\\y"},
      {"d:\\", "D:\\"},
      {"\\\\server\\share", "\\\\server\\share"},
  };
  for (const auto& c : cases) EXPECT_EQ(FullPath(c.path, "C:\\x", driveFolders), c.expected) << c.path;
  EXPECT_EQ(FullPath("D:y", "C:\\x"), "D:\\y");  // no drive folders known: that drive's root
}

class DrivePaths : public PrefixTest {};

TEST_F(DrivePaths, ResolvesWindowsPathsCaseInsensitivelyOnTheirDrives) {
  MakeFile("drive_c/Projekte/Blink/default/main.hex");
  MakeFolder("drive_c/Work/Sub");
  MakeFolder("drive_d/hex");
  // The base for the rows without a full path: "sub" becomes drive_c/Work/Sub and "C:" alone
  // becomes drive_c/Work.
  EnterFolder("drive_c/Work");
  const std::string c = Host("drive_c"), d = Host("drive_d");
  // Parts that exist take the host's spelling, while missing ones stay as typed, so a path for a
  // new file can be resolved too. A nullopt row means that no host path exists for it: Q: has no
  // link, and a server share is on no drive.
  const struct {
    const char* path;
    std::optional<std::string> expected;
  } cases[] = {
      {"C:\\Projekte\\blink\\DEFAULT\\main.HEX", c + "/Projekte/Blink/default/main.hex"},
      {"c:/projekte/blink", c + "/Projekte/Blink"},
      {"\\PROJEKTE", c + "/Projekte"},  // rooted: on the current drive
      {"sub", c + "/Work/Sub"},         // relative: against the current folder
      {"C:", c + "/Work"},
      {"..\\..\\..\\Projekte", c + "/Projekte"},  // ".." stays at the root
      {"C:\\Missing\\new.hex", c + "/Missing/new.hex"},
      {"D:\\HEX", d + "/hex"},
      {"D:hex", d + "/hex"},
      {"Z:\\tmp", "/tmp"},
      {"Q:\\x", std::nullopt},
      {"\\\\server\\share\\x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(HostPathOf(c.path), c.expected) << c.path;
}

// Needs a host file system that tells case apart, as the two folders would otherwise be one.
TEST_F(DrivePaths, PrefersTheExactNameOverOneThatDiffersInCase) {
  MakeFolder("drive_c/CaseDir");
  MakeFolder("drive_c/casedir");
  EXPECT_EQ(HostPathOf("C:\\casedir"), Host("drive_c/casedir"));
  EXPECT_EQ(HostPathOf("C:\\CaseDir"), Host("drive_c/CaseDir"));
}

TEST_F(DrivePaths, ExpressesHostPathsThroughTheDeepestDriveRoot) {
  MakeFolder("drive_c/Work/Sub");
  Prefix.Link("e:", "../drive_c");       // same root as C:, later letter
  Prefix.Link("b:", "../drive_c/Work");  // deeper root
  // Work lies under both C: and B:, and B: wins as the deeper root. The path need not exist
  // (Sub/not/there), ".." is resolved first, and what lies outside the other drives falls to Z:.
  const struct {
    std::string host;
    std::string expected;
  } cases[] = {
      {Host("drive_c/Work/Sub"), "B:\\Sub"},
      {Host("drive_c/Work"), "B:\\"},
      {Host("drive_c/Work/Sub/not/there"), "B:\\Sub\\not\\there"},
      {Host("drive_c"), "C:\\"},
      {Host("drive_d/../drive_c/x"), "C:\\x"},
      {"/etc", "Z:\\etc"},
      {"/", "Z:\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowsPathOf(c.host), c.expected) << c.host;
}

TEST_F(DrivePaths, ZIsTheRootUnlessALinkSaysOtherwise) {
  EXPECT_EQ(win32paths::DriveRoot('z'), "/");
  Prefix.Link("z:", "../drive_d");
  EXPECT_EQ(win32paths::DriveRoot('Z'), Host("drive_d"));
  EXPECT_EQ(WindowsPathOf("/etc/hosts"), "\\\\?\\unix\\etc\\hosts");
  EXPECT_EQ(HostPathOf("\\\\?\\unix\\etc\\hosts"), "/etc/hosts");
}

TEST_F(DrivePaths, CurrentDirectoryIsTheWorkingFolderInWindowsForm) {
  EnterFolder("drive_c/Work");
  char buffer[MAX_PATH];
  EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), 8u);  // "C:\Work" and its NUL
  // One byte short: the result is the size needed with the NUL, 8, while a buffer that fits gives
  // the length without it, 7. A caller tells the two apart by comparing the result with its buffer
  // size.
  EXPECT_EQ(GetCurrentDirectoryA(7, buffer), 8u);
  EXPECT_EQ(GetCurrentDirectoryA(8, buffer), 7u);
  EXPECT_STREQ(buffer, "C:\\Work");
  // A drive root keeps its backslash, so the length is 3 and not 2.
  EnterFolder("drive_c");
  EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 3u);
  EXPECT_STREQ(buffer, "C:\\");
}

TEST_F(DrivePaths, ModuleFileNameIsTheProgramFileInWindowsForm) {
  char exe[PATH_MAX];
  // readlink writes no NUL, hence the string built from the returned length below.
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(length, 0);
  const std::filesystem::path program(std::string(exe, length));
  std::string onZ = "Z:" + program.string();
  std::replace(onZ.begin(), onZ.end(), '/', '\\');

  char buffer[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), onZ.size());
  EXPECT_EQ(std::string(buffer), onZ);

  // X: now points at the program's own folder, a deeper root than Z:, so the same call must give a
  // new answer. A name remembered from the first call would fail here.
  Prefix.Link("x:", program.parent_path().string());
  const std::string onX = "X:\\" + program.filename().string();
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), onX.size());
  EXPECT_EQ(std::string(buffer), onX);

  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 4), 4u);  // cut and terminated
  EXPECT_STREQ(buffer, "X:\\");
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(Environment, GetEnvironmentVariableKeepsTheWin32Contract) {
  setenv("QUORVEL_TEST_VAR", "C:\\M\xc3\xbcll", 1);  // UTF-8 on the host
  char buffer[32];
  // Sizes count code-page bytes: C:\Müll is 7 characters and a NUL, so 8, although its UTF-8 form
  // alone takes 8 bytes without the NUL.
  EXPECT_EQ(GetEnvironmentVariableA("QUORVEL_TEST_VAR", nullptr, 0), 8u);
  EXPECT_EQ(GetEnvironmentVariableA("QUORVEL_TEST_VAR", buffer, 7), 8u);
  EXPECT_EQ(GetEnvironmentVariableA("QUORVEL_TEST_VAR", buffer, 8), 7u);
  EXPECT_STREQ(buffer, "C:\\M\xfcll");  // the code page's ü
  // Windows ignores case in variable names while the host's getenv does not, so the lookup has to
  // bridge that.
  EXPECT_EQ(GetEnvironmentVariableA("quorvel_test_var", buffer, sizeof buffer), 7u);
  unsetenv("QUORVEL_TEST_VAR");
  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableA("QUORVEL_TEST_VAR", buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

}  // namespace
