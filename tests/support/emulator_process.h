// The boardemu tool as a child process, a user of its port, and a runner for
// other programs (avrdude): all waits end at generous deadlines.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "process.h"

using namespace std::chrono_literals;

struct ProgramResult {
  int exitCode = -1;   // -1: killed at the deadline or by a signal
  std::string output;  // stdout and stderr, interleaved
};

// Runs argv[0] (a path) to its end, or kills it at the deadline.
ProgramResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds deadline = 120s);

class EmulatorProcess {
 public:
  // Starts the boardemu at tool with the options and reads the port path it
  // prints (after it made the --link, if asked).
  EmulatorProcess(const std::string& tool, const std::vector<std::string>& options);  // throws std::runtime_error
  ~EmulatorProcess();
  EmulatorProcess(const EmulatorProcess&) = delete;
  EmulatorProcess& operator=(const EmulatorProcess&) = delete;

  const std::string& Port() const { return FPort; }
  bool Running();
  // SIGTERM, then waits; returns the exit code (-1: it had to be killed or crashed).
  int Stop();

 private:
  std::optional<process::Child> FChild;
  int FStdout = -1;
  std::string FPort;
};

// Opens a port as a terminal program would: raw, non-blocking.
class PortUser {
 public:
  explicit PortUser(const std::string& path);  // throws std::runtime_error
  ~PortUser();
  PortUser(const PortUser&) = delete;
  PortUser& operator=(const PortUser&) = delete;

  void Send(const std::string& bytes) const;
  // Reads until `count` bytes came or the deadline passed.
  std::string Receive(std::size_t count, std::chrono::milliseconds deadline = 20s) const;

 private:
  int FFd = -1;
};
