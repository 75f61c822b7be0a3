/*
 * Checks the translation of a DCB into Linux serial settings by TermiosFromDcb, without opening a
 * device. A helper builds a valid DCB, and each table varies one aspect: rate, frame format, or
 * handshake and line flags. The result tests false when the DCB cannot be expressed, so the tests
 * assert it before reading its fields.
 */
#include <gtest/gtest.h>

#include "dcb_flags_word.h"
#include "dcb_termios.h"

namespace {

// The defaults give 9600 baud, 8 data bits, no parity and one stop bit, with a flags word of 1,
// which is fBinary alone. XonChar and XoffChar must differ, because a DCB using XON/XOFF with
// equal characters is refused.
DCB Dcb(DWORD baud = 9600, BYTE size = 8, BYTE parity = NOPARITY, BYTE stop = ONESTOPBIT, DWORD flags = 1) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  dcb.BaudRate = baud;
  dcb.ByteSize = size;
  dcb.Parity = parity;
  dcb.StopBits = stop;
  SetDcbFlagsWord(dcb, flags);
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
  return dcb;
}

TEST(DcbTermios, EveryRateOfTheProgramsTable) {
  const struct {
    DWORD rate;
    // Rates such as 14400 or 256000 have no B constant in termios. For them speed is 0 and the
    // number in rate is what counts; rate is filled in for the standard speeds too.
    speed_t speed;  // 0: only through BOTHER
  } cases[] = {{50, B50},       {110, B110},       {150, B150},   {300, B300},       {600, B600},
               {1200, B1200},   {2400, B2400},     {4800, B4800}, {9600, B9600},     {14400, 0},
               {19200, B19200}, {38400, B38400},   {56000, 0},    {57600, B57600},   {115200, B115200},
               {128000, 0},     {230400, B230400}, {256000, 0},   {460800, B460800}, {921600, B921600}};
  for (const auto& c : cases) {
    const auto s = TermiosFromDcb(Dcb(c.rate));
    ASSERT_TRUE(s) << c.rate;
    EXPECT_EQ(s->speed, c.speed) << c.rate;
    EXPECT_EQ(s->rate, c.rate);
  }
}

TEST(DcbTermios, FrameFormats) {
  const struct {
    BYTE size, parity, stop;
    // CMSPAR makes the parity bit constant, and PARODD then picks its value: set for mark, clear
    // for space. CSTOPB stands for two stop bits, but with CS5 it is also how 1.5 is requested, so
    // the last row expects the same bit.
    tcflag_t cflag;  // beyond CLOCAL|CREAD
  } cases[] = {
      {5, NOPARITY, ONESTOPBIT, CS5},
      {6, NOPARITY, ONESTOPBIT, CS6},
      {7, NOPARITY, ONESTOPBIT, CS7},
      {8, NOPARITY, ONESTOPBIT, CS8},
      {8, ODDPARITY, ONESTOPBIT, CS8 | PARENB | PARODD},
      {8, EVENPARITY, ONESTOPBIT, CS8 | PARENB},
      {7, MARKPARITY, ONESTOPBIT, CS7 | PARENB | CMSPAR | PARODD},
      {7, SPACEPARITY, ONESTOPBIT, CS7 | PARENB | CMSPAR},
      {8, NOPARITY, TWOSTOPBITS, CS8 | CSTOPB},
      {5, NOPARITY, ONE5STOPBITS, CS5 | CSTOPB},
  };
  for (const auto& c : cases) {
    const auto s = TermiosFromDcb(Dcb(9600, c.size, c.parity, c.stop));
    ASSERT_TRUE(s) << int(c.size) << " " << int(c.parity) << " " << int(c.stop);
    EXPECT_EQ(s->cflag, c.cflag | CLOCAL | CREAD) << int(c.size) << " " << int(c.parity) << " " << int(c.stop);
    EXPECT_EQ(s->iflag, 0u) << "bytes pass unchanged";
  }
}

