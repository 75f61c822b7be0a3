// Wine's user.reg text format, parsed into keys and values.
//
// How it works: the file starts with "WINE REGISTRY Version 2"; a section
// "[path] <seconds>" opens a key (components separated by "\\", the number
// optional), and the lines below it are its values: "name"= or @= (the
// default value), then "text" or str:"" (REG_SZ), str(2):"" (REG_EXPAND_SZ),
// str(7):"" (REG_MULTI_SZ), dword:, hex: or hex(N): (type N, the list going on
// over lines that end in ",\"). Lines starting with ';' are comments, '#'
// lines metadata. Strings take Wine's escapes (\\ \" \a \b \t \n \v \f \r \e,
// octal \1..\377, \xH..\xHHHH as a UTF-16 unit; any other \q is q) and raw
// UTF-8. String values are kept as Wine keeps them, UTF-16LE with their NULs.
// Key paths and value names are case-folded; every prefix of a section's path
// is a key too. A key's prefixes are found through its path, never stored
// apart, so a deep path costs time and memory in its length, not its square.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32.h"

namespace userreg {

struct Value {
  DWORD type = REG_NONE;
  std::vector<std::uint8_t> data;
};

struct Key {
  std::map<std::string, Value> values;  // by case-folded name; "" is the default value
};

// A larger user.reg is not read (Wine's own stay far below: a few MiB).
constexpr std::int64_t MaxFileSize = std::int64_t{64} << 20;

// Calls onSection with each section's KeyPath(), in file order, and onValue
// with each value below it when onSection wanted them. A file without the
// header line holds nothing.
void Scan(std::string_view text, const std::function<bool(const std::string& path)>& onSection,
          const std::function<void(std::string name, Value value)>& onValue);

// The key at a KeyPath(): the values of the sections of that path, later ones
// winning; no values for a key that is only a prefix of a section's path;
// nothing when there is no such key. The root is always there. Only this key
// is kept, so a file of many sections costs no more memory than one.
std::optional<Key> ReadKey(std::string_view text, const std::string& path);

// Case-folded UTF-8 path, components joined by one '\', empty ones dropped.
std::string KeyPath(std::string_view path);

}  // namespace userreg
