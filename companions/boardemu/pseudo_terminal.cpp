/*
 * Opens the board's end of the line, either the master of a new pseudo-terminal or an existing
 * tty, and turns inotify events on a port into changes of use. Both ends get the same raw settings
 * and a non-blocking descriptor, so a loop can poll and read without stalling. The user count
 * persists between calls, so a change may span several reads.
 */
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

void MakeRawLine(int fd) {
  termios raw{};
  tcgetattr(fd, &raw);
  cfmakeraw(&raw);
  raw.c_cflag |= CLOCAL | CREAD;
  cfsetspeed(&raw, B115200);
  tcsetattr(fd, TCSANOW, &raw);
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
  char name[256];
  if (openpty(&FMaster, &FSlave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  FSlavePath = name;
  MakeRaw();
  fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
  close(FMaster);
  close(FSlave);
}

void PseudoTerminal::MakeRaw() const { MakeRawLine(FSlave); }

// What the master wrote waits as the slave's input, so that is the queue to flush.
void PseudoTerminal::DropUnread() const { tcflush(FSlave, TCIFLUSH); }

ServedDevice::ServedDevice(const std::string& path)
    : FFd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
  if (FFd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  if (!isatty(FFd)) {
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    close(FFd);
    throw std::runtime_error(path + " is not a tty");
  }
  MakeRaw();
}

ServedDevice::~ServedDevice() { close(FFd); }

void ServedDevice::MakeRaw() const { MakeRawLine(FFd); }

void ServedDevice::DropUnread() const { tcflush(FFd, TCIFLUSH); }

PortUsers::PortUsers(const std::string& path) : FInotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (FInotify < 0 || inotify_add_watch(FInotify, path.c_str(), IN_OPEN | IN_CLOSE) < 0)
    throw std::runtime_error("cannot watch " + path);
}

PortUsers::~PortUsers() { close(FInotify); }

std::vector<PortUsers::Change> PortUsers::ReadChanges() {
  std::vector<Change> changes;
  alignas(inotify_event) char buffer[4096];
  ssize_t length;
  while ((length = read(FInotify, buffer, sizeof buffer)) > 0) {
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_OPEN) {
        // Open, open, close, close takes the count through 1, 2, 1, 0 and gives FirstOpened, then
        // LastClosed. A close at count 0, from a descriptor opened before the watch, is ignored.
        if (FUsers++ == 0) changes.push_back(Change::FirstOpened);
      } else if ((event->mask & IN_CLOSE) && FUsers > 0 && --FUsers == 0) {
        changes.push_back(Change::LastClosed);
      }
    }
  }
  return changes;
}
