/*
 * Rewrites one argument at a time from Windows names to host names, and builds a window title from
 * the untranslated words. TranslateArgument tries a port name, then -P with a port, then a memory
 * operation, then a plain path, and returns the argument unchanged if none fits. Lookups go
 * through the caller's resolvers, and no state is kept between calls.
 */
#include "translate.h"

#include <cctype>

#include "text.h"

namespace cmdtranslate {
namespace {

// The cast matters because isalpha is undefined for negative values, which a plain char can hold.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveAt(std::string_view text, std::size_t pos) {
  // "C:" and "C:\x" count as a drive, "C:x" does not.
  return pos + 1 < text.size() && IsLetter(text[pos]) && text[pos + 1] == ':' &&
         (pos + 2 == text.size() || IsSeparator(text[pos + 2]));
}

bool LooksLikeWindowsPath(std::string_view arg) {
  return arg.find('\\') != std::string_view::npos || IsDriveAt(arg, 0);
}

// Length of a leading "memtype:op:" (op r, w or v), 0 when there is none.
std::size_t MemoryOperationLength(std::string_view arg) {
  const std::size_t colon = arg.find(':');
  // In "flash:w:a.hex" the first colon is at 5 and the second at 7, so the result is 8, where the
  // file name begins.
  if (colon == 0 || colon == std::string_view::npos || colon + 2 >= arg.size() || arg[colon + 2] != ':') return 0;
  for (std::size_t i = 0; i < colon; ++i)
    if (!std::isalnum(static_cast<unsigned char>(arg[i])) && arg[i] != '_' && arg[i] != '-') return 0;
  const std::string op = win32text::FoldCase(arg.substr(colon + 1, 1));
  return op == "r" || op == "w" || op == "v" ? colon + 3 : 0;
}

// Length of a trailing ":f" format letter of a memory operation's file.
std::size_t FormatSuffixLength(std::string_view file) {
  // At least two characters must stand before the colon: "ab:i" has a suffix, "a:i" has none.
  const bool suffix = file.size() > 2 && file[file.size() - 2] == ':' && IsLetter(file.back()) && file.size() - 2 > 1;
  return suffix ? 2 : 0;
}

// The path from its last drive letter that follows a separator, if any.
std::string_view FromLastDrive(std::string_view path) {
  // Scans backwards from the end and stops at 1, so pos - 1 stays valid. In "..\D:\hex\a.hex" it
  // stops at 3 and returns "D:\hex\a.hex".
  for (std::size_t pos = path.size(); pos-- > 1;)
    if (IsSeparator(path[pos - 1]) && IsDriveAt(path, pos)) return path.substr(pos);
  return path;
}

std::string TranslatePath(std::string_view path, const Resolvers& resolve) {
  if (const auto host = resolve.hostPath(std::string(FromLastDrive(path)))) return *host;
  // The fallback keeps the whole path, including what stood before the last drive.
  std::string passed(path);
  for (char& c : passed)
    if (c == '\\') c = '/';
  return passed;
}

std::optional<std::string> PortDevice(std::string_view word, const Resolvers& resolve) {
  const auto port = ComPortNumber(word);
  return port ? resolve.portDevice(*port) : std::nullopt;
}

}  // namespace

std::optional<int> ComPortNumber(std::string_view word) {
  if (word.starts_with("\\\\.\\")) word.remove_prefix(4);
  if (word.ends_with(':')) word.remove_suffix(1);
  // Six characters leave room for three digits, so the number cannot exceed 999 or overflow.
  if (!win32text::EqualNoCase(word.substr(0, 3), "com") || word.size() == 3 || word.size() > 6) return std::nullopt;
  int number = 0;
  for (char c : word.substr(3)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    number = number * 10 + (c - '0');
  }
  // COM0 is rejected here.
  return number > 0 ? std::optional(number) : std::nullopt;
}

std::string TranslateArgument(const std::string& arg, const Resolvers& resolve) {
  if (const auto device = PortDevice(arg, resolve)) return *device;
  if (arg.starts_with("-P"))
    if (const auto device = PortDevice(std::string_view(arg).substr(2), resolve)) return "-P" + *device;
  // Must come before the path test: "flash:w:C:\a.hex:i" holds a backslash and would otherwise be
  // translated as one path, prefix and suffix included.
  if (const std::size_t op = MemoryOperationLength(arg)) {
    const std::string_view file = std::string_view(arg).substr(op);
    const std::size_t format = FormatSuffixLength(file);
    return arg.substr(0, op) + TranslatePath(file.substr(0, file.size() - format), resolve) +
           std::string(file.substr(file.size() - format));
  }
  if (LooksLikeWindowsPath(arg)) return TranslatePath(arg, resolve);
  return arg;
}

std::string WindowTitle(const std::vector<std::string>& words) {
  if (words.empty()) return "";
  // With no separator find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole
  // word.
  std::string name = words.front().substr(words.front().find_last_of("\\/:") + 1);
  if (name.size() > 4 && win32text::EqualNoCase(std::string_view(name).substr(name.size() - 4), ".exe"))
    name.resize(name.size() - 4);
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (!words[i].starts_with("-P")) continue;
    // "-PCOM3" carries the port itself, while a bare "-P" takes the next word, or nothing at the
    // end. If that is no COM port, the search continues.
    const std::string port = words[i].size() > 2 ? words[i].substr(2) : i + 1 < words.size() ? words[i + 1] : "";
    if (const auto number = ComPortNumber(port)) return name + " - COM" + std::to_string(*number);
  }
  return name;
}

}  // namespace cmdtranslate
