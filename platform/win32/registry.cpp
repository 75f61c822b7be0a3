// HKEY_CURRENT_USER, read-only, from the prefix's user.reg. The file is parsed
// when a key is opened (Wine replaces it by rename, so it is always whole);
// an open key holds its values. String values go out in the code page.
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include "prefix.h"
#include "text.h"
#include "userreg.h"
#include "win32.h"

struct HKEY__ {
  std::string path;  // userreg::KeyPath of the key
  userreg::Key key;
};

namespace {

constexpr std::uintptr_t FirstPredefinedKey = 0x80000000u, LastPredefinedKey = 0x80000006u;
constexpr REGSAM WriteAccess = 0x0002 | 0x0004 | 0x0020;  // set value, create subkey, create link

std::mutex OpenKeysMutex;
std::set<HKEY> OpenKeys;

bool IsPredefined(HKEY key) {
  const auto value = reinterpret_cast<std::uintptr_t>(key);
  return value >= FirstPredefinedKey && value <= LastPredefinedKey;
}

// A copy of an open key, taken under the lock so a concurrent close cannot free it.
std::optional<HKEY__> OpenKey(HKEY key) {
  std::lock_guard lock(OpenKeysMutex);
  if (!OpenKeys.contains(key)) return std::nullopt;
  return *key;
}

userreg::Hive ReadUserHive() {
  std::ifstream file(win32prefix::PrefixDir() + "/user.reg", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return userreg::Parse(text.str());
}

std::string JoinKeyPath(const std::string& parent, const std::string& sub) {
  return userreg::KeyPath(parent + "\\" + sub);
}

// The key of a handle: an open key, or HKEY_CURRENT_USER's root read now.
std::optional<userreg::Key> KeyOf(HKEY key) {
  if (key == HKEY_CURRENT_USER) return ReadUserHive()[""];
  if (auto open = OpenKey(key)) return std::move(open->key);
  return std::nullopt;
}

// What RegQueryValueExA hands out: string types converted to the code page.
std::vector<std::uint8_t> AnsiData(const userreg::Value& value) {
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ && value.type != REG_MULTI_SZ) return value.data;
  std::u16string units;
  for (std::size_t i = 0; i + 1 < value.data.size(); i += 2)
    units += static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
  const std::string ansi = win32text::AnsiFromUtf16(units);
  return {ansi.begin(), ansi.end()};
}

}  // namespace

LONG RegOpenKeyExA(HKEY parent, LPCSTR subKey, DWORD /*options*/, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (access & WriteAccess) return ERROR_ACCESS_DENIED;
  std::string parentPath;
  if (const auto open = OpenKey(parent)) parentPath = open->path;
  else if (!IsPredefined(parent)) return ERROR_INVALID_HANDLE;
  else if (parent != HKEY_CURRENT_USER) return ERROR_FILE_NOT_FOUND;  // no other hive is kept

  const std::string path = JoinKeyPath(parentPath, win32text::Utf8FromAnsi(subKey ? subKey : ""));
  userreg::Hive hive = ReadUserHive();
  const auto found = hive.find(path);
  if (found == hive.end()) return ERROR_FILE_NOT_FOUND;
  auto key = std::make_unique<HKEY__>(HKEY__{path, std::move(found->second)});
  std::lock_guard lock(OpenKeysMutex);
  *result = key.release();
  OpenKeys.insert(*result);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
  if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  const std::optional<userreg::Key> values = KeyOf(key);
  if (!values) return IsPredefined(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
  const auto found = values->values.find(win32text::FoldCase(win32text::Utf8FromAnsi(valueName ? valueName : "")));
  if (found == values->values.end()) return ERROR_FILE_NOT_FOUND;

  const std::vector<std::uint8_t> bytes = AnsiData(found->second);
  if (type) *type = found->second.type;
  if (!dataSize) return ERROR_SUCCESS;
  const DWORD room = *dataSize;
  *dataSize = static_cast<DWORD>(bytes.size());
  if (!data) return ERROR_SUCCESS;
  if (room < bytes.size()) return ERROR_MORE_DATA;
  std::copy(bytes.begin(), bytes.end(), data);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (IsPredefined(key)) return ERROR_SUCCESS;
  std::lock_guard lock(OpenKeysMutex);
  if (OpenKeys.erase(key) == 0) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}
