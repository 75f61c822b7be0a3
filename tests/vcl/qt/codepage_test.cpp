/*
 * Checks the conversion between Windows-1252 bytes and Qt characters, first byte by byte and then
 * through the text of an edit control.
 */
#include <gtest/gtest.h>

#include "ansi.h"
#include "stdctrls.h"
#include "vcl_test_support.h"

#include <QLineEdit>

namespace {

// The code points Windows-1252 gives to 0x80..0x9F (unassigned: the same number).
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

TEST(CodePage, EveryByteMapsToItsCharacterAndBack) {
  for (int byte = 0; byte < 256; ++byte) {
    const char16_t expected = (byte >= 0x80 && byte < 0xA0) ? kHigh[byte - 0x80] : char16_t(byte);
    const QChar ch = vcl::AnsiToChar(static_cast<unsigned char>(byte));
    EXPECT_EQ(ch.unicode(), expected) << "byte " << byte;
    // Unassigned bytes such as 0x81 must come back too, so no byte turns into a question mark.
    EXPECT_EQ(static_cast<unsigned char>(vcl::CharToAnsi(ch)), byte) << "byte " << byte;
  }
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // 0x20AD is the neighbour of the euro sign at 0x20AC, so only an exact match may convert.
  for (char16_t u : {0x0100, 0x20AD, 0x4E2D, 0xFFFD}) EXPECT_EQ(vcl::CharToAnsi(QChar(u)), '?') << int(u);
}

TEST(CodePage, ControlTextsRoundTripAllBytesAndEndAtNul) {
  TEdit edit(nullptr);
  AnsiString all;
  // Starts at 1, because a NUL would end the control's text.
  for (int byte = 1; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  edit.SetText(all);
  EXPECT_EQ(edit.Text(), all);
  // With byte 1 at index 0, byte 0x80 stands at 0x7F.
  EXPECT_EQ(static_cast<QLineEdit*>(W(&edit))->text().at(0x80 - 1), QChar(0x20AC));
  edit.SetText(AnsiString("ab\0cd", 5));
  EXPECT_EQ(edit.Text(), "ab");
}

}  // namespace
