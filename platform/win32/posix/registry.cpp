// HKEY_CURRENT_USER, read-only, from the prefix's user.reg. The file is parsed
// when a key is opened (Wine replaces it by rename, so it is always whole);
// an open key is an object of the layer's handle table that holds its values.
// String values go out in the code page. Only a regular file of a sane size
// is read: anything else (a FIFO, a device, a folder, a giant) counts as no
// registry at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "handles.h"
#include "prefix.h"
#include "text.h"
#include "userreg.h"
#include "win32.h"

namespace {

// Win32's predefined keys, HKEY_CLASSES_ROOT to HKEY_CURRENT_CONFIG: 32-bit
// values, sign-extended in a handle as in HKEY_CURRENT_USER.
constexpr std::intptr_t FirstPredefinedKey = static_cast<LONG>(0x80000000u),
                        LastPredefinedKey = static_cast<LONG>(0x80000006u);
constexpr REGSAM WriteAccess = 0x0002 | 0x0004 | 0x0020;  // set value, create subkey, create link

class RegistryKey : public win32handles::HandleObject {
 public:
  RegistryKey(std::string path, userreg::Key key) : Path(std::move(path)), Values(std::move(key)) {}
  void Close() override {}

  const std::string Path;  // userreg::KeyPath of the key
  const userreg::Key Values;
};

bool IsPredefined(HKEY key) {
  const auto value = reinterpret_cast<std::intptr_t>(key);
  return value >= FirstPredefinedKey && value <= LastPredefinedKey;
}

std::shared_ptr<RegistryKey> OpenKey(HKEY key) {
  return win32handles::LookupAs<RegistryKey>(reinterpret_cast<HANDLE>(key));
}

std::optional<std::string> ReadOpenFile(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > userreg::MaxFileSize) return std::nullopt;
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // shrunk meanwhile: what is there
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return text;
}

// The whole file, or nothing when it is no regular file of at most
// userreg::MaxFileSize bytes. O_NONBLOCK: opening a FIFO must not wait for a writer.
std::optional<std::string> ReadRegularFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text = ReadOpenFile(fd);
  close(fd);
  return text;
}

std::optional<userreg::Key> ReadUserKey(const std::string& path) {
  return userreg::ReadKey(ReadRegularFile(win32prefix::PrefixDir() + "/user.reg").value_or(""), path);
}

std::string JoinKeyPath(const std::string& parent, const std::string& sub) {
  return userreg::KeyPath(parent + "\\" + sub);
}

// The key of a handle: an open key, or HKEY_CURRENT_USER's root read now.
std::optional<userreg::Key> KeyOf(HKEY key) {
  if (key == HKEY_CURRENT_USER) return ReadUserKey("");
  if (const auto open = OpenKey(key)) return open->Values;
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
  if (const auto open = OpenKey(parent))
    parentPath = open->Path;
  else if (!IsPredefined(parent))
    return ERROR_INVALID_HANDLE;
  else if (parent != HKEY_CURRENT_USER)
    return ERROR_FILE_NOT_FOUND;  // no other hive is kept

  const std::string path = JoinKeyPath(parentPath, win32text::Utf8FromAnsi(subKey ? subKey : ""));
  std::optional<userreg::Key> found = ReadUserKey(path);
  if (!found) return ERROR_FILE_NOT_FOUND;
  *result = reinterpret_cast<HKEY>(win32handles::Insert(std::make_shared<RegistryKey>(path, std::move(*found))));
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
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
  if (!OpenKey(key) || !win32handles::Remove(reinterpret_cast<HANDLE>(key))) return ERROR_INVALID_HANDLE;
  return ERROR_SUCCESS;
}
