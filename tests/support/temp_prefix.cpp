/*
 * Makes a folder with a unique name and points WINEPREFIX at it until destruction, when the
 * earlier value returns. The variable belongs to the whole process, so nested objects must go in
 * reverse order.
 */
#include "temp_prefix.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempPrefix::TempPrefix() {
  std::string templ = (fs::temp_directory_path() / "quorvel-prefix-XXXXXX").string();
  // mkdtemp replaces the X's in place, so templ holds the real name afterwards.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  FDir = templ;
  fs::create_directories(FDir + "/dosdevices");
  if (const char* old = std::getenv("WINEPREFIX")) {
    FHadOldPrefix = true;
    FOldPrefix = old;
  }
  setenv("WINEPREFIX", FDir.c_str(), 1);
}

TempPrefix::~TempPrefix() {
  if (FHadOldPrefix)
    setenv("WINEPREFIX", FOldPrefix.c_str(), 1);
  else
    unsetenv("WINEPREFIX");
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(FDir, ec);
}

void TempPrefix::Link(const std::string& name, const std::string& target) const {
  const fs::path link = fs::path(FDir) / "dosdevices" / name;
  std::error_code ec;
  // create_symlink fails on an existing name, so the old link goes first.
  fs::remove(link, ec);
  fs::create_symlink(target, link);
}

std::string TempPrefix::WriteFile(const std::string& relPath, const std::string& content) const {
  const fs::path path = fs::path(FDir) / relPath;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return path.string();
}
