// A temporary Windows prefix for one test: $WINEPREFIX points at it while the
// object lives; ports and drives are mapped by dosdevices links.
#pragma once

#include <string>

class TempPrefix {
 public:
  TempPrefix();
  ~TempPrefix();
  TempPrefix(const TempPrefix&) = delete;
  TempPrefix& operator=(const TempPrefix&) = delete;

  const std::string& Dir() const { return FDir; }
  // dosdevices/<name> -> target (name as Wine writes it: "com2", "c:").
  void Link(const std::string& name, const std::string& target) const;
  // Writes a file below the prefix (parents created); returns its host path.
  std::string WriteFile(const std::string& relPath, const std::string& content) const;

 private:
  std::string FDir;
  std::string FOldPrefix;
  bool FHadOldPrefix = false;
};
