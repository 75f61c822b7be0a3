// A temporary prefix with drive folders, the working folder inside drive C:.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "temp_prefix.h"

// Gives each test its own prefix with drives C: and D: and restores the process's working folder
// afterwards, with helpers that take paths relative to the prefix.
class PrefixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    FOldCwd = cwd;
    Prefix.Link("c:", "../drive_c");
    Prefix.Link("d:", Prefix.Dir() + "/drive_d");
    MakeFolder("drive_c/Work");
    MakeFolder("drive_d");
  }
  // Runs before Prefix is destroyed, so the process has left the temporary folder by then.
  void TearDown() override { ASSERT_EQ(chdir(FOldCwd.c_str()), 0); }

  std::string Host(const std::string& rel) const { return Prefix.Dir() + "/" + rel; }
  void MakeFolder(const std::string& rel) const { std::filesystem::create_directories(Host(rel)); }
  std::string MakeFile(const std::string& rel, mode_t mode = 0644, const std::string& content = "x") const {
    const std::string path = Prefix.WriteFile(rel, content);
    // Set explicitly, because the umask can strip bits from a mode given at creation.
    chmod(path.c_str(), mode);
    return path;
  }
  void EnterFolder(const std::string& rel) const { ASSERT_EQ(chdir(Host(rel).c_str()), 0); }

  TempPrefix Prefix;

 private:
  std::string FOldCwd;
};
