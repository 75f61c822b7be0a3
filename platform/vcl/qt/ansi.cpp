/*
 * Converts strings one unit at a time in both directions, so no state carries over between
 * characters.
 */
#include "ansi.h"

#include "text.h"

namespace vcl {

// Every character of the code page lies in the Basic Multilingual Plane.
QChar AnsiToChar(unsigned char byte) { return QChar(static_cast<char16_t>(win32text::CodePointOfAnsi(byte))); }

char CharToAnsi(QChar ch) { return win32text::AnsiOfCodePoint(ch.unicode()); }

QString FromAnsi(const AnsiString& text) {
  const std::size_t end = text.find('\0');
  const std::size_t n = end == AnsiString::npos ? text.size() : end;
  // Left uninitialized because the loop writes all n characters.
  QString out(static_cast<qsizetype>(n), Qt::Uninitialized);
  for (std::size_t i = 0; i < n; ++i) out[static_cast<qsizetype>(i)] = AnsiToChar(static_cast<unsigned char>(text[i]));
  return out;
}

AnsiString ToAnsi(const QString& text) {
  AnsiString out;
  out.reserve(static_cast<std::size_t>(text.size()));
  // A character beyond the Basic Multilingual Plane is two QChars and so becomes two bytes.
  for (QChar ch : text) out.push_back(CharToAnsi(ch));
  return out;
}

}  // namespace vcl
