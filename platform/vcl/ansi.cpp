/*
 * Converts text between 8-bit ANSI strings and Qt's UTF-16 strings, one character at a time. Both
 * directions share one table for bytes 0x80 to 0x9F, while other bytes equal their code points.
 * FromAnsi stops at the first NUL, but ToAnsi copies NULs through.
 */
#include "ansi.h"

#include <array>

namespace vcl {
namespace {

// 0x80..0x9F; the unassigned bytes keep their own number.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QChar AnsiToChar(unsigned char byte) {
  return (byte >= 0x80 && byte < 0xA0) ? QChar(kHigh[byte - 0x80]) : QChar(byte);
}

char CharToAnsi(QChar ch) {
  const char16_t u = ch.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
  // The table index gives the byte back: U+20AC sits at 0, so it becomes 0x80. U+0080 is not in
  // the table and becomes '?'.
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == u) return static_cast<char>(0x80 + i);
  return '?';
}

QString FromAnsi(const AnsiString& text) {
  const std::size_t end = text.find('\0');
  const std::size_t n = end == AnsiString::npos ? text.size() : end;
  QString out(static_cast<qsizetype>(n), Qt::Uninitialized);
  for (std::size_t i = 0; i < n; ++i)
    out[static_cast<qsizetype>(i)] = AnsiToChar(static_cast<unsigned char>(text[i]));
  return out;
}

AnsiString ToAnsi(const QString& text) {
  AnsiString out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (QChar ch : text) out.push_back(CharToAnsi(ch));
  return out;
}

}  // namespace vcl
