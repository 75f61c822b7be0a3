/*
 * Opens a pseudo-terminal pair and moves bytes through its non-blocking master: Send and Receive
 * hand it to shared helpers, while Drain polls it itself.
 */
#include "pty_port.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "nonblocking_io.h"

PtyPort::PtyPort() {
  char name[256];
  if (openpty(&FMaster, &FSlave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  FSlavePath = name;
  termios raw{};
  tcgetattr(FSlave, &raw);
  // Raw mode turns off echo and line editing. Without it, what the master sends could come back to
  // it as input, and line ends would be altered.
  cfmakeraw(&raw);
  tcsetattr(FSlave, TCSANOW, &raw);
  fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
}

PtyPort::~PtyPort() { Hangup(); }

void PtyPort::Hangup() {
  if (FMaster >= 0) close(FMaster);
  if (FSlave >= 0) close(FSlave);
  // With -1 in both, the destructor's call after a test's own Hangup closes nothing.
  FMaster = FSlave = -1;
}

void PtyPort::Send(const std::string& bytes) const { WriteAll(FMaster, bytes, "pty master"); }

std::string PtyPort::Receive(std::size_t count, std::chrono::milliseconds deadline) const {
  return ReadUpTo(FMaster, count, deadline);
}

std::string PtyPort::Drain(std::chrono::milliseconds quiet) const {
  std::string got;
  char buf[4096];
  for (;;) {
    pollfd p{FMaster, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0) return got;
    const ssize_t n = read(FMaster, buf, sizeof buf);
    if (n <= 0) return got;
    got.append(buf, static_cast<std::size_t>(n));
  }
}
