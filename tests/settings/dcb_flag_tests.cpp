// The bit-field functions of the DCB's flags word.
#include <gtest/gtest.h>

#include "comsetup.h"
#include "dcb_flags_word.h"

namespace {

// One row is one read and one write: the word starts as `flags`, the field at `pos` must read as
// `read`, and storing `value` there must leave `written`.
struct FlagCase {
  const char* what;
  DWORD flags;
  std::uint8_t pos;
  std::uint8_t value;
  int read;       // GetDCBFlag before the write
  DWORD written;  // the flags word after SetDCBFlag
};

// Worked row: 0x00C8 | 0x0010 is 0x00D8, whose fDtrControl bits hold 1. Storing 2 clears those two
// bits and sets the upper one, giving 0x00E8 with the neighbours kept. A value too wide is cut to
// the field: 6 is binary 110, so fRtsControl keeps 10, which is 2.
const FlagCase kFlagCases[] = {
    {"fBinary set on an empty word", 0x0000, DCB_fBinary, 1, 0, 0x0001},
    {"fParity cleared, the rest kept", 0xFFFFFFFF, DCB_fParity, 0, 1, 0xFFFFFFFD},
    {"a one-bit field takes only bit 0 of Value", 0x0000, DCB_fOutxCtsFlow, 2, 0, 0x0000},
    {"a one-bit field with 3 stores 1", 0x0000, DCB_fOutxDsrFlow, 3, 0, 0x0008},
    {"fDtrControl 7 stores 3, nothing else changes", 0x0000, DCB_fDtrControl, 7, 0, 0x0030},
    {"fDtrControl 7 into a full word changes nothing", 0xFFFFFFFF, DCB_fDtrControl, 7, 3, 0xFFFFFFFF},
    {"fDtrControl replaced, neighbours kept", 0x00C8 | 0x0010, DCB_fDtrControl, 2, 1, 0x00C8 | 0x0020},
    {"fRtsControl 1 read, 2 written", 0x1000, DCB_fRtsControl, 2, 1, 0x2000},
    {"fRtsControl cleared, the rest kept", 0xFFFFFFFF, DCB_fRtsControl, 0, 3, 0xFFFFCFFF},
    {"fRtsControl 6 stores 2", 0x0000, DCB_fRtsControl, 6, 0, 0x2000},
    {"fOutX set among others", 0x0201, DCB_fOutX, 1, 0, 0x0301},
    {"fInX cleared", 0x0301, DCB_fInX, 0, 1, 0x0101},
    {"fAbortOnError is one bit wide", 0x8000, DCB_fAbortOnError, 3, 0, 0xC000},
    {"fDsrSensitivity is one bit wide", 0x0080, DCB_fDsrSensitivity, 3, 0, 0x00C0},
};

TEST(DcbFlags, ReadAndReplaceOneFieldOnly) {
  for (const auto& c : kFlagCases) {
    SCOPED_TRACE(c.what);
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    // A member outside the flags word, checked again after the write.
    dcb.BaudRate = 115200;
    SetDcbFlagsWord(dcb, c.flags);
    EXPECT_EQ(GetDCBFlag(dcb, c.pos), c.read);
    SetDCBFlag(dcb, c.pos, c.value);
    EXPECT_EQ(DcbFlagsWord(dcb), c.written) << std::hex << DcbFlagsWord(dcb);
    EXPECT_EQ(dcb.BaudRate, 115200u);
    // Reading back gives the value cut to the field's width: two bits for the DTR and RTS
    // controls, one bit for the other fields tested.
    EXPECT_EQ(GetDCBFlag(dcb, c.pos), c.value & (c.pos == DCB_fDtrControl || c.pos == DCB_fRtsControl ? 3 : 1));
  }
}

}  // namespace
