// The modem lines between the port and its board, which Win32 gives and the
// Linux tests' pseudo-terminals have not: the lines the port's properties
// drive, and the board's lines reaching the port's handlers through the
// event thread.
#include <atomic>
#include <vector>

#include "serial_fixture.h"

namespace {

constexpr DWORD kDtrSeen = MS_DSR_ON | MS_RLSD_ON;  // a null-modem cable crosses DTR to DSR and DCD
constexpr DWORD kRtsSeen = MS_CTS_ON;

TEST_F(SerialTest, DTRActiveAndRTSActiveDriveTheLinesTheBoardSees) {
  struct Case {
    bool dtr, rts;
  };
  for (const Case c : std::vector<Case>{{false, false}, {true, false}, {false, true}, {true, true}}) {
    TSerial s(nullptr);
    s.SetDTRActive(c.dtr);
    s.SetRTSActive(c.rts);
    ASSERT_TRUE(s.Open());
    const DWORD expected = (c.dtr ? kDtrSeen : 0) | (c.rts ? kRtsSeen : 0);
    EXPECT_EQ(Board.ModemStatus() & (kDtrSeen | kRtsSeen), expected) << "DTR " << c.dtr << ", RTS " << c.rts;
    s.Close();
  }
}

TEST_F(SerialTest, TheBoardsLinesRunTheirHandlersInTheEventThread) {
  struct Case {
    const char* name;
    void (TSerial::*assign)(TNotifyEvent);
    DWORD raise;
  };
  const std::vector<Case> cases{
      {"OnCts", &TSerial::SetOnCts, SETRTS},
      {"OnDsr", &TSerial::SetOnDsr, SETDTR},
      {"OnDcd", &TSerial::SetOnDcd, SETDTR},
  };
  for (const Case& c : cases) {
    Board.Escape(CLRDTR);
    Board.Escape(CLRRTS);
    TTestSerial s;
    std::atomic<int> calls{0};
    (s.*c.assign)([&calls, &s](TObject* sender) { calls += sender == &s ? 1 : 1000; });
    ASSERT_TRUE(s.Open()) << c.name;
    ASSERT_EQ(s.RunningEventThreads(), 1) << c.name;
    Board.Escape(c.raise);
    EXPECT_TRUE(Eventually([&] { return calls.load() >= 1; })) << c.name;
    EXPECT_LT(calls.load(), 1000) << c.name << " ran with another sender";
    s.Close();
  }
}

}  // namespace
