// The board emulator (boardemu) as a child process serving a COM port link of
// a prefix while the object lives. Needs BOARDEMU, the path of the tool.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "window_driver.h"

class BoardEmulator {
 public:
  // link: the dosdevices entry to create, e.g. <prefix>/dosdevices/com3.
  explicit BoardEmulator(std::string link, std::vector<std::string> options = {}) : FLink(std::move(link)) {
    options.insert(options.begin(), {BOARDEMU, "--link", FLink});
    FPid = fork();
    if (FPid == 0) {
      std::freopen("/dev/null", "w", stdout);
      std::vector<char*> argv;
      for (std::string& option : options) argv.push_back(option.data());
      argv.push_back(nullptr);
      execv(BOARDEMU, argv.data());
      _exit(127);
    }
  }
  ~BoardEmulator() { Stop(); }
  BoardEmulator(const BoardEmulator&) = delete;
  BoardEmulator& operator=(const BoardEmulator&) = delete;

  bool Linked() const { return Eventually([&] { return std::filesystem::is_symlink(FLink); }); }
  bool Running() const { return FPid > 0 && waitpid(FPid, nullptr, WNOHANG) == 0; }
  // Ends the emulator; its exit status (0 after a clean stop).
  int Stop() {
    if (FPid <= 0) return -1;
    kill(FPid, SIGTERM);
    int status = 0;
    waitpid(FPid, &status, 0);
    FPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::string FLink;
  pid_t FPid = -1;
};
