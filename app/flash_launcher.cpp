/*
 * Gets from Windows what the flash launcher needs: the program's folder, the latest project from
 * the registry, an avrdude to run, the first file matching a pattern, and the texts for a failed
 * start. The functions share no state except ExeDir, which must be filled before FindAvrdude is
 * called. What is missing comes back empty, while a registry value of the wrong type raises an
 * Exception.
 */
#include "flash_launcher.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win32.h"

namespace {

const char* const RecentProjectsKey = "Software\\Atmel\\AVRTools\\AvrStudio4\\AVRStudio\\RecentProjects";
// Kept without ".exe" because it is used as a command word; FindAvrdude adds the ending for its
// check.
const char* const FixedAvrdude = "F:\\Atmel\\avrdude3arduino\\avrdude";

// Holds a key open for reading as long as the object lives. A failed opening is only noted in
// FOpen, and TypeAndSize then finds nothing. Copying is barred because two copies would close the
// same handle twice.
class RegKey {
 public:
  RegKey(HKEY parent, const AnsiString& path) {
    FOpen = RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &FKey) == ERROR_SUCCESS;
  }
  ~RegKey() {
    if (FOpen) RegCloseKey(FKey);
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  // The value's type and size in bytes; nothing when the key is not open or
  // the value is missing.
  std::optional<std::pair<DWORD, DWORD>> TypeAndSize(const AnsiString& name) const {
    DWORD type = REG_NONE, size = 0;
    // Without a data buffer the call reports just the type and size.
    if (!FOpen || RegQueryValueExA(FKey, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
      return std::nullopt;
    return std::pair(type, size);
  }
  std::vector<char> Data(const AnsiString& name, DWORD size) const {
    // The extra zero byte ends the text even when the value was stored without a terminator, which
    // the registry permits: "abc" in 3 bytes gets a buffer of 4.
    std::vector<char> data(size + 1, '\0');
    RegQueryValueExA(FKey, name.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(data.data()), &size);
    return data;
  }

 private:
  HKEY FKey = nullptr;
  bool FOpen = false;
};

}  // namespace

AnsiString ProgramFileFolder() {
  std::vector<char> path(32768);
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return FolderPart(AnsiString(path.data(), length));
}

namespace {

bool FileExists(const AnsiString& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // A folder that happens to bear the name does not count.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

AnsiString FindAvrdude() {
  // The copy beside the program wins and is given as a bare word, leaving cmd to find it.
  if (FileExists(ExeDir + "avrdude.exe")) return "avrdude";
  if (FileExists(AnsiString(FixedAvrdude) + ".exe")) return FixedAvrdude;
  return "";
}

std::optional<AnsiString> FirstMatch(const AnsiString& pattern) {
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  // The first entry is already in `found`, so the search can end here. Its name comes without the
  // folder.
  FindClose(search);
  return AnsiString(found.cFileName);
}

std::int32_t ShellResult(HINSTANCE result) {
  // ShellExecuteA returns a number dressed as a handle. It goes through intptr_t because a pointer
  // may be wider than 32 bits.
  return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(result));
}

namespace {

AnsiString FailureText(std::int32_t result, const AnsiString& why) {
  return "err " + std::to_string(result) + ": " + why;
}

}  // namespace

AnsiString FlashFailureText(std::int32_t result) {
  switch (result) {
    case SE_ERR_NOASSOC: return FailureText(result, "kein Terminalprogramm für cmd, bitte xterm installieren");
    case SE_ERR_ASSOCINCOMPLETE:
      return FailureText(result, "kein Terminalprogramm für Wayland (xterm braucht X), bitte foot installieren");
    default: return FailureText(result, "cmd konnte nicht gestartet werden");
  }
}

// Why "tools..." opened nothing: no program opens folders, else the folder
// is missing.
AnsiString ToolsFailureText(std::int32_t result) {
  return FailureText(result, result == SE_ERR_NOASSOC ? "kein Dateimanager für Ordner, bitte einen installieren"
                                                      : "bitte Ordner tools erstellen");
}

AnsiString RecentProjectFolder() { return FolderPart(ReadRegString(RecentProjectsKey, "File1")); }

AnsiString ReadRegString(const AnsiString& KeyPath, const AnsiString& ValueName) {
  const RegKey key(HKEY_CURRENT_USER, KeyPath);
  const auto typeAndSize = key.TypeAndSize(ValueName);
  // Tested before the type, so a value of size 0 gives an empty text whatever its type.
  if (!typeAndSize || typeAndSize->second == 0) return "";
  const auto [type, size] = *typeAndSize;
  if (type != REG_SZ && type != REG_EXPAND_SZ) throw Exception("Ungültiger Datentyp für '" + ValueName + "'");
  // Reads up to the first zero, which drops the terminator. %NAME% in a REG_EXPAND_SZ value stays
  // unexpanded.
  return AnsiString(key.Data(ValueName, size).data());
}