TEST(DcbTermios, ImpossibleFormatsAreRefused) {
  // Each row breaks one rule and keeps the other values valid, so a refusal can be traced to that
  // rule.
  const DCB cases[] = {
      Dcb(9600, 4),                          // 4 data bits
      Dcb(9600, 9),                          //
      Dcb(9600, 8, 5),                       // no such parity
      Dcb(9600, 8, NOPARITY, ONE5STOPBITS),  // 1.5 stop bits need 5 data bits
      Dcb(9600, 7, NOPARITY, ONE5STOPBITS),  //
      Dcb(9600, 5, NOPARITY, TWOSTOPBITS),   // Win32 refuses 5 data bits with 2 stop bits
      Dcb(9600, 8, NOPARITY, 3),             //
      Dcb(0),                                // no rate
  };
  for (const DCB& dcb : cases)
    EXPECT_FALSE(TermiosFromDcb(dcb)) << int(dcb.ByteSize) << " " << int(dcb.Parity) << " " << int(dcb.StopBits);
}

TEST(DcbTermios, HandshakesAndLines) {
  const struct {
    // The word is read by bit position. In 0x2004, bit 2 is fOutxCtsFlow and bits 12-13 hold 2,
    // the RTS handshake. In 0x0028, bit 3 is fOutxDsrFlow and bits 4-5 hold 2, the DTR handshake;
    // DSR flow adds no termios flag.
    DWORD flags;
    tcflag_t cflag, iflag;
    // Both enable and handshake expect the line to be on. CRTSCTS does not imply rts: 0x0004 sets
    // the flag but leaves RTS control at disable, so rts is false.
    bool dtr, rts;
  } cases[] = {
      {0x0001, 0, 0, false, false},             // fBinary
      {0x0010, 0, 0, true, false},              // fDtrControl=DTR_CONTROL_ENABLE
      {0x1000, 0, 0, false, true},              // fRtsControl=RTS_CONTROL_ENABLE
      {0x2004, CRTSCTS, 0, false, true},        // fOutxCtsFlow fRtsControl=RTS_CONTROL_HANDSHAKE
      {0x0004, CRTSCTS, 0, false, false},       // fOutxCtsFlow
      {0x0028, 0, 0, true, false},              // fDtrControl=DTR_CONTROL_HANDSHAKE fOutxDsrFlow
      {0x0300, 0, IXON | IXOFF, false, false},  // fOutX fInX
      {0x0100, 0, IXON, false, false},          // fOutX
      {0x0200, 0, IXOFF, false, false},         // fInX
      {0x0002, 0, INPCK, false, false},         // fParity
  };
  for (const auto& c : cases) {
    const auto s = TermiosFromDcb(Dcb(9600, 8, NOPARITY, ONESTOPBIT, c.flags));
    ASSERT_TRUE(s) << std::hex << c.flags;
    EXPECT_EQ(s->cflag, CS8 | CLOCAL | CREAD | c.cflag) << std::hex << c.flags;
    EXPECT_EQ(s->iflag, c.iflag) << std::hex << c.flags;
    EXPECT_EQ(s->dtr, c.dtr) << std::hex << c.flags;
    EXPECT_EQ(s->rts, c.rts) << std::hex << c.flags;
  }
}

TEST(DcbTermios, FlowControlCharactersComeFromTheDcb) {
  DCB dcb = Dcb(9600, 8, NOPARITY, ONESTOPBIT, 0x0300);  // fOutX fInX
  dcb.XonChar = 'Q';
  dcb.XoffChar = 'S';
  const auto s = TermiosFromDcb(dcb);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->startChar, 'Q');
  EXPECT_EQ(s->stopChar, 'S');
  // Only the XOFF character changes, so the equality with 'Q' is what makes the conversion fail.
  dcb.XoffChar = 'Q';
  EXPECT_FALSE(TermiosFromDcb(dcb)) << "equal XON and XOFF characters";
}

}  // namespace
