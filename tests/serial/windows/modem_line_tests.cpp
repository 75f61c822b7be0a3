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

// The port's thread may not wait yet when the board first changes a line, and
// a change before the wait is no event: the board flips the line until the
// handler has run.
TEST_F(SerialTest, TheBoardsLinesRunTheirHandlersInTheEventThread) {
  struct Case {
    const char* name;
    void (TSerial::*assign)(TNotifyEvent);
    DWORD raise, lower;
  };
  const std::vector<Case> cases{
      {"OnCts", &TSerial::SetOnCts, SETRTS, CLRRTS},
      {"OnDsr", &TSerial::SetOnDsr, SETDTR, CLRDTR},
      {"OnDcd", &TSerial::SetOnDcd, SETDTR, CLRDTR},
  };
  for (const Case& c : cases) {
    TTestSerial s;
    std::atomic<int> calls{0};
    std::atomic<TObject*> sender{nullptr};
    (s.*c.assign)([&](TObject* from) {
      sender = from;
      ++calls;
    });
    ASSERT_TRUE(s.Open()) << c.name;
    bool raised = false;
    EXPECT_TRUE(Eventually([&] {
      raised = !raised;
      Board.Escape(raised ? c.raise : c.lower);
      return calls.load() > 0;
    })) << c.name;
    EXPECT_EQ(sender.load(), &s) << c.name;
    s.Close();
  }
}

}  // namespace
