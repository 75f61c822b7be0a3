// The board's end of a pseudo-terminal, and who else has the port open.
#pragma once

#include <string>
#include <vector>

// The master plus a slave descriptor held for the whole run: without it, reads
// on the master fail with EIO whenever the port's user closes it.
class PseudoTerminal {
 public:
  PseudoTerminal();  // throws std::runtime_error
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& SlavePath() const { return FSlavePath; }
  int Master() const { return FMaster; }

  // Raw 8-bit line with no echo: a user may leave other settings behind.
  void MakeRaw() const;
  // Drops what the board sent that no user read: a closed port loses it.
  void DropUnread() const;

 private:
  int FMaster = -1;
  int FSlave = -1;
  std::string FSlavePath;
};

// Counts the users of a device file through inotify open/close events (a pty
// shows no DTR, so a first open is how the board sees a reset).
class PortUsers {
 public:
  enum class Change { FirstOpened, LastClosed };

  explicit PortUsers(const std::string& path);  // throws std::runtime_error
  ~PortUsers();
  PortUsers(const PortUsers&) = delete;
  PortUsers& operator=(const PortUsers&) = delete;

  int Descriptor() const { return FInotify; }
  // Reads the pending events; returns the changes between "nobody" and
  // "somebody has the port open" they make, in order.
  std::vector<Change> ReadChanges();

 private:
  int FInotify = -1;
  int FUsers = 0;
};
