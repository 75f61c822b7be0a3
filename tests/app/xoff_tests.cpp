// A board that stops the program's output with XOFF (0x13, also found in
// random binary data) while the stored settings have XON/XOFF on and leave
// the time-outs to the driver: the window stays usable.
#include "app_fixture.h"

namespace {

constexpr char XON = 0x11, XOFF = 0x13;

TEST(Xoff, WindowStaysUsableWhileTheBoardHoldsItsInput) {
  Window w{{2}};
  w.Connect();
  // The marker behind the flow character shows it was taken.
  w.Board(2).Send(std::string(1, XOFF));
  ASSERT_TRUE(w.Receive(2, "m"));

  PressKey(WidgetOf(w->MemoTrm), Qt::Key_K, Qt::NoModifier, "k");
  EXPECT_EQ(w->SentCount(), 0) << "a key that could not go out is not counted";
  ASSERT_TRUE(w.Receive(2, "n")) << "received data still shows";

  w.Board(2).Send(std::string(1, XON));
  ASSERT_TRUE(w.Receive(2, "o"));
  PressKey(WidgetOf(w->MemoTrm), Qt::Key_J, Qt::NoModifier, "j");
  EXPECT_EQ(w.Board(2).Receive(1), "j");
  EXPECT_EQ(w->SentCount(), 1);
  EXPECT_EQ(w.Board(2).Drain(), "") << "the key that could not go out never goes out later";

  w.Board(2).Send(std::string(1, XOFF));
  ASSERT_TRUE(w.Receive(2, "p"));
  PressKey(WidgetOf(w->MemoTrm), Qt::Key_L, Qt::NoModifier, "l");
  w->ButtonConnect->Click();  // "&Trennen"
  EXPECT_FALSE(w->Serial1->Active());
}

}  // namespace
