// The bit fields of DCB and COMSTAT sit where Win32's documented layout puts
// them: in the 32-bit word at byte 8 of a DCB and at byte 0 of a COMSTAT, from
// bit 0 up. (Member offsets and sizes are checked where win32.h declares them.)
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "dcb_flags_word.h"
#include "win32.h"

namespace {

TEST(Win32Layout, DcbBitFieldsInTheFlagsWord) {
  const struct {
    const char* field;
    std::function<void(DCB&)> fill;  // sets the field to all ones
    DWORD word;
  } cases[] = {
      {"fBinary", [](DCB& d) { d.fBinary = 1; }, 0x00000001},
      {"fParity", [](DCB& d) { d.fParity = 1; }, 0x00000002},
      {"fOutxCtsFlow", [](DCB& d) { d.fOutxCtsFlow = 1; }, 0x00000004},
      {"fOutxDsrFlow", [](DCB& d) { d.fOutxDsrFlow = 1; }, 0x00000008},
      {"fDtrControl", [](DCB& d) { d.fDtrControl = 3; }, 0x00000030},
      {"fDsrSensitivity", [](DCB& d) { d.fDsrSensitivity = 1; }, 0x00000040},
      {"fTXContinueOnXoff", [](DCB& d) { d.fTXContinueOnXoff = 1; }, 0x00000080},
      {"fOutX", [](DCB& d) { d.fOutX = 1; }, 0x00000100},
      {"fInX", [](DCB& d) { d.fInX = 1; }, 0x00000200},
      {"fErrorChar", [](DCB& d) { d.fErrorChar = 1; }, 0x00000400},
      {"fNull", [](DCB& d) { d.fNull = 1; }, 0x00000800},
      {"fRtsControl", [](DCB& d) { d.fRtsControl = 3; }, 0x00003000},
      {"fAbortOnError", [](DCB& d) { d.fAbortOnError = 1; }, 0x00004000},
      {"fDummy2", [](DCB& d) { d.fDummy2 = 0x1FFFF; }, 0xFFFF8000},
  };
  for (const auto& c : cases) {
    DCB dcb{};
    c.fill(dcb);
    EXPECT_EQ(DcbFlagsWord(dcb), c.word) << c.field;
    DCB others{};
    SetDcbFlagsWord(others, c.word);
    EXPECT_EQ(std::memcmp(&dcb, &others, sizeof dcb), 0) << c.field << ": nothing outside the word";
  }
}

TEST(Win32Layout, ComstatBitFieldsInTheFirstWord) {
  const struct {
    const char* field;
    std::function<void(COMSTAT&)> fill;
    DWORD word;
  } cases[] = {
      {"fCtsHold", [](COMSTAT& s) { s.fCtsHold = 1; }, 0x00000001},
      {"fDsrHold", [](COMSTAT& s) { s.fDsrHold = 1; }, 0x00000002},
      {"fRlsdHold", [](COMSTAT& s) { s.fRlsdHold = 1; }, 0x00000004},
      {"fXoffHold", [](COMSTAT& s) { s.fXoffHold = 1; }, 0x00000008},
      {"fXoffSent", [](COMSTAT& s) { s.fXoffSent = 1; }, 0x00000010},
      {"fEof", [](COMSTAT& s) { s.fEof = 1; }, 0x00000020},
      {"fTxim", [](COMSTAT& s) { s.fTxim = 1; }, 0x00000040},
      {"fReserved", [](COMSTAT& s) { s.fReserved = 0x1FFFFFF; }, 0xFFFFFF80},
  };
  for (const auto& c : cases) {
    COMSTAT stat{};
    c.fill(stat);
    DWORD word = 0;
    std::memcpy(&word, &stat, sizeof word);
    EXPECT_EQ(word, c.word) << c.field;
    EXPECT_EQ(stat.cbInQue, 0u) << c.field;
    EXPECT_EQ(stat.cbOutQue, 0u) << c.field;
  }
}

}  // namespace
