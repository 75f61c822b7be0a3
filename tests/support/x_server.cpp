/*
 * Starts Xvfb, learns its display number through a pipe, and confirms by the screen size that
 * xdotool reaches this very server. The constructor repeats that up to five times. Window queries
 * then all go through Xdotool, and Window polls Shown until an id appears.
 */
#include "x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

#include "emulator_process.h"
#include "wait_until.h"

namespace {
constexpr const char* kWidth = "1031";
constexpr const char* kHeight = "773";
}  // namespace

XServer::XServer() {
  for (int attempt = 0; attempt < 5; ++attempt)
    if (Start()) return;
  throw std::runtime_error("Xvfb (package xvfb) did not start");
}

// Xvfb writes its display number and a line break to its stdout once it
// accepts clients. Without -noreset it resets whenever its last client leaves
// (the check below, an xdotool run), and a program connecting then fails.
bool XServer::Start() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  FServer = process::Start({"/usr/bin/Xvfb", "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0",
                            std::string(kWidth) + "x" + kHeight + "x24"},
                           {.output = fds[1]});
  // With the parent's copy of the write end closed, read reports end of file if the server dies,
  // and the loop below ends early.
  close(fds[1]);
  std::string number;
  char c;
  pollfd ready{fds[0], POLLIN, 0};
  // The 20 seconds apply to each byte, not to the whole number.
  while (FServer && number.find('\n') == std::string::npos && poll(&ready, 1, 20000) > 0 && read(fds[0], &c, 1) == 1)
    number += c;
  close(fds[0]);
  // "7" and a line break give ":7"; a lone line break or a number cut short is rejected.
  if (number.size() > 1 && number.back() == '\n') {
    FDisplay = ":" + number.substr(0, number.size() - 1);
    if (Xdotool({"getdisplaygeometry"}) == std::string(kWidth) + " " + kHeight) return true;
  }
  FServer.reset();
  return false;
}

std::string XServer::Xdotool(const std::vector<std::string>& args) const {
  // env sets DISPLAY for xdotool alone, leaving the test's own environment untouched.
  std::vector<std::string> argv{"/usr/bin/env", "DISPLAY=" + FDisplay, "xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  const ProgramResult run = RunProgram(argv, 20s);
  if (run.exitCode != 0) return "";
  std::string out = run.output;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string XServer::Shown(const std::string& title) const {
  // The anchors keep "Setup" from matching "Setup 2".
  const std::string ids = Xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
  // Several matches come one id a line; the first is taken. Without a line break, find gives npos
  // and the whole text stays.
  return ids.substr(0, ids.find('\n'));
}

std::string XServer::Window(const std::string& title) const {
  std::string id;
  WaitUntil([&] { return !(id = Shown(title)).empty(); });
  return id;
}
