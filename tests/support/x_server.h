// An X server of a test's own (Xvfb), for what only a real X server shows:
// window properties, windows destroyed by another client.
//
// Xvfb picks a free display itself (-displayfd) and says which once it takes
// clients. Other X servers may run on the machine, so the server is known to
// be ours by its unusual screen size before it is used.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "process.h"

class XServer {
 public:
  XServer();  // throws std::runtime_error when none comes up (package xvfb)
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N"
  const std::string& Display() const { return FDisplay; }
  // Runs xdotool (package xdotool) against this server: its output without
  // the last line break, empty when it failed.
  std::string Xdotool(const std::vector<std::string>& args) const;
  // The id of the shown window with exactly this title, or empty.
  std::string Shown(const std::string& title) const;
  // The same once there is one (empty after a generous deadline).
  std::string Window(const std::string& title) const;

 private:
  bool Start();
  std::string FDisplay;
  std::optional<process::Child> FServer;
};
