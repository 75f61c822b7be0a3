/*
 * Drives serial lines through raw kernel calls, so that a test can play the board and look at the
 * port's state from outside. FarEnd opens its end without blocking and sets it raw; sending and
 * receiving then poll through WaitUntil, while modem lines are read and driven directly. The
 * remaining functions each open what they need for one reading and close it again. Device paths
 * come from the environment, and failures to open or read throw with the path in the message.
 */
#include "lab_devices.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "../wine/modem_lines.h"
#include "wait_until.h"

// <asm/termbits.h> clashes with <termios.h>, so this file uses the kernel's
// own names only.

std::string LabDevice(const char* variable) {
  const char* value = std::getenv(variable);
  // A variable that is set but empty counts as unset.
  if (!value || !*value) throw std::runtime_error(std::string(variable) + " unset: run this suite in tests/vm/in-vm");
  return value;
}

// O_NOCTTY keeps the line from becoming the test's controlling terminal. O_NONBLOCK lets the open
// return without waiting for a carrier, and Available relies on it to stop when nothing is left to
// read.
FarEnd::FarEnd(const std::string& path) : FFd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
  if (FFd < 0) throw std::runtime_error("open " + path + ": " + std::strerror(errno));
  struct termios2 raw {};
  ioctl(FFd, TCGETS2, &raw);
  raw.c_iflag = 0;
  raw.c_oflag = 0;
  raw.c_lflag = 0;
  // CLOCAL makes this end ignore the modem status lines, so the port under test can drop DTR
  // without hanging it up.
  raw.c_cflag = B115200 | CS8 | CREAD | CLOCAL;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (ioctl(FFd, TCSETS2, &raw) != 0) throw std::runtime_error("TCSETS2 " + path + ": " + std::strerror(errno));
  // Drops bytes queued before the raw setting took hold, so Receive starts with what the test
  // causes.
  ioctl(FFd, TCFLSH, TCIOFLUSH);
}

FarEnd::~FarEnd() { close(FFd); }

int FarEnd::Lines() const {
  int lines = 0;
  if (ioctl(FFd, TIOCMGET, &lines) != 0) throw std::runtime_error(std::string("TIOCMGET: ") + std::strerror(errno));
  return lines;
}

void FarEnd::Drive(int line, bool on) const {
  // These two requests change only the bits given in line; the other modem lines keep their state.
  if (ioctl(FFd, on ? TIOCMBIS : TIOCMBIC, &line) != 0)
    throw std::runtime_error(std::string("TIOCMBIS/BIC: ") + std::strerror(errno));
}

void FarEnd::Send(const std::string& bytes) const {
  std::size_t sent = 0;
  WaitUntil([&] {
    // A write may take only part of the bytes, or none while the driver's buffer is full, so each
    // try goes on from what was already sent.
    const ssize_t n = write(FFd, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) sent += static_cast<std::size_t>(n);
    return sent == bytes.size();
  });
}

std::string FarEnd::Receive(std::size_t count) const {
  std::string got;
  WaitUntil([&] {
    // Takes everything that has arrived, so the result can be longer than count; it is shorter
    // when the deadline passed first.
    got += Available();
    return got.size() >= count;
  });
  return got;
}

std::string FarEnd::Available() const {
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(FFd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  return got;
}

KeptSetting KeptSettingOf(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("open " + path + ": " + std::strerror(errno));
  struct termios2 t {};
  const int result = ioctl(fd, TCGETS2, &t);
  close(fd);
  if (result != 0) throw std::runtime_error("TCGETS2 " + path + ": " + std::strerror(errno));
  return {t.c_ospeed, t.c_cflag};
}

unsigned DtrRaisesOfUart() {
  const std::string table = LabDevice("QUORVEL_VM_LINES");
  const long entry = std::stol(LabDevice("QUORVEL_VM_UART_LINE"));
  const int fd = open(table.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("open " + table + ": " + std::strerror(errno));
  modem_line line{};
  // The table is an array of modem_line records, so entry 2 starts at twice the record's size. A
  // short read means the table has no such entry and throws below.
  const ssize_t got = pread(fd, &line, sizeof line, entry * static_cast<long>(sizeof line));
  close(fd);
  if (got != static_cast<ssize_t>(sizeof line)) throw std::runtime_error("reading " + table);
  return line.raises;
}

bool RunInLab(const std::string& command) { return std::system(command.c_str()) == 0; }
