/*
 * Finds what a drive or port name stands for by reading the prefix's links anew on each call,
 * keeping no state. A port lookup first scans for port links, then uses either the links or the
 * host's device list, never both. One port link therefore decides how the others resolve.
 */
#include "prefix.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "serial_device.h"
#include "text.h"

namespace fs = std::filesystem;

namespace win32prefix {
namespace {

constexpr int HostPortCount = 6;  // COM1..COM6 are given to host devices

fs::path DosDevicesDir() { return fs::path(PrefixDir()) / "dosdevices"; }

// A dangling link counts too, since the entry itself is tested and not its target; a missing
// folder gives no entries and so false.
bool HasComLink() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(DosDevicesDir(), ec))
    if (entry.is_symlink(ec) && win32text::NumberAfter(entry.path().filename().string(), "com")) return true;
  return false;
}

}  // namespace

std::string PrefixDir() {
  if (const char* env = std::getenv("WINEPREFIX"); env && *env) {
    std::string dir = env;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  }
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.wine";
}

std::optional<std::string> DosDeviceTarget(const std::string& dosName) {
  const fs::path link = DosDevicesDir() / win32text::FoldCase(dosName);
  std::error_code ec;
  if (!fs::is_symlink(link, ec)) return std::nullopt;
  const fs::path target = fs::read_symlink(link, ec);
  if (ec) return std::nullopt;
  // In /home/u/.wine a link to "../drive_c" gives /home/u/.wine/drive_c; ".." is resolved in the
  // text alone, so the target need not exist.
  return (target.is_absolute() ? target : DosDevicesDir() / target).lexically_normal().string();
}

std::optional<std::string> ComPortDevice(int n) {
  if (n < 1) return std::nullopt;
  // With only com3 linked, COM1 gives nothing even when a host device is present.
  if (HasComLink()) return DosDeviceTarget("com" + std::to_string(n));
  if (n > HostPortCount) return std::nullopt;
  const std::vector<std::string> devices = serialdevice::PresentHostDevices();
  if (static_cast<std::size_t>(n) > devices.size()) return std::nullopt;
  return devices[static_cast<std::size_t>(n - 1)];
}

}  // namespace win32prefix
