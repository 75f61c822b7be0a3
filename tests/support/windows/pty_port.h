// Under Wine (tests/wine/under-wine), the board's end of a null-modem cable
// between pseudo-terminals: a COM port of the harness that the test holds
// open while the port under test is the cable's other end. The same interface
// as the Linux board (../pty_port.h), plus the modem lines, which the
// harness's cables carry.
#pragma once

#include <chrono>
#include <string>

#include "win32.h"

class PtyPort {
 public:
  // Opens the board's end ("COM6"); throws std::runtime_error when it cannot.
  explicit PtyPort(const std::string& comName);
  ~PtyPort();
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  // Writes all bytes (the board sends them).
  void Send(const std::string& bytes) const;
  // Reads until `count` bytes came or the deadline passed.
  std::string Receive(std::size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  // Reads whatever arrives until `quiet` passes without a byte.
  std::string Drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(200)) const;
  // A cable between pseudo-terminals cannot vanish: throws std::logic_error.
  void Hangup();

  // SETDTR, CLRDTR, SETRTS or CLRRTS on the board's side.
  void Escape(DWORD function) const;
  // MS_CTS_ON, MS_DSR_ON, MS_RLSD_ON as the board sees the port's lines.
  DWORD ModemStatus() const;

 private:
  HANDLE FHandle;
  std::string FName;
};
