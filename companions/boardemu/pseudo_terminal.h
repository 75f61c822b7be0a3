// The board's end of its line: a pseudo-terminal or an existing tty, and who
// else has a pseudo-terminal open.
#pragma once

#include <string>
#include <vector>

// Where the board reads and writes, non-blocking.
class BoardEnd {
 public:
  virtual ~BoardEnd() = default;
  virtual int Descriptor() const = 0;
  // Raw 8-bit line with no echo: a user may leave other settings behind.
  virtual void MakeRaw() const = 0;
  // Drops what the board sent that no user read: a closed port loses it.
  virtual void DropUnread() const = 0;
};

// The master plus a slave descriptor held for the whole run: without it, reads
// on the master fail with EIO whenever the port's user closes it.
class PseudoTerminal : public BoardEnd {
 public:
  PseudoTerminal();  // throws std::runtime_error
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& SlavePath() const { return FSlavePath; }
  int Master() const { return FMaster; }
  int Descriptor() const override { return FMaster; }
  void MakeRaw() const override;
  void DropUnread() const override;

 private:
  int FMaster = -1;
  int FSlave = -1;
  std::string FSlavePath;
};

// An existing tty served as the board's end (the gadget's /dev/ttyGS0, the
// far end of a UART), made raw at once: such a tty starts cooked with ECHO,
// and its echoes of the far end's bytes would loop with the firmware's.
class ServedDevice : public BoardEnd {
 public:
  explicit ServedDevice(const std::string& path);  // throws std::runtime_error
  ~ServedDevice() override;
  ServedDevice(const ServedDevice&) = delete;
  ServedDevice& operator=(const ServedDevice&) = delete;

  int Descriptor() const override { return FFd; }
  void MakeRaw() const override;
  void DropUnread() const override;

 private:
  int FFd = -1;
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
