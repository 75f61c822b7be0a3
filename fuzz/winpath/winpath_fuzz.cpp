// Windows-path resolution through a small prefix: C: holds a project with
// ordinary names and names that Windows cannot hold, D: and Z: are other
// folders, so nothing outside the prefix is touched. Whatever the path,
// resolution must not crash; a host path it gives must stay below the drive's
// root; a host entry whose name is no Windows name is reached only as an
// existing entry (through its short name), never made up from the input; and
// an existing host path expressed as a Windows path leads back to itself.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "paths.h"
#include "win32.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> MakePrefix() {
  std::string templ = (fs::temp_directory_path() / "quorvel-fuzz-winpath-XXXXXX").string();
  if (!mkdtemp(templ.data())) std::abort();
  const fs::path dir = fs::canonical(templ);
  for (const char* rel : {"drive_c/proj/default", "drive_c/proj/x\\Z:\\tmp", "drive_c/Work/Sub", "drive_d/hex",
                          "drive_c/a:b", "drive_z", "dosdevices"})
    fs::create_directories(dir / rel);
  for (const char* rel :
       {"drive_c/proj/default/main.hex", "drive_c/proj/default/x\\Z:\\tmp\\evil.hex", "drive_c/proj/default/...",
        "drive_c/proj/default/name. ", "drive_c/a:b/in.hex", "drive_d/hex/a.HEX", "drive_z/z.txt",
        "drive_c/proj/default/Gr\xc3\xbc\xc3\x9f"
        "e.hex"})
    std::ofstream(dir / rel) << "x";
  fs::create_symlink("../drive_c", dir / "dosdevices/c:");
  fs::create_symlink(dir / "drive_d", dir / "dosdevices/d:");
  fs::create_symlink(dir / "drive_z", dir / "dosdevices/z:");
  setenv("WINEPREFIX", dir.c_str(), 1);
  return {dir / "drive_c", dir / "drive_d", dir / "drive_z"};
}

void CheckHostPath(const fs::path& host, const std::vector<fs::path>& roots) {
  const fs::path* root = nullptr;
  for (const fs::path& r : roots)
    if (const fs::path rel = host.lexically_relative(r); !rel.empty() && *rel.begin() != "..") root = &r;
  if (!root) std::abort();  // left the drives
  fs::path walked = *root;
  std::error_code ec;
  for (const fs::path& part : host.lexically_relative(*root)) {
    walked /= part;
    if (part != "." && !win32paths::IsWindowsName(part.string()) && !fs::exists(fs::symlink_status(walked, ec)))
      std::abort();  // a name that Windows cannot hold, made up from the input
  }
  if (!fs::exists(host, ec)) return;
  const auto back = win32paths::HostPathOf(win32paths::WindowsPathOf(host.string()));
  if (!back || !fs::equivalent(*back, host, ec)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const std::vector<fs::path> roots = MakePrefix();
  const std::string path(reinterpret_cast<const char*>(bytes), size);
  if (path.find('\0') != std::string::npos) return 0;  // a C string ends there
  // Made full against C:\Work here, so the process's own folder plays no part.
  const std::string full = win32paths::FullPath(path, "C:\\Work");
  if (full.starts_with("\\\\")) return 0;  // UNC and \\?\unix\ name host paths by design
  if (const auto host = win32paths::HostPathOf(full)) CheckHostPath(*host, roots);
  win32paths::ExistingFileOf(full);
  GetFileAttributesA(full.c_str());
  WIN32_FIND_DATAA data{};
  const HANDLE search = FindFirstFileA(full.c_str(), &data);
  if (search != INVALID_HANDLE_VALUE) {
    while (FindNextFileA(search, &data)) {
    }
    FindClose(search);
  }
  return 0;
}
