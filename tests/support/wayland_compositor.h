// A Wayland compositor of a test's own, for what only a Wayland session
// without X shows: Debian's weston on its headless backend (no screen, no
// input devices), in a runtime folder of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "process.h"

class WaylandCompositor {
 public:
  WaylandCompositor();  // throws std::runtime_error when weston (package weston) does not come up
  ~WaylandCompositor();
  WaylandCompositor(const WaylandCompositor&) = delete;
  WaylandCompositor& operator=(const WaylandCompositor&) = delete;

  // What a client needs to reach it: XDG_RUNTIME_DIR=... and WAYLAND_DISPLAY=...
  std::vector<std::string> ClientEnvironment() const;

 private:
  std::string FRuntime;
  std::optional<process::Child> FServer;
};
