/*
 * Applies settings to COM1 over a pseudo-terminal and checks them from both ends: the kernel's
 * view of the device and the DCB that GetCommState gives back. Each test makes its own PtyCom,
 * opens the port and closes it at the end. Mode strings mostly travel through BuildCommDCBA into a
 * DCB that SetCommState then applies. The last test also moves bytes, to show that the flow
 * characters act on a running write.
 */
#include <gtest/gtest.h>

#include <termios.h>

#include "comm_fixture.h"
#include "comm_termios2_probe.h"

namespace {

// A pseudo-terminal keeps rates, stop bits and handshakes, but only eight data
// bits without parity.
TEST(CommState, RatesAndFormatsReachTheDevice) {
  PtyCom com;
  const HANDLE port = OpenCom1();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  const struct {
    const char* mode;
    unsigned rate;
    tcflag_t cflag;
    tcflag_t iflag;
  } cases[] = {
      {"baud=250000 parity=N data=8 stop=1", 250000, 0, 0},
      {"baud=14400 parity=N data=8 stop=2 octs=on", 14400, CSTOPB | CRTSCTS, 0},
      {"baud=115200 parity=N data=8 stop=1 xon=on", 115200, 0, IXON | IXOFF},
      {"baud=56000 parity=N data=8 stop=2", 56000, CSTOPB, 0},
      {"baud=921600 parity=N data=8 stop=1", 921600, 0, 0},
  };
  for (const auto& c : cases) {
    // BuildCommDCBA must leave alone what the mode string does not name: XonChar and XoffChar are
    // set before it and must still be 'Q' and 'S' in the device afterwards.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    dcb.XonChar = 'Q';
    dcb.XoffChar = 'S';
    ASSERT_TRUE(BuildCommDCBA(c.mode, &dcb)) << c.mode;
    ASSERT_TRUE(SetCommState(port, &dcb)) << c.mode << ": " << GetLastError();
    // The classic termios speed constants have no entry for 250000, 14400 or 56000, so the rate is
    // read as a plain number.
    EXPECT_EQ(termios2probe::OutputRate(com.pty.SlavePath().c_str()), c.rate) << c.mode;
    termios t{};
    // On Linux, tcgetattr on the master side gives the slave's settings, so this sees what the
    // port's handle set.
    ASSERT_EQ(tcgetattr(com.pty.Master(), &t), 0);
    // One open port runs through all rows, so flags must also be cleared: the 115200 row expects 0
    // here right after the 14400 row set both CSTOPB and CRTSCTS.
    EXPECT_EQ(t.c_cflag & (CSTOPB | CRTSCTS), c.cflag) << c.mode;
    EXPECT_EQ(t.c_cc[VSTART], 'Q');
    EXPECT_EQ(t.c_cc[VSTOP], 'S');
    // ISTRIP, INPCK and the CR/LF flags are in the mask but in no expected value, so they must be
    // off; they would alter received bytes.
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ISTRIP | INPCK | ICRNL | INLCR | IGNCR), c.iflag) << c.mode;
    DCB back{};
    ASSERT_TRUE(GetCommState(port, &back));
    EXPECT_EQ(back.BaudRate, dcb.BaudRate) << c.mode;
    EXPECT_EQ(back.Parity, dcb.Parity) << c.mode;
  }
  CloseHandle(port);
}

TEST(CommState, RefusedSettingsFailAndKeepTheLastState) {
  PtyCom com;
  const HANDLE port = OpenCom1();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  DCB dcb{};
  ASSERT_TRUE(GetCommState(port, &dcb));
  EXPECT_EQ(dcb.BaudRate, 9600u) << "the default before any SetCommState";
  const struct {
    const char* what;
    BYTE byteSize, parity;
  } cases[] = {
      {"no line takes 4 data bits", 4, NOPARITY},
      {"a pty takes no parity", 8, EVENPARITY},
      {"a pty takes no mark parity", 8, MARKPARITY},
      {"a pty takes only 8 data bits", 7, NOPARITY},
  };
  for (const auto& c : cases) {
    DCB bad = dcb;
    bad.ByteSize = c.byteSize;
    bad.Parity = c.parity;
    // Without this reset, the error left by the previous case could satisfy the check below.
    SetLastError(0);
    EXPECT_FALSE(SetCommState(port, &bad)) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.what;
    DCB back{};
    ASSERT_TRUE(GetCommState(port, &back));
    EXPECT_EQ(back.ByteSize, dcb.ByteSize) << c.what;
    EXPECT_EQ(back.Parity, dcb.Parity) << c.what;
  }
  CloseHandle(port);
}

TEST(CommState, LineControlOnAPseudoTerminalIsSkippedNotFailed) {
  PtyCom com;
  const HANDLE port = OpenCom1();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  for (const char* mode : {"baud=9600 data=8 dtr=on rts=on", "baud=9600 data=8 dtr=off rts=off",
                           "baud=9600 data=8 xon=on rts=hs octs=on dtr=hs"}) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    ASSERT_TRUE(BuildCommDCBA(mode, &dcb));
    EXPECT_TRUE(SetCommState(port, &dcb)) << mode << ": " << GetLastError();
  }
  CloseHandle(port);
}

}  // namespace

namespace {

TEST(CommState, XonXoffUsesTheDcbCharactersAndKeepsThemOutOfTheData) {
  PtyCom com;
  const HANDLE port = OpenCom1();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  dcb.XonChar = 'Q';
  dcb.XoffChar = 'S';
  ASSERT_TRUE(BuildCommDCBA("baud=9600 parity=N data=8 stop=1 xon=on", &dcb));
  ASSERT_TRUE(SetCommState(port, &dcb));
  // 'S' is the stop character here, so the board halts the output before the write starts.
  com.pty.Send("S");
  OVERLAPPED ovl{};
  DWORD done = 0;
  const BOOL started = WriteFile(port, "hello", 5, &done, &ovl);
  ASSERT_TRUE(started || GetLastError() == ERROR_IO_PENDING);
  // 'Q' releases "hello". Of the six bytes sent in all, 'S' and 'Q' are consumed as flow control,
  // which leaves the four of "data" in the queue.
  com.pty.Send("Qdata");
  EXPECT_EQ(com.pty.Receive(5), "hello");
  ASSERT_TRUE(GetOverlappedResult(port, &ovl, &done, TRUE));
  EXPECT_EQ(done, 5u);
  ASSERT_TRUE(WaitUntil([&] { return InQueue(port) == 4; })) << "only \"data\" is received";
  CloseHandle(port);
}

}  // namespace
