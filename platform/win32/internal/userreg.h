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
// Key paths and value names are stored case-folded; every prefix of a
// section's path is a key too.
#pragma once

#include <cstdint>
#include <map>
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

using Hive = std::map<std::string, Key>;  // by KeyPath(); "" is the root

// A larger user.reg is not read (Wine's own stay far below: a few MiB).
constexpr std::int64_t MaxFileSize = std::int64_t{64} << 20;

// A file without the header line gives a hive with only the root.
Hive Parse(std::string_view text);

// Case-folded UTF-8 path, components joined by one '\', empty ones dropped.
std::string KeyPath(std::string_view path);

}  // namespace userreg
