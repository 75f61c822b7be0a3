/*
 * Checks the properties of a TSerial that is never opened: their defaults, the corrections made on
 * writing, and the event mask derived from the assigned handlers. Most tests run a table of cases,
 * writing through a setter and reading back through the getters. Some writes change more than one
 * property, as the limits depend on the receive buffer and on each other, so the order of writes
 * can matter.
 */
#include <functional>
#include <vector>

#include "serial_fixture.h"

namespace {

TEST_F(SerialTest, DefaultsAreStoredWithoutWriteRules) {
  TSerial s(nullptr);
  EXPECT_FALSE(s.Active());
  EXPECT_EQ(s.COMPort(), 1);
  EXPECT_EQ(s.ThreadPriority(), tpNormal);
  EXPECT_EQ(s.Baudrate(), br_009600);
  EXPECT_EQ(s.DataBits(), db_8);
  EXPECT_EQ(s.ParityBit(), none);
  EXPECT_EQ(s.StopBits(), sb_1);
  EXPECT_EQ(s.BufSizeTrm(), 2048);
  EXPECT_EQ(s.BufSizeRec(), 2048);
  // Joined with "or", so a single flag that is on fails the line.
  EXPECT_FALSE(s.HandshakeRtsCts() || s.HandshakeDtrDsr() || s.HandshakeXOnXOff() || s.RTSActive() || s.DTRActive());
  EXPECT_EQ(s.XOnChar(), 17);
  EXPECT_EQ(s.XOffChar(), 19);
  EXPECT_EQ(s.XOffLimit(), 1600);
  EXPECT_EQ(s.XOnLimit(), 400);
  EXPECT_EQ(s.ErrorChar(), '?');
  EXPECT_EQ(s.EofChar(), 26);
  EXPECT_EQ(s.EventChar(), 13);
  EXPECT_FALSE(s.ParityCheck() || s.ContinueOnXOff() || s.UseErrorChar() || s.EliminateNullChar() || s.AbortOnError());
  EXPECT_EQ(s.RecTimeOut(), 0);
  EXPECT_EQ(s.TrmTimeOut(), 0);
  EXPECT_FALSE(s.SyncEventHandling());
  EXPECT_TRUE(s.EnableEvents());
  EXPECT_EQ(s.EventMask(), 0u);
  EXPECT_EQ(s.Handle(), INVALID_HANDLE_VALUE);
}

TEST(BaudRatesTable, HoldsTheTwentyRatesInOrdinalOrder) {
  EXPECT_EQ(BaudRates,
            (std::array<DWORD, 20>{50,    110,   150,   300,   600,    1200,   2400,   4800,   9600,   14400,
                                   19200, 38400, 56000, 57600, 115200, 128000, 230400, 256000, 460800, 921600}));
  // Indexing by the enumeration ties the ordinals to the table: a rate added or moved in one but
  // not the other would show here.
  EXPECT_EQ(BaudRates[br_115200], 115200u);
  EXPECT_EQ(BaudRates[br_000110], 110u);
}

// Holds all three linked values, since writing one of them may move the others.
struct LimitCase {
  const char* write;
  std::function<void(TSerial&)> apply;
  int bufSizeRec, xOffLimit, xOnLimit;
};

// The rule is 0 <= XOnLimit < XOffLimit <= BufSizeRec, with BufSizeRec at least 16. Writing
// BufSizeRec 10 stores 16, which pulls XOffLimit from 1600 down to 16 and XOnLimit from 400 to 15.
// Writing a limit corrects that limit alone: XOffLimit 100 becomes 401, as XOnLimit stays at 400.
TEST(LimitRules, KeepXOnBelowXOffWithinTheReceiveQueue) {
  const std::vector<LimitCase> cases{
      {"BufSizeRec 1000", [](TSerial& s) { s.SetBufSizeRec(1000); }, 1000, 1000, 400},
      {"BufSizeRec 10", [](TSerial& s) { s.SetBufSizeRec(10); }, 16, 16, 15},
      {"BufSizeRec 100000", [](TSerial& s) { s.SetBufSizeRec(100000); }, 100000, 1600, 400},
      {"XOnLimit 5000", [](TSerial& s) { s.SetXOnLimit(5000); }, 2048, 1600, 1599},
      {"XOnLimit -5", [](TSerial& s) { s.SetXOnLimit(-5); }, 2048, 1600, 0},
      {"XOnLimit 1000", [](TSerial& s) { s.SetXOnLimit(1000); }, 2048, 1600, 1000},
      {"XOffLimit 100", [](TSerial& s) { s.SetXOffLimit(100); }, 2048, 401, 400},
      {"XOffLimit 9999", [](TSerial& s) { s.SetXOffLimit(9999); }, 2048, 2048, 400},
      {"XOffLimit 1800", [](TSerial& s) { s.SetXOffLimit(1800); }, 2048, 1800, 400},
      {"XOnLimit 0 then XOffLimit 0",
       [](TSerial& s) {
         // Lowering XOnLimit first lets XOffLimit go down to 1. In the other order it would stop
         // at 401.
         s.SetXOnLimit(0);
         s.SetXOffLimit(0);
       },
       2048, 1, 0},
      {"BufSizeRec 16 then XOffLimit 100",
       [](TSerial& s) {
         s.SetBufSizeRec(16);
         // XOnLimit is already 15 and the buffer 16, so 16 is the one value left for XOffLimit.
         s.SetXOffLimit(100);
       },
       16, 16, 15},
  };
  for (const LimitCase& c : cases) {
    TSerial s(nullptr);
    c.apply(s);
    EXPECT_EQ(s.BufSizeRec(), c.bufSizeRec) << c.write;
    EXPECT_EQ(s.XOffLimit(), c.xOffLimit) << c.write;
    EXPECT_EQ(s.XOnLimit(), c.xOnLimit) << c.write;
  }
}

// Holds the setter and getter as member pointers, so a single loop can test different properties.
struct IntRuleCase {
  const char* property;
  void (TSerial::*set)(int);
  int (TSerial::*get)() const;
  int written, stored;
};

TEST(WriteRules, RaiseSizesAndTimeOutsToTheirMinimum) {
  // Buffer sizes are raised to 16 and time-outs to 0. The larger values show that these rules
  // leave ordinary ones alone.
  const std::vector<IntRuleCase> cases{
      {"BufSizeTrm", &TSerial::SetBufSizeTrm, &TSerial::BufSizeTrm, 0, 16},
      {"BufSizeTrm", &TSerial::SetBufSizeTrm, &TSerial::BufSizeTrm, 17, 17},
      {"BufSizeTrm", &TSerial::SetBufSizeTrm, &TSerial::BufSizeTrm, 1 << 20, 1 << 20},
      {"RecTimeOut", &TSerial::SetRecTimeOut, &TSerial::RecTimeOut, -1, 0},
      {"RecTimeOut", &TSerial::SetRecTimeOut, &TSerial::RecTimeOut, 100, 100},
      {"TrmTimeOut", &TSerial::SetTrmTimeOut, &TSerial::TrmTimeOut, -1000, 0},
      {"TrmTimeOut", &TSerial::SetTrmTimeOut, &TSerial::TrmTimeOut, 1000, 1000},
  };
  for (const IntRuleCase& c : cases) {
    TSerial s(nullptr);
    (s.*c.set)(c.written);
    EXPECT_EQ((s.*c.get)(), c.stored) << c.property << " := " << c.written;
  }
}

TEST(WriteRules, ParityBitSetsParityCheck) {
  const std::vector<std::pair<TParityBit, bool>> cases{
      {even, true}, {odd, true}, {mark, true}, {space, true}, {none, false}};
  // One object goes through all the cases, so "none" at the end shows that ParityCheck is switched
  // off again.
  TSerial s(nullptr);
  for (const auto& [parity, check] : cases) {
    s.SetParityBit(parity);
    EXPECT_EQ(s.ParityBit(), parity);
    EXPECT_EQ(s.ParityCheck(), check) << "parity " << int(parity);
  }
}

TEST(WriteRules, COMPortTakesOnlyPresentPortsAndIgnoresOutOfRange) {
  MappedPorts mapped{1};
  struct Case {
    int before, written, after;
  };
  // COM2, COM5 and COM6 are absent; COM3 and COM4 always count as present.
  const std::vector<Case> cases{{1, 7, 1}, {1, -1, 1}, {1, 0, 0}, {3, 1, 1}, {1, 2, 0},
                                {1, 3, 3}, {1, 4, 4},  {3, 5, 0}, {3, 6, 0}};
  // Three outcomes: a number outside 0 to 6 leaves the old one, an absent port stores 0, and a
  // present port or 0 is stored as written. So 1 := 7 stays 1, but 1 := 2 gives 0.
  for (const Case& c : cases) {
    TSerial s(nullptr);
    s.SetCOMPort(c.before);
    // Makes sure that the starting port was accepted, or the result after the second write would
    // prove nothing.
    ASSERT_EQ(s.COMPort(), c.before);
    s.SetCOMPort(c.written);
    EXPECT_EQ(s.COMPort(), c.after) << c.before << " := " << c.written;
  }
}

TEST(EventMask, HasOneBitPerAssignedHandler) {
  const std::vector<std::pair<void (TSerial::*)(TNotifyEvent), DWORD>> handlers{
      {&TSerial::SetOnBreak, EV_BREAK},   {&TSerial::SetOnCts, EV_CTS},          {&TSerial::SetOnDsr, EV_DSR},
      {&TSerial::SetOnError, EV_ERR},     {&TSerial::SetOnRing, EV_RING},        {&TSerial::SetOnDcd, EV_RLSD},
      {&TSerial::SetOnRxChar, EV_RXCHAR}, {&TSerial::SetOnEventChar, EV_RXFLAG}, {&TSerial::SetOnTxEmpty, EV_TXEMPTY}};
  TSerial all(nullptr);
  for (const auto& [set, bit] : handlers) {
    // A fresh object for each handler shows its bit alone, while "all" gathers the bits.
    TSerial one(nullptr);
    (one.*set)([](TObject*) {});
    EXPECT_EQ(one.EventMask(), bit);
    (all.*set)([](TObject*) {});
  }
  EXPECT_EQ(all.EventMask(), 0x01FFu);
  // Assigning null removes the handler and clears its bit, 0x0100, which leaves 0x00FF.
  all.SetOnRing(nullptr);
  EXPECT_EQ(all.EventMask(), 0x01FFu & ~EV_RING);
  all.SetSyncEventHandling(true);
  all.SetEnableEvents(false);
  // Neither setting alters the mask, which depends on the assigned handlers; disabling events
  // takes effect when they are dispatched.
  EXPECT_EQ(all.EventMask(), 0x01FFu & ~EV_RING);
}

}  // namespace
