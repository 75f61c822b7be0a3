// The XOFF rule through the window, on both builds: a key typed into a line
// the board stopped is dropped (and not counted) only when the line stayed
// stopped a whole second since the key was typed; once one was dropped,
// further keys go at once for the rest of that stop, so the window answers;
// XON starts afresh. A stop that overran the second it was meant to stay
// below cannot show its case and fails.
#include <chrono>
#include <string>

#include "app_fixture.h"
#include "stop_ending.h"
#include "write_stall.h"

namespace {

using namespace std::chrono;

constexpr char XOFF = 0x13;

class XoffRule : public ::testing::Test {
 protected:
  void SetUp() override { w.Connect(); }
  // The board stops the line; the marker behind XOFF shows it was taken.
  void Stop(const char* marker) {
    Board().Send(std::string(1, XOFF));
    ASSERT_TRUE(w.Receive(2, marker));
  }
  PtyPort& Board() { return w.Board(2); }
  Window w{BoardOnCom2};
};

TEST_F(XoffRule, AKeyIsDroppedOnlyWhenTheLineStayedStoppedAWholeSecond) {
  const struct {
    milliseconds stop;
    bool sent;
  } stops[] = {{milliseconds(300), true}, {milliseconds(850), true}, {milliseconds(1500), false}};
  std::int32_t total = 0;
  for (const auto& c : stops) {
    SCOPED_TRACE(std::to_string(c.stop.count()) + " ms stopped");
    Stop("m");
    StopEnding ending(Board(), steady_clock::now(), c.stop);
    TypeLetters(w->MemoTrm, "k");
    const auto stopped = ending.Length();
    if (c.sent) {
      ASSERT_LT(stopped, TWriteStall::Limit) << "the stop overran: the case was not shown";
    }
    total += c.sent ? 1 : 0;
    EXPECT_EQ(Board().Drain(), c.sent ? "k" : "");
    EXPECT_EQ(w->SentCount(), total);
  }
}

TEST_F(XoffRule, AStopAfterADroppedKeyKeepsItsKey) {
  Stop("m");
  TypeLetters(w->MemoTrm, "a");
  ASSERT_EQ(w->SentCount(), 0) << "the key of a stop longer than a second is dropped";
  Board().Send(std::string(1, StopEnding::XON));
  ASSERT_TRUE(w.Receive(2, "n"));
  std::this_thread::sleep_for(seconds(2));  // idle, nothing typed
  Stop("o");
  StopEnding ending(Board(), steady_clock::now(), milliseconds(300));
  TypeLetters(w->MemoTrm, "b");
  ASSERT_LT(ending.Length(), TWriteStall::Limit) << "the stop overran: the case was not shown";
  EXPECT_EQ(Board().Drain(), "b");
  EXPECT_EQ(w->SentCount(), 1);
}

// Four keys typed at once into a stop: the first holds the window for its
// second, the others go right behind it. An XON two and a half seconds on
// finds none still waiting (a key held for a second of its own would go out
// then), and "&Trennen" answers.
TEST_F(XoffRule, KeysTypedIntoAStopGoAtOnceBehindTheFirst) {
  Stop("m");
  StopEnding ending(Board(), steady_clock::now(), milliseconds(2500));
  TypeLetters(w->MemoTrm, "abcd");
  EXPECT_EQ(w->SentCount(), 0);
  ending.Length();
  EXPECT_EQ(Board().Drain(), "") << "no key of the stop goes out later";
  w->ButtonConnect->Click();  // "&Trennen"
  EXPECT_FALSE(w->Serial1->Active());
}

}  // namespace
