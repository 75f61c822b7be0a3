/*
 * Turns the text of a Wine registry file into a map from case-folded key paths to their values.
 * Parse splits the text into lines and walks them once, with a pointer to the key that the last
 * section line opened; value lines go to that key. The Take functions are small scanners that
 * share one convention: they move the caller's position, view or line index past what they
 * consumed, so each continues where the one before stopped. Malformed sections and values are
 * skipped without an error. The line views point into the caller's text, which must stay alive
 * during the parse.
 */
#include "userreg.h"

#include <optional>

#include "text.h"

namespace userreg {
namespace {

constexpr std::string_view Header = "WINE REGISTRY Version 2";

// Splits at '\n' and drops one '\r' before it, so CRLF text compares equal to the header too. A
// final newline adds no empty line, while blank lines inside the text are kept.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// Gives -1 for a character that is no digit of the base; the 99 is simply above both bases in use.
// '9' is 9 in base 16 but -1 in base 8.
int DigitValue(char c, int base) {
  const int value = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : 99;
  return value < base ? value : -1;
}

// Reads up to maxDigits digits of the base at pos; nothing when there is none.
std::optional<unsigned> ReadNumber(std::string_view s, std::size_t& pos, int base, int maxDigits) {
  // Cannot overflow with the limits used here: eight hex digits just fill 32 bits. pos moves only
  // past digits, so it is unchanged when nothing is returned.
  unsigned value = 0;
  int digits = 0;
  while (digits < maxDigits && pos < s.size() && DigitValue(s[pos], base) >= 0) {
    value = value * base + DigitValue(s[pos++], base);
    ++digits;
  }
  return digits ? std::optional<unsigned>(value) : std::nullopt;
}

std::size_t Utf8SequenceLength(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The character at pos, raw UTF-8, as UTF-16.
std::u16string TakeCharacter(std::string_view s, std::size_t& pos) {
  // Cut to what is left, so a sequence truncated at the end of the line is not read past. The
  // length is at least 1, which keeps the callers' loops moving.
  const std::size_t length = std::min(Utf8SequenceLength(static_cast<unsigned char>(s[pos])), s.size() - pos);
  const std::u16string units = win32text::Utf16FromUtf8(s.substr(pos, length));
  pos += length;
  return units;
}

// The escape whose backslash was just passed.
std::u16string TakeEscape(std::string_view s, std::size_t& pos) {
  // A lone backslash at the end of the line stands for itself.
  if (pos >= s.size()) return u"\\";
  switch (s[pos]) {
    case 'a': ++pos; return u"\a";
    case 'b': ++pos; return u"\b";
    case 't': ++pos; return u"\t";
    case 'n': ++pos; return u"\n";
    case 'v': ++pos; return u"\v";
    case 'f': ++pos; return u"\f";
    case 'r': ++pos; return u"\r";
    case 'e': ++pos; return u"\x1b";
    case 'x': {
      // Works on a copy of pos, so that "\x" without a hex digit leaves pos on the 'x', which is
      // then taken as a plain character.
      std::size_t digits = pos + 1;
      if (const auto unit = ReadNumber(s, digits, 16, 4)) {
        pos = digits;
        return std::u16string(1, static_cast<char16_t>(*unit));
      }
      break;
    }
    default:
      // Up to three octal digits: "\101" is 'A' and "\0" a NUL. Anything else, the quote and the
      // backslash included, falls through to stand for itself.
      if (const auto unit = ReadNumber(s, pos, 8, 3)) return std::u16string(1, static_cast<char16_t>(*unit));
  }
  return TakeCharacter(s, pos);
}

// Text from pos up to the unescaped close character, which is passed.
std::optional<std::u16string> TakeEscaped(std::string_view s, std::size_t& pos, char close) {
  std::u16string text;
  while (pos < s.size()) {
    const char c = s[pos];
    if (c == close) {
      ++pos;
      return text;
    }
    // The escape is taken whole, so an escaped close character never reaches the test above and
    // does not end the text.
    if (c == '\\') {
      ++pos;
      text += TakeEscape(s, pos);
    } else {
      text += TakeCharacter(s, pos);
    }
  }
  return std::nullopt;
}

std::vector<std::uint8_t> StringData(std::u16string text) {
  // Adds the terminator that the file leaves out: "A" becomes 41 00 00 00. A multi-string written
  // as "a\0b\0" has its own NULs and gets the closing one here.
  text += u'\0';
  std::vector<std::uint8_t> data;
  for (char16_t unit : text) {
    data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    data.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return data;
}

bool TakePrefix(std::string_view& s, std::string_view prefix) {
  if (!s.starts_with(prefix)) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// "(N):" after str or hex: the type N in hex; plain ":" gives fallback.
std::optional<DWORD> TakeType(std::string_view& s, DWORD fallback) {
  if (TakePrefix(s, ":")) return fallback;
  // Starts after the '('. For "(7):" the number ends at pos 2, "):" follows, and four characters
  // are removed.
  std::size_t pos = 1;
  if (!s.starts_with('(')) return std::nullopt;
  const auto type = ReadNumber(s, pos, 16, 8);
  if (!type || s.substr(pos, 2) != "):") return std::nullopt;
  s.remove_prefix(pos + 2);
  return *type;
}

// Byte list "00,01,..." that goes on over the following lines while one ends
// in a backslash; line is advanced past the lines taken.
std::vector<std::uint8_t> TakeHexList(std::string_view s, const std::vector<std::string_view>& lines,
                                      std::size_t& line) {
  std::vector<std::uint8_t> data;
  for (;;) {
    std::size_t pos = 0;
    while (pos < s.size()) {
      if (const auto byte = ReadNumber(s, pos, 16, 2))
        data.push_back(static_cast<std::uint8_t>(*byte));
      else
        ++pos;  // commas and blanks
    }
    // The trailing backslash was skipped above like a comma. On the last line there is nothing to
    // go on with, so the bytes read so far are returned.
    if (!s.ends_with('\\') || line + 1 >= lines.size()) return data;
    s = lines[++line];
  }
}

std::optional<Value> TakeValueData(std::string_view s, const std::vector<std::string_view>& lines, std::size_t& line) {
  // Skips the opening quote; both string branches use it only once s is known to start with one.
  std::size_t pos = 1;
  if (s.starts_with('"')) {
    if (const auto text = TakeEscaped(s, pos, '"')) return Value{REG_SZ, StringData(*text)};
  } else if (TakePrefix(s, "str")) {
    const auto type = TakeType(s, REG_SZ);
    if (type && s.starts_with('"'))
      if (const auto text = TakeEscaped(s, pos, '"')) return Value{*type, StringData(*text)};
  } else if (TakePrefix(s, "dword:")) {
    std::size_t digits = 0;
    // Stored little-endian whatever the host: dword:0000000a gives 0a 00 00 00.
    if (const auto number = ReadNumber(s, digits, 16, 8))
      return Value{REG_DWORD,
                   {static_cast<std::uint8_t>(*number), static_cast<std::uint8_t>(*number >> 8),
                    static_cast<std::uint8_t>(*number >> 16), static_cast<std::uint8_t>(*number >> 24)}};
  } else if (TakePrefix(s, "hex")) {
    if (const auto type = TakeType(s, REG_BINARY)) return Value{*type, TakeHexList(s, lines, line)};
  }
  return std::nullopt;
}

// The value line's name: "" for @, else the quoted name; s is left after '='.
std::optional<std::string> TakeValueName(std::string_view& s) {
  std::optional<std::string> name;
  // Just past the '@' or the opening quote, so the test for '=' below serves both forms. The
  // caller has made sure that s starts with one of them.
  std::size_t pos = 1;
  if (s.starts_with('@')) {
    name = "";
  } else if (const auto quoted = TakeEscaped(s, pos, '"')) {
    name = win32text::FoldCase(win32text::Utf8FromUtf16(*quoted));
  }
  if (!name || pos >= s.size() || s[pos] != '=') return std::nullopt;
  s.remove_prefix(pos + 1);
  return name;
}

// Creates the parents first: "a\b\c" adds "a" and "a\b" before the key itself. Existing keys keep
// their values, and the reference stays valid through later insertions because Hive is a std::map.
Key& AddKey(Hive& hive, const std::string& path) {
  for (std::size_t cut = path.find('\\'); cut != std::string::npos; cut = path.find('\\', cut + 1))
    hive[path.substr(0, cut)];
  return hive[path];
}

}  // namespace

std::string KeyPath(std::string_view path) {
  std::string joined;
  // Runs with start equal to the size too, which yields an empty component that is dropped, so
  // "\A\\B\" becomes "a\b" and an empty path stays "".
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    if (end > start) {
      if (!joined.empty()) joined += '\\';
      joined += win32text::FoldCase(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return joined;
}

Hive Parse(std::string_view text) {
  Hive hive{{"", Key{}}};
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.empty() || lines.front() != Header) return hive;
  Key* key = nullptr;
  for (std::size_t line = 1; line < lines.size(); ++line) {
    std::string_view s = lines[line];
    if (s.starts_with('[')) {
      std::size_t pos = 1;
      const auto path = TakeEscaped(s, pos, ']');
      // A section without its closing bracket clears key, so the values under it are dropped
      // instead of landing in the section before.
      key = path ? &AddKey(hive, KeyPath(win32text::Utf8FromUtf16(*path))) : nullptr;
    } else if (key && (s.starts_with('"') || s.starts_with('@'))) {
      const auto name = TakeValueName(s);
      if (!name) continue;
      // May move line past the continuation lines of a hex list, so the loop does not see them
      // again. A name that occurs twice in a key keeps its last readable value.
      if (auto value = TakeValueData(s, lines, line)) key->values[*name] = std::move(*value);
    }
  }
  return hive;
}

}  // namespace userreg
