// The board emulator (boardemu) serving a COM port link of a prefix while the
// object lives. Needs BOARDEMU, the path of the tool.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "emulator_process.h"

class BoardEmulator : public EmulatorProcess {
 public:
  // link: the dosdevices entry to create, e.g. <prefix>/dosdevices/com3.
  explicit BoardEmulator(std::string link, std::vector<std::string> options = {})
      : EmulatorProcess(BOARDEMU, WithLink(link, std::move(options))), FLink(std::move(link)) {}

  // The emulator makes its link before it starts serving.
  bool Linked() const { return std::filesystem::is_symlink(FLink); }

 private:
  static std::vector<std::string> WithLink(const std::string& link, std::vector<std::string> options) {
    options.insert(options.begin(), {"--link", link});
    return options;
  }

  std::string FLink;
};
