/*
 * Converts text by way of single code points: a decoder takes one from the input and moves the
 * position on, and an encoder or the code-page table writes it out. Each decoder call consumes at
 * least one byte or unit, so the loops end on malformed input too. Case folding takes the same
 * path, lowering each code point between decoding and encoding. Nothing keeps state between calls.
 */
#include "text.h"

#include <array>

#include "win32.h"

namespace win32text {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Windows-1252 0x80..0x9F; the unassigned bytes keep their own number.
constexpr std::array<char32_t, 32> Cp1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one code point at text[pos] and advances pos; a malformed sequence
// gives one replacement character per byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos++]);
  if (byte < 0x80) return byte;
  const int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : -1;
  // A stray continuation byte, a lead above F4 or a sequence cut off by the end of the text uses
  // up one byte only.
  if (extra < 0 || byte > 0xF4 || pos + extra > text.size()) return Replacement;
  // The mask keeps the lead byte's payload: 1F, 0F or 07 for one, two or three further bytes. E2
  // 82 AC gives 2, then 82, then 20AC, the euro sign.
  char32_t cp = byte & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    const auto cont = static_cast<unsigned char>(text[pos + i]);
    // pos still stands just past the lead byte, so the byte that broke the sequence is decoded
    // afresh and not swallowed.
    if ((cont & 0xC0) != 0x80) return Replacement;
    cp = (cp << 6) | (cont & 0x3F);
  }
  pos += extra;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u < 0xDC00; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u < 0xE000; }

// Decodes one code point of UTF-16 at text[pos]; a lone surrogate stays itself.
char32_t NextCodePoint(std::u16string_view text, std::size_t& pos) {
  const char16_t unit = text[pos++];
  // D83D DE00 gives 10000 + F400 + 200 = 1F600 (hex).
  if (IsHighSurrogate(unit) && pos < text.size() && IsLowSurrogate(text[pos]))
    return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[pos++] - 0xDC00);
  return unit;
}

char32_t LowerCase(char32_t cp) {
  if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) return cp + 0x20;
  // These lie outside the range with the fixed distance of 20 hex: three have their small letter
  // right behind them, the last has it back at FF.
  switch (cp) {
    case 0x0160:
    case 0x0152:
    case 0x017D: return cp + 1;
    case 0x0178: return 0xFF;
    default: return cp;
  }
}

}  // namespace

char32_t CodePointOfAnsi(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? Cp1252High[byte - 0x80] : byte; }

char AnsiOfCodePoint(char32_t cp) {
  // 80..9F cannot pass straight through, as most of those bytes mean other characters: the euro
  // sign becomes byte 80, while code point 80 is not in the table and gives '?'.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < Cp1252High.size(); ++i)
    if (Cp1252High[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

std::string Utf8FromAnsi(std::string_view ansi) {
  std::string out;
  for (char c : ansi) AppendUtf8(out, CodePointOfAnsi(static_cast<unsigned char>(c)));
  return out;
}

std::string AnsiFromUtf8(std::string_view utf8) {
  std::string out;
  for (std::size_t pos = 0; pos < utf8.size();) out += AnsiOfCodePoint(NextCodePoint(utf8, pos));
  return out;
}

std::string AnsiFromUtf16(std::u16string_view utf16) {
  std::string out;
  for (std::size_t pos = 0; pos < utf16.size();) out += AnsiOfCodePoint(NextCodePoint(utf16, pos));
  return out;
}

std::u16string Utf16FromUtf8(std::string_view utf8) {
  std::u16string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = NextCodePoint(utf8, pos);
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      // 1F600 less 10000 is F600: its upper bits 3D give D83D, its low ten bits 200 give DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
  std::string out;
  for (std::size_t pos = 0; pos < utf16.size();) AppendUtf8(out, NextCodePoint(utf16, pos));
  return out;
}

std::string FoldCase(std::string_view utf8) {
  std::string out;
  for (std::size_t pos = 0; pos < utf8.size();) AppendUtf8(out, LowerCase(NextCodePoint(utf8, pos)));
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return FoldCase(a) == FoldCase(b); }

std::optional<int> NumberAfter(std::string_view name, std::string_view stem) {
  // substr stops at the end of name, so a name shorter than stem simply differs.
  if (name.substr(0, stem.size()) != stem) return std::nullopt;
  const std::string_view digits = name.substr(stem.size());
  // Nine digits reach 999999999 at most, which fits an int, so the sum below cannot overflow.
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace win32text
