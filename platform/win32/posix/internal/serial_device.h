// Host serial devices: which ones are present, opening one for a port handle,
// and applying line settings to it. Nothing here knows Win32 handles.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct TermiosSetting;

namespace serialdevice {

// A descriptor closed when the owner goes (open transactions, port objects).
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : FFd(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  int Get() const { return FFd; }
  explicit operator bool() const { return FFd >= 0; }
  void Reset();

 private:
  int FFd = -1;
};

// A character device, and for /dev/ttyS* a real UART (sysfs type not 0);
// never opens the device (opening raises DTR, which resets boards).
bool IsPresent(const std::string& path);

// Why IsPresent says no, for a trace ("No such file or directory" for a
// link whose device is unplugged); empty when the device is present.
std::string WhyAbsent(const std::string& path);

// Present host serial devices in COM order: /dev/ttyS*, /dev/ttyUSB*,
// /dev/ttyACM*, each numerically.
std::vector<std::string> PresentHostDevices();

// A failed step on a device: what was done and the errno value it gave.
struct DeviceFailure {
  const char* step = "";
  int err = 0;
  explicit operator bool() const { return err != 0; }
};

// Opens the device raw, non-blocking and exclusively: flock, and TIOCEXCL
// except on a pseudo-terminal slave (there the mark would outlive a killed
// owner); a device under another program's UUCP lock (LCK..) is not opened.
// On failure returns an empty descriptor and what failed.
UniqueFd OpenExclusive(const std::string& path, DeviceFailure& failure);

// Drops the exclusive mark (the device can be opened again while another
// descriptor of it, a test's pty slave, stays open) and output that has not
// gone out, then closes: with output stopped (XOFF) close() would otherwise
// wait for the driver's closing_wait, 30 s by default.
void CloseExclusive(UniqueFd& fd);

// Applies the line settings. The device must keep what was asked (read
// back), otherwise EINVAL.
DeviceFailure ApplySetting(int fd, const TermiosSetting& setting);

// Modem lines (TIOCM_* bits) and the driver's line-event counters.
struct LineStatus {
  int lines = 0;
  int breaks = 0, frame = 0, overrun = 0, parity = 0, bufferOverrun = 0;
};

// False when the device has no modem lines at all (a pseudo-terminal) or
// failed; counters the driver does not keep read as 0.
bool ReadLineStatus(int fd, LineStatus& status);

}  // namespace serialdevice
