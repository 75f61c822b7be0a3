// Writes into a line the board stopped with XOFF, through the waiting
// variants (NT family) that the program binds: a key is dropped only when
// the line stayed stopped a whole second since it was written; once one was
// dropped, further keys are dropped at once for the rest of that stop; XON
// starts afresh. The same on Linux and under Wine, whose WriteFile waits for
// a stopped line without end.
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "serial_fixture.h"
#include "stop_ending.h"
#include "write_stall.h"

namespace {

using namespace std::chrono;
using std::chrono::milliseconds;

// ---- the rule ----

const TWriteStall::Clock::time_point T0{};

struct StallCase {
  const char* what;
  // The drop before (none: -1), whether the driver reported a hold then,
  // whether it reports one now, and when the write starts (ms after T0).
  int droppedMs;
  bool heldAtDrop;
  bool heldNow;
  int startMs;
  milliseconds budget;
};

const StallCase StallCases[] = {
    {"a first write waits the second and its sending time", -1, false, false, 0, milliseconds(1003)},
    {"held by a driver that reports holds: at once", 0, true, true, 5000, milliseconds(0)},
    {"the hold ended (XON): the second again", 0, true, false, 10, milliseconds(1003)},
    {"no hold reported: at once within the second after a drop", 0, false, false, 999, milliseconds(0)},
    {"no hold reported: a second after the drop, the second again", 0, false, false, 1000, milliseconds(1003)},
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.what; }

class WriteStallRule : public ::testing::TestWithParam<StallCase> {};

TEST_P(WriteStallRule, Budget) {
  const StallCase& c = GetParam();
  TWriteStall stall;
  if (c.droppedMs >= 0) stall.Ended(T0 + milliseconds(c.droppedMs), false, c.heldAtDrop);
  EXPECT_EQ(stall.Budget(T0 + milliseconds(c.startMs), c.heldNow, milliseconds(3)), c.budget);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteStallRule, ::testing::ValuesIn(StallCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
});

TEST(WriteStallRule, AWriteThatWentOutEndsTheStop) {
  TWriteStall stall;
  stall.Ended(T0, false, false);
  stall.Ended(T0 + milliseconds(10), true, false);
  EXPECT_EQ(stall.Budget(T0 + milliseconds(20), false, milliseconds(0)), TWriteStall::Limit);
}

// ---- on a port ----

constexpr char XON = 0x11, XOFF = 0x13;

class StoppedLine : public SerialTest {
 protected:
  void SetUp() override {
    Serial.SetBaudrate(br_115200);
    Serial.SetHandshakeXOnXOff(true);
    ASSERT_TRUE(Serial.Open());
  }
  void TearDown() override { Board.Send(std::string(1, XON)); }

  // The board sends the flow character; the marker behind it shows it was taken.
  void Flow(char flow) {
    Board.Send(std::string{flow, 'm'});
    ASSERT_TRUE(Eventually([&] { return Serial.InQueCount() == 1; }));
    AnsiString marker;
    Serial.ReadStr(marker);
    ASSERT_EQ(marker, "m");
  }

  // WriteStr of one key, which must end by itself: one still waiting after a
  // generous deadline is released by XON and fails the test.
  int Key(const char* key) {
    auto written = std::async(std::launch::async, [&] { return Serial.WriteStr(key); });
    if (written.wait_for(WaitDeadline) != std::future_status::ready) {
      ADD_FAILURE() << "WriteStr waits for the stopped line without end";
      Board.Send(std::string(1, XON));
    }
    return written.get();
  }

  TTestSerial Serial{true};
};

// A stop that overran the second it was meant to stay below cannot show the
// case and fails.
TEST_F(StoppedLine, AKeyIsDroppedOnlyWhenTheLineStayedStoppedAWholeSecond) {
  const struct {
    milliseconds stop;
    int sent;
  } stops[] = {{milliseconds(300), 1}, {milliseconds(850), 1}, {milliseconds(1500), 0}};
  for (const auto& c : stops) {
    SCOPED_TRACE(std::to_string(c.stop.count()) + " ms stopped");
    Flow(XOFF);
    const auto typed = steady_clock::now();
    StopEnding ending(Board, typed, c.stop);
    EXPECT_EQ(Key("k"), c.sent);
    const auto stopped = ending.Length();
    if (c.sent) {
      ASSERT_LT(stopped, TWriteStall::Limit) << "the stop overran: the case was not shown";
    }
    EXPECT_EQ(Board.Drain(), std::string(static_cast<std::size_t>(c.sent), 'k'));
  }
}

// After the first key's second, the keys typed meanwhile go at once: an XON
// half a second later finds none of them still waiting to go out.
TEST_F(StoppedLine, FurtherKeysOfTheSameStopAreDroppedAtOnce) {
  Flow(XOFF);
  ASSERT_EQ(Key("a"), 0);
  StopEnding ending(Board, steady_clock::now(), milliseconds(500));
  for (const char* key : {"b", "c", "d", "e", "f", "g", "h", "i", "j", "\r\n"}) EXPECT_EQ(Key(key), 0) << key;
  ending.Length();
  EXPECT_EQ(Board.Drain(), "") << "a dropped key never goes out later";
  EXPECT_EQ(Key("z"), 1) << "after XON keys go out again";
  EXPECT_EQ(Board.Receive(1), "z");
}

// XON starts afresh: after a key was dropped and the line went on, the next
// stop keeps its key when it ends within the key's second.
TEST_F(StoppedLine, AStopAfterADroppedKeyKeepsItsKey) {
  Flow(XOFF);
  ASSERT_EQ(Key("a"), 0);
  Flow(XON);
  std::this_thread::sleep_for(seconds(2));  // idle, nothing typed
  Flow(XOFF);
  const auto typed = steady_clock::now();
  StopEnding ending(Board, typed, milliseconds(300));
  EXPECT_EQ(Key("b"), 1);
  ASSERT_LT(ending.Length(), TWriteStall::Limit) << "the stop overran: the case was not shown";
  EXPECT_EQ(Board.Drain(), "b");
}

}  // namespace
