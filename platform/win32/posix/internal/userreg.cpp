#include "userreg.h"

#include <functional>
#include <optional>

#include "text.h"

namespace userreg {
namespace {

constexpr std::string_view Header = "WINE REGISTRY Version 2";

// The text's lines one at a time, without "\n" or "\r\n": a file of blank
// lines costs no more memory than one line.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : Rest(text) {}

  std::optional<std::string_view> Next() {
    if (Rest.empty()) return std::nullopt;
    const std::size_t end = std::min(Rest.find('\n'), Rest.size());
    std::string_view line = Rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    Rest.remove_prefix(std::min(end + 1, Rest.size()));
    return line;
  }

 private:
  std::string_view Rest;
};

int DigitValue(char c, int base) {
  const int value = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : 99;
  return value < base ? value : -1;
}

// Reads up to maxDigits digits of the base at pos; nothing when there is none.
std::optional<unsigned> ReadNumber(std::string_view s, std::size_t& pos, int base, int maxDigits) {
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
  const std::size_t length = std::min(Utf8SequenceLength(static_cast<unsigned char>(s[pos])), s.size() - pos);
  const std::u16string units = win32text::Utf16FromUtf8(s.substr(pos, length));
  pos += length;
  return units;
}

// The escape whose backslash was just passed.
std::u16string TakeEscape(std::string_view s, std::size_t& pos) {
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
      std::size_t digits = pos + 1;
      if (const auto unit = ReadNumber(s, digits, 16, 4)) {
        pos = digits;
        return std::u16string(1, static_cast<char16_t>(*unit));
      }
      break;
    }
    default:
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
    if (c == '\\') {
      ++pos;
      text += TakeEscape(s, pos);
    } else {
      const unsigned char byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {  // the common case, kept cheap: a file of them reads in about a second
        text += static_cast<char16_t>(byte);
        ++pos;
      } else {
        text += TakeCharacter(s, pos);
      }
    }
  }
  return std::nullopt;
}

std::vector<std::uint8_t> StringData(std::u16string text) {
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
  std::size_t pos = 1;
  if (!s.starts_with('(')) return std::nullopt;
  const auto type = ReadNumber(s, pos, 16, 8);
  if (!type || s.substr(pos, 2) != "):") return std::nullopt;
  s.remove_prefix(pos + 2);
  return *type;
}

// Byte list "00,01,..." that goes on over the following lines while one ends
// in a backslash; the reader is advanced past the lines taken.
std::vector<std::uint8_t> TakeHexList(std::string_view s, LineReader& lines) {
  std::vector<std::uint8_t> data;
  for (;;) {
    std::size_t pos = 0;
    while (pos < s.size()) {
      if (const auto byte = ReadNumber(s, pos, 16, 2))
        data.push_back(static_cast<std::uint8_t>(*byte));
      else
        ++pos;  // commas and blanks
    }
    if (!s.ends_with('\\')) return data;
    const auto next = lines.Next();
    if (!next) return data;
    s = *next;
  }
}

std::optional<Value> TakeValueData(std::string_view s, LineReader& lines) {
  std::size_t pos = 1;
  if (s.starts_with('"')) {
    if (const auto text = TakeEscaped(s, pos, '"')) return Value{REG_SZ, StringData(*text)};
  } else if (TakePrefix(s, "str")) {
    const auto type = TakeType(s, REG_SZ);
    if (type && s.starts_with('"'))
      if (const auto text = TakeEscaped(s, pos, '"')) return Value{*type, StringData(*text)};
  } else if (TakePrefix(s, "dword:")) {
    std::size_t digits = 0;
    if (const auto number = ReadNumber(s, digits, 16, 8))
      return Value{REG_DWORD,
                   {static_cast<std::uint8_t>(*number), static_cast<std::uint8_t>(*number >> 8),
                    static_cast<std::uint8_t>(*number >> 16), static_cast<std::uint8_t>(*number >> 24)}};
  } else if (TakePrefix(s, "hex")) {
    if (const auto type = TakeType(s, REG_BINARY)) return Value{*type, TakeHexList(s, lines)};
  }
  return std::nullopt;
}

// The value line's name: "" for @, else the quoted name; s is left after '='.
std::optional<std::string> TakeValueName(std::string_view& s) {
  std::optional<std::string> name;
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

}  // namespace

std::string KeyPath(std::string_view path) {
  std::string joined;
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

void Scan(std::string_view text, const std::function<bool(const std::string& path)>& onSection,
          const std::function<void(std::string name, Value value)>& onValue) {
  LineReader lines(text);
  if (lines.Next() != Header) return;
  enum class Values { OutsideSections, Unwanted, Wanted } values = Values::OutsideSections;
  while (const auto line = lines.Next()) {
    std::string_view s = *line;
    if (s.starts_with('[')) {
      std::size_t pos = 1;
      const auto path = TakeEscaped(s, pos, ']');
      values = !path                                                 ? Values::OutsideSections
               : onSection(KeyPath(win32text::Utf8FromUtf16(*path))) ? Values::Wanted
                                                                     : Values::Unwanted;
    } else if (values != Values::OutsideSections && (s.starts_with('"') || s.starts_with('@'))) {
      // Taken even when unwanted: a hex list's further lines are no sections.
      auto name = TakeValueName(s);
      if (!name) continue;
      auto value = TakeValueData(s, lines);
      if (value && values == Values::Wanted) onValue(std::move(*name), std::move(*value));
    }
  }
}

std::optional<Key> ReadKey(std::string_view text, const std::string& path) {
  std::optional<Key> key;
  if (path.empty()) key.emplace();
  const std::string below = path + '\\';
  Scan(
      text,
      [&](const std::string& section) {
        if (section != path && !section.starts_with(below)) return false;
        if (!key) key.emplace();
        return section == path;
      },
      [&](std::string name, Value value) { key->values[std::move(name)] = std::move(value); });
  return key;
}

}  // namespace userreg
