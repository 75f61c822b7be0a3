#include "serial_device.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <tuple>

#include "dcb_termios.h"
#include "termios2.h"
#include "text.h"

namespace fs = std::filesystem;

namespace serialdevice {
namespace {

// A /dev/ttyS* node exists for every possible UART; sysfs type 0 marks a
// placeholder without hardware.
bool IsPlaceholderUart(const std::string& path) {
  std::error_code ec;
  const std::string name = fs::canonical(path, ec).filename().string();
  if (ec || !win32text::NumberAfter(name, "ttyS")) return false;
  std::ifstream type("/sys/class/tty/" + name + "/type");
  int value = 0;
  return !(type >> value) || value == 0;
}

int SetModemLine(int fd, int line, bool on) {
  if (ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0) return 0;
  // A device without modem lines (a pseudo-terminal) has nothing to set:
  // that is not a failure of the setting.
  return errno == ENOTTY || errno == EINVAL ? 0 : errno;
}

// Whether the device kept what was asked. A pseudo-terminal, for one, takes
// only eight data bits without parity; a UART keeps its old rate when asked
// for one beyond its clock (a 16550A's 1.8432 MHz gives 115200 at most).
bool KeepsSetting(int fd, const TermiosSetting& s) {
  termios t{};
  return tcgetattr(fd, &t) == 0 && (t.c_cflag & OwnedCflags) == s.cflag && (t.c_iflag & OwnedIflags) == s.iflag &&
         kernelrate::KeptRate(fd) == s.rate;
}

// A UNIX98 pseudo-terminal slave (majors 136..143) outlives its users while
// the master stays open, and TIOCEXCL with it: a killed program would leave
// the port locked for every user but root.
bool IsPtySlave(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

// A UUCP lock, /var/lock/LCK..<device name> holding the id of a live process
// in ASCII, as minicom and cu keep one: they neither flock nor mark the
// device, and opening it would raise DTR under them. A lock whose process is
// gone is stale and does not count.
bool HeldByLockFile(const std::string& path) {
  std::error_code ec;
  const std::string name = fs::canonical(path, ec).filename().string();
  if (ec) return false;
  std::ifstream lock("/var/lock/LCK.." + name);
  long pid = 0;
  if (!(lock >> pid) || pid <= 0 || pid == getpid()) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

DeviceFailure MakeRawAndExclusive(int fd) {
  if (!isatty(fd)) return {"not a serial device", ENOENT};
  // flock conflicts also between two descriptors of one process, ends with
  // the process however it ends, and root is not exempt from it as from
  // TIOCEXCL.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return {"flock", errno};
  termios raw{};
  if (tcgetattr(fd, &raw) != 0) return {"tcgetattr", errno};
  cfmakeraw(&raw);
  raw.c_cflag |= CLOCAL | CREAD;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) return {"tcsetattr", errno};
  // TIOCEXCL also keeps out programs that do not flock; last, as the mark
  // stays on the tty while other descriptors of it are open.
  if (!IsPtySlave(fd) && ioctl(fd, TIOCEXCL) != 0) return {"TIOCEXCL", errno};
  return {};
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    Reset();
    FFd = std::exchange(other.FFd, -1);
  }
  return *this;
}

void UniqueFd::Reset() {
  if (FFd >= 0) close(FFd);
  FFd = -1;
}

bool IsPresent(const std::string& path) { return WhyAbsent(path).empty(); }

std::string WhyAbsent(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::generic_category().message(errno);
  if (!S_ISCHR(st.st_mode)) return "not a character device";
  if (IsPlaceholderUart(path)) return "no UART behind it";
  return "";
}

std::vector<std::string> PresentHostDevices() {
  // Real UARTs first, then USB serial adapters, then USB modems (most boards).
  static constexpr std::string_view families[] = {"ttyS", "ttyUSB", "ttyACM"};
  std::vector<std::tuple<int, int, std::string>> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/dev", ec)) {
    const std::string file = entry.path().filename().string();
    for (int family = 0; family < static_cast<int>(std::size(families)); ++family) {
      const auto number = win32text::NumberAfter(file, families[family]);
      if (number && IsPresent(entry.path().string())) found.emplace_back(family, *number, entry.path().string());
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& f : found) paths.push_back(std::get<2>(f));
  return paths;
}

UniqueFd OpenExclusive(const std::string& path, DeviceFailure& failure) {
  if (HeldByLockFile(path)) {
    failure = {"LCK.. lock", EBUSY};
    return {};
  }
  UniqueFd fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  failure = fd ? MakeRawAndExclusive(fd.Get()) : DeviceFailure{"open", errno};
  return failure ? UniqueFd() : std::move(fd);
}

void CloseExclusive(UniqueFd& fd) {
  ioctl(fd.Get(), TIOCNXCL);
  tcflush(fd.Get(), TCOFLUSH);
  fd.Reset();
}

DeviceFailure ApplySetting(int fd, const TermiosSetting& s) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return {"tcgetattr", errno};
  t.c_cflag = (t.c_cflag & ~OwnedCflags) | s.cflag;
  t.c_iflag = (t.c_iflag & ~OwnedIflags) | s.iflag;
  t.c_cc[VSTART] = s.startChar;
  t.c_cc[VSTOP] = s.stopChar;
  if (s.speed != 0 && (cfsetispeed(&t, s.speed) != 0 || cfsetospeed(&t, s.speed) != 0)) return {"cfsetspeed", errno};
  if (tcsetattr(fd, TCSANOW, &t) != 0) return {"tcsetattr", errno};
  if (s.speed == 0)
    if (const int err = kernelrate::SetArbitraryRate(fd, s.rate)) return {"TCSETS2", err};
  if (!KeepsSetting(fd, s)) return {"setting not kept by the device", EINVAL};
  if (const int err = SetModemLine(fd, TIOCM_DTR, s.dtr)) return {"DTR", err};
  if (const int err = SetModemLine(fd, TIOCM_RTS, s.rts)) return {"RTS", err};
  return {};
}

bool ReadLineStatus(int fd, LineStatus& status) {
  if (ioctl(fd, TIOCMGET, &status.lines) != 0) return false;
  serial_icounter_struct counts{};
  if (ioctl(fd, TIOCGICOUNT, &counts) == 0) {
    status.breaks = counts.brk;
    status.frame = counts.frame;
    status.overrun = counts.overrun;
    status.parity = counts.parity;
    status.bufferOverrun = counts.buf_overrun;
  }
  return true;
}

}  // namespace serialdevice
