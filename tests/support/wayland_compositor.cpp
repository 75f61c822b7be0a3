/*
 * Runs weston in a fresh folder under /tmp and returns from the constructor only once its socket
 * exists and the process still runs. Clients are given the same folder and socket name through
 * ClientEnvironment. The destructor stops the server before it removes the folder.
 */
#include "wayland_compositor.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "wait_until.h"

namespace {
constexpr const char* kWeston = "/usr/bin/weston";
constexpr const char* kSocket = "wayland-quorvel";
}  // namespace

// weston makes its socket in XDG_RUNTIME_DIR, which must be private (0700,
// as mkdtemp makes it); it takes clients from then on.
WaylandCompositor::WaylandCompositor() {
  if (!process::IsProgramFile(kWeston)) throw std::runtime_error("no weston (package weston) at /usr/bin/weston");
  char folder[] = "/tmp/quorvel-wayland.XXXXXX";
  if (!mkdtemp(folder)) throw std::runtime_error("no runtime folder for weston");
  FRuntime = folder;
  const int log = open((FRuntime + "/weston.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  FServer = process::Start(
      {kWeston, "--backend=headless-backend.so", std::string("--socket=") + kSocket, "--idle-time=0", "--no-config"},
      {.environment = {"XDG_RUNTIME_DIR=" + FRuntime}, .output = log, .errors = log});
  if (log >= 0) close(log);
  const std::string socket = FRuntime + "/" + kSocket;
  // A server that dies ends the wait early, and the last check tells that from success. After a
  // throw here the destructor does not run, so the folder and the log named in the message remain.
  if (!FServer || !WaitUntil([&] { return std::filesystem::exists(socket) || !FServer->Running(); }) ||
      !FServer->Running())
    throw std::runtime_error("weston did not start; its log is in " + FRuntime + "/weston.log");
}

WaylandCompositor::~WaylandCompositor() {
  if (FServer) {
    FServer->Terminate();
    FServer->WaitOrKill(std::chrono::steady_clock::now() + std::chrono::seconds(20));
  }
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(FRuntime, ignored);
}

std::vector<std::string> WaylandCompositor::ClientEnvironment() const {
  return {"XDG_RUNTIME_DIR=" + FRuntime, std::string("WAYLAND_DISPLAY=") + kSocket};
}
