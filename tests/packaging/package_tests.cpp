// The Debian package that `cpack -G DEB` makes of this build: what it asks apt
// to install with it, and what it puts on the desktop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "emulator_process.h"

namespace fs = std::filesystem;

namespace {

// The package of this build, made in a folder of the test's own.
class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/quorvel-package.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    FFolder = folder;
    const ProgramResult made =
        RunProgram({CPACK, "-G", "DEB", "--config", BUILD_DIR "/CPackConfig.cmake", "-B", FFolder.string()}, 600s);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    for (const fs::directory_entry& entry : fs::directory_iterator(FFolder))
      if (entry.path().extension() == ".deb") FDeb = entry.path().string();
    ASSERT_FALSE(FDeb.empty()) << made.output;
  }
  void TearDown() override {
    if (!FFolder.empty()) fs::remove_all(FFolder);
  }

  std::string Field(const std::string& name) const {
    return RunProgram({"/usr/bin/dpkg-deb", "--field", FDeb, name}).output;
  }
  // The package's file, unpacked into the test's folder; empty when it is not there.
  std::string Contents(const std::string& path) const {
    const fs::path root = FFolder / "root";
    if (!fs::exists(root) && RunProgram({"/usr/bin/dpkg-deb", "--extract", FDeb, root.string()}).exitCode != 0)
      return "";
    std::ifstream file(root / path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  fs::path FFolder;
  std::string FDeb;
};

// Each program that Quorvel starts or loads at run time, as an alternative of
// the package's dependencies.
TEST_F(Package, DependsOnWhatTheProgramStarts) {
  const std::string depends = Field("Depends");
  for (const char* needed : {"avrdude", "xdg-utils", "xterm | x-terminal-emulator", "qt6-qpa-plugins", "qt6-wayland",
                             "qt6-translations-l10n", "fonts-liberation2", "fonts-dejavu-core"})
    EXPECT_NE((", " + depends).find(std::string(", ") + needed), std::string::npos) << needed << " in " << depends;
}

TEST_F(Package, PutsTheProgramWithItsIconInTheDesktopMenu) {
  const std::string entry = Contents("usr/share/applications/quorvel.desktop");
  EXPECT_THAT(entry, ::testing::HasSubstr("\nExec=quorvel\n"));
  EXPECT_THAT(entry, ::testing::HasSubstr("\nIcon=quorvel\n"));
  EXPECT_THAT(Contents("usr/share/icons/hicolor/scalable/apps/quorvel.svg"), ::testing::HasSubstr("<svg"));
  EXPECT_THAT(Contents("usr/share/icons/hicolor/64x64/apps/quorvel.png"), ::testing::StartsWith("\x89PNG"));
}

// Debian's copyright file, in the machine-readable format: its header, and
// one paragraph for all files with the holder and a licence field.
TEST_F(Package, SaysWhoHoldsTheCopyright) {
  const std::string copyright = Contents("usr/share/doc/quorvel/copyright");
  EXPECT_THAT(copyright,
              ::testing::StartsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
                                    "Upstream-Name: Quorvel\n"));
  EXPECT_THAT(copyright, ::testing::HasSubstr("\n\nFiles: *\nCopyright: The Quorvel developers\nLicense: "));
}

}  // namespace
