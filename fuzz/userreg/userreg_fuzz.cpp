// The user.reg parser with the registry calls on what it parsed: the input is
// written as the prefix's user.reg, every section's key is opened and every
// value of it queried, sized and unsized. Nothing may crash, hang or leak,
// and a value never takes more room than the size it reports. (A string
// stored without its NUL comes back without it, as on Windows.)
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "userreg.h"
#include "win32.h"

namespace {

std::string PrefixDir() {
  static const std::string dir = [] {
    std::string templ = (std::filesystem::temp_directory_path() / "quorvel-fuzz-userreg-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    setenv("WINEPREFIX", templ.c_str(), 1);
    return templ;
  }();
  return dir;
}

void QueryAll(HKEY key, const userreg::Key& parsed) {
  for (const auto& [name, value] : parsed.values) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) continue;
    std::vector<BYTE> data(size + 1, 0xAA);
    DWORD room = size;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &room) != ERROR_SUCCESS || room != size)
      std::abort();
    if (data[size] != 0xAA) std::abort();  // wrote past the size it reported
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  std::ofstream(PrefixDir() + "/user.reg", std::ios::binary | std::ios::trunc) << text;
  std::set<std::string> paths;
  userreg::Scan(
      text,
      [&](const std::string& path) {
        paths.insert(path);
        return false;
      },
      [](std::string, userreg::Value) {});
  for (const std::string& path : paths) {
    const auto parsed = userreg::ReadKey(text, path);
    if (!parsed) std::abort();  // a section's key is always there
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    QueryAll(key, *parsed);
    if (RegCloseKey(key) != ERROR_SUCCESS) std::abort();
  }
  return 0;
}
