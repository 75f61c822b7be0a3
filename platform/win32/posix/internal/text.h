// Text at the layer's edges.
//
// How it works: the A-functions take and give 8-bit text in the ANSI code page,
// Windows-1252 on this build; the host (file names, environment, argv) speaks
// UTF-8 and Wine's user.reg stores UTF-16 code units. These functions convert
// between the three. All 256 code-page bytes map to a character and back (the
// five unassigned bytes to the control points of the same number); a character
// outside the code page becomes '?'. This is the one code-page table of the
// program; the window-framework layer converts through it too.
//
// Every comparison without regard to case, in every layer, folds as Windows
// does for this code page: A-Z and À-Þ (not ×) to a-z and à-þ, Š Œ Ž to
// š œ ž, Ÿ to ÿ; nothing else changes. Host text is compared in UTF-8 here;
// code-page text (the program's strings) through lstrcmpiA, which converts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win32text {

// One code-page byte as its code point and back ('?' outside the code page).
char32_t CodePointOfAnsi(unsigned char byte);
char AnsiOfCodePoint(char32_t cp);

std::string Utf8FromAnsi(std::string_view ansi);
std::string AnsiFromUtf8(std::string_view utf8);
std::string AnsiFromUtf16(std::u16string_view utf16);
std::u16string Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view utf16);

// UTF-8 text with every letter in lower case, for case-insensitive matching.
std::string FoldCase(std::string_view utf8);
bool EqualNoCase(std::string_view a, std::string_view b);

// The number of a name made of `stem` and decimal digits ("ttyUSB3", "com2"),
// else nothing. Case counts; at most nine digits.
std::optional<int> NumberAfter(std::string_view name, std::string_view stem);

}  // namespace win32text
