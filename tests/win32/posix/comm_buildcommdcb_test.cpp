/*
 * Checks how BuildCommDCBA turns a mode string into DCB fields, in both the key=value form and the
 * short comma form. Accepted strings are applied to a DCB already filled with unusual values, so a
 * row can tell a field the call sets from one it leaves alone. Refused strings must leave the
 * whole record as it was, and very long strings must still end with the listed result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "win32.h"

namespace {

// One row: a mode string and the DCB fields expected after it. outX is checked against both fOutX
// and fInX. dtr and rts hold the two-bit control values: 0 disable, 1 enable, 2 handshake and, for
// RTS, 3 toggle.
struct Expect {
  const char* mode;
  DWORD baud;
  BYTE size, parity, stop;
  DWORD outX, dtr, rts, ctsFlow;
};

// Starts from a DCB holding other values, so each case shows what the string
// changed and what BuildCommDCB sets on its own.
DCB Start() {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  dcb.BaudRate = 1234;
  dcb.ByteSize = 7;
  dcb.Parity = MARKPARITY;
  dcb.StopBits = TWOSTOPBITS;
  // These start at 1 so that a later 0 in fOutX, fInX or fOutxCtsFlow proves that the call cleared
  // it. fNull has no key in any row and must survive.
  dcb.fOutX = dcb.fInX = dcb.fOutxCtsFlow = dcb.fNull = 1;
  dcb.XonChar = 'a';
  return dcb;
}

TEST(BuildCommDcb, ModeStrings) {
  // A setting left out keeps its value from Start(): "baud=57600" still has 7 data bits, mark
  // parity and two stop bits. Short rates are expanded, so 96 gives 9600, but 110 stays 110 and
  // does not change the stop bits. In the comma form a final x turns on XON/XOFF both ways, while
  // p turns on CTS flow with DTR and RTS handshakes.
  const Expect cases[] = {
      {"baud=9600 parity=N data=8 stop=1", 9600, 8, NOPARITY, ONESTOPBIT, 0, 1, 1, 0},
      {"BAUD=115200 PARITY=e DATA=7 STOP=2", 115200, 7, EVENPARITY, TWOSTOPBITS, 0, 1, 1, 0},
      {"baud=57600", 57600, 7, MARKPARITY, TWOSTOPBITS, 0, 1, 1, 0},
      {"parity=s data=5 stop=1.5", 1234, 5, SPACEPARITY, ONE5STOPBITS, 0, 1, 1, 0},
      {"baud=96 parity=o", 9600, 7, ODDPARITY, TWOSTOPBITS, 0, 1, 1, 0},
      {"baud=110", 110, 7, MARKPARITY, TWOSTOPBITS, 0, 1, 1, 0},
      {"baud=110 stop=1", 110, 7, MARKPARITY, ONESTOPBIT, 0, 1, 1, 0},
      {"baud=9600 xon=on dtr=off rts=hs octs=on", 9600, 7, MARKPARITY, TWOSTOPBITS, 1, 0, 2, 1},
      {"dtr=hs rts=tg to=on odsr=off idsr=off", 1234, 7, MARKPARITY, TWOSTOPBITS, 0, 2, 3, 0},
      {"COM3: baud=19200 data=8", 19200, 8, MARKPARITY, TWOSTOPBITS, 0, 1, 1, 0},
      {"9600,n,8,1", 9600, 8, NOPARITY, ONESTOPBIT, 0, 1, 1, 0},
      {"96,E,7,2", 9600, 7, EVENPARITY, TWOSTOPBITS, 0, 1, 1, 0},
      {"2400,,8", 2400, 8, MARKPARITY, TWOSTOPBITS, 0, 1, 1, 0},
      {"9600,n,8,1,x", 9600, 8, NOPARITY, ONESTOPBIT, 1, 1, 1, 0},
      {"9600,n,8,1,p", 9600, 8, NOPARITY, ONESTOPBIT, 0, 2, 2, 1},
  };
  for (const Expect& c : cases) {
    DCB dcb = Start();
    ASSERT_TRUE(BuildCommDCBA(c.mode, &dcb)) << c.mode;
    EXPECT_EQ(dcb.BaudRate, c.baud) << c.mode;
    EXPECT_EQ(dcb.ByteSize, c.size) << c.mode;
    EXPECT_EQ(dcb.Parity, c.parity) << c.mode;
    EXPECT_EQ(dcb.StopBits, c.stop) << c.mode;
    // Start() leaves fBinary at 0, so the 1 comes from the call.
    EXPECT_EQ(dcb.fBinary, 1u) << c.mode;
    EXPECT_EQ(dcb.fOutX, c.outX) << c.mode;
    EXPECT_EQ(dcb.fInX, c.outX) << c.mode;
    EXPECT_EQ(dcb.fDtrControl, c.dtr) << c.mode;
    EXPECT_EQ(dcb.fRtsControl, c.rts) << c.mode;
    EXPECT_EQ(dcb.fOutxCtsFlow, c.ctsFlow) << c.mode;
    EXPECT_EQ(dcb.fNull, 1u) << c.mode << ": not named, so kept";
    EXPECT_EQ(dcb.XonChar, 'a') << c.mode;
  }
}

TEST(BuildCommDcb, BadStringsFailAndLeaveTheDcb) {
  const char* const cases[] = {
      "baud=fast",    "parity=x",           "data=4", "data=9", "stop=3", "speed=9600", "baud=9600 dtr=maybe", "baud",
      "9600,n,8,1,z", "9600,n,8,1,x,extra", "xon=yes"};
  const DCB start = Start();
  for (const char* mode : cases) {
    DCB dcb = start;
    SetLastError(0);
    EXPECT_FALSE(BuildCommDCBA(mode, &dcb)) << mode;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << mode;
    EXPECT_EQ(dcb.BaudRate, 1234u) << mode;
    // Comparing all bytes also catches a half-applied string: "baud=9600 dtr=maybe" begins with a
    // good setting, yet the rate must stay 1234.
    EXPECT_EQ(std::memcmp(&dcb, &start, sizeof dcb), 0) << mode;
  }
}

// No input may crash or hang the parser, however long.
TEST(BuildCommDcb, LongInputsEndWithAResult) {
  const struct {
    // Printed on failure in place of the mode, which is too long to be readable. The blanks-only
    // row expects TRUE: a string without settings is accepted.
    const char* what;
    std::string mode;
    BOOL result;
  } cases[] = {
      {"50,000 blanks", std::string(50'000, ' '), TRUE},
      {"blanks around a setting", std::string(50'000, ' ') + "baud=9600" + std::string(50'000, '\t'), TRUE},
      {"a long run of commas", std::string(50'000, ','), FALSE},
      {"a port name with 50,000 digits", "com" + std::string(50'000, '7') + ": baud=9600", TRUE},
      {"a key of 50,000 letters", std::string(50'000, 'b') + "=1", FALSE},
  };
  for (const auto& c : cases) {
    DCB dcb = Start();
    EXPECT_EQ(BuildCommDCBA(c.mode.c_str(), &dcb), c.result) << c.what;
  }
}

}  // namespace
