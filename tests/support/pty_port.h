// A pseudo-terminal standing in for a board: the test holds the master side,
// the slave's path is what a prefix maps as a COM port. The slave is opened
// once and kept open (raw), so the master stays usable while the port under
// test opens and closes it.
#pragma once

#include <chrono>
#include <string>

class PtyPort {
 public:
  PtyPort();
  ~PtyPort();
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  const std::string& SlavePath() const { return FSlavePath; }
  int Master() const { return FMaster; }

  // Writes all bytes to the master (the board sends them).
  void Send(const std::string& bytes) const;
  // Reads from the master until `count` bytes came or the deadline passed.
  std::string Receive(std::size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  // Reads whatever arrives until `quiet` passes without a byte.
  std::string Drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(200)) const;
  // Closes the master and the kept slave: the device vanishes for its users.
  void Hangup();

 private:
  int FMaster = -1;
  int FSlave = -1;
  std::string FSlavePath;
};
