// The lab's devices (tests/vm/in-vm names them in the environment) and the
// test's own hold on them: the far end of a line, as the board has it, and a
// second descriptor that reads what the driver keeps for the port under test.
#pragma once

#include <string>

// The device in `variable`; throws when the test runs outside tests/vm/in-vm,
// so that it fails loudly instead of passing on some other tty.
std::string LabDevice(const char* variable);

// The far end of a line, raw at 115200 8N1: the board's side.
class FarEnd {
 public:
  explicit FarEnd(const std::string& path);  // throws std::runtime_error
  ~FarEnd();
  FarEnd(const FarEnd&) = delete;
  FarEnd& operator=(const FarEnd&) = delete;

  // TIOCM_* bits as this end reads them: its own DTR and RTS, and the port
  // under test's, crossed by the cable, as DSR, DCD and CTS.
  int Lines() const;
  void Drive(int line, bool on) const;
  void Send(const std::string& bytes) const;
  // Reads until `count` bytes came, or the lab's deadline passed.
  std::string Receive(std::size_t count) const;
  // What arrived so far, without waiting.
  std::string Available() const;

 private:
  int FFd = -1;
};

// What the driver keeps for a device: read through a descriptor of the test's
// own (root passes the port's TIOCEXCL; no lock is taken).
struct KeptSetting {
  unsigned rate = 0;
  unsigned cflag = 0;  // c_cflag
};
KeptSetting KeptSettingOf(const std::string& path);

// How often the UART's DTR (QUORVEL_VM_UART) rose, as qemu drove it on the
// host: every rise counts, however short the pulse.
unsigned DtrRaisesOfUart();

// Runs a fixed command of the lab (loading and unloading drivers); true on
// exit status 0.
bool RunInLab(const std::string& command);
