// A board that stops the program's output with XOFF (0x13, also found in
// random binary data) while the stored settings have XON/XOFF on and leave
// the time-outs to the driver: the window stays usable.
#include <QObject>

#include <chrono>
#include <functional>
#include <vector>

#include "app_fixture.h"
#include "write_stall.h"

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

// A burst of keys typed into the send pane of a stopped line, queued in the
// event loop as a fast typist's (or a typing tool's) keys are, followed by
// whatever the user does next. Notes when the GUI thread gets to each of them:
// a gap of the stall limit or more between two is a time the GUI thread was
// held by the stopped line.
class TypedBurst : public QObject {
 public:
  TypedBurst(Window& w, int keys, const std::function<void()>& then) : FPane(WidgetOf(w->MemoTrm)) {
    FPane->installEventFilter(this);
    FReached.push_back(std::chrono::steady_clock::now());
    for (int i = 0; i < keys; ++i) {
      const QString text(QLatin1Char(static_cast<char>('a' + i % 26)));
      for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(FPane, new QKeyEvent(type, Qt::Key_A + i % 26, Qt::NoModifier, text));
    }
    QMetaObject::invokeMethod(
        FPane,
        [this, then] {
          FReached.push_back(std::chrono::steady_clock::now());
          then();
          FDone = true;
        },
        Qt::QueuedConnection);
  }
  ~TypedBurst() override { FPane->removeEventFilter(this); }

  // True once the user's next step ran, before a generous deadline (one pump
  // of the event loop may go far past it, so the time is checked too).
  bool Answered() {
    return Eventually([&] { return FDone; }) && FReached.back() - FReached.front() < WaitDeadline;
  }
  int Stalls() const {
    int stalls = 0;
    for (std::size_t i = 1; i < FReached.size(); ++i)
      if (FReached[i] - FReached[i - 1] >= TWriteStall::Limit) ++stalls;
    return stalls;
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) FReached.push_back(std::chrono::steady_clock::now());
    return false;
  }

 private:
  QWidget* FPane;
  std::vector<std::chrono::steady_clock::time_point> FReached;
  bool FDone = false;
};

struct NextStep {
  const char* name;
  std::function<void(TForm1&)> act;
  std::function<bool(TForm1&)> done;
};

void PrintTo(const NextStep& s, std::ostream* os) { *os << s.name; }

class AfterABurstOnAStoppedLine : public ::testing::TestWithParam<NextStep> {};

// However many keys wait, the GUI thread is held by the stopped line once, and
// the next step is answered right behind them.
TEST_P(AfterABurstOnAStoppedLine, TheWindowAnswersAfterOneStallAtMost) {
  Window w{{2}};
  w.Connect();
  w.Board(2).Send(std::string(1, XOFF));
  ASSERT_TRUE(w.Receive(2, "m"));

  TypedBurst burst(w, 100, [&] { GetParam().act(w.Form()); });
  ASSERT_TRUE(burst.Answered());
  EXPECT_LE(burst.Stalls(), 1);
  EXPECT_TRUE(GetParam().done(w.Form()));
  EXPECT_EQ(w->SentCount(), 0) << "keys that could not go out are not counted";
}

INSTANTIATE_TEST_SUITE_P(Xoff, AfterABurstOnAStoppedLine,
                         ::testing::Values(NextStep{"Disconnect", [](TForm1& f) { f.ButtonConnect->Click(); },
                                                    [](TForm1& f) { return !f.Serial1->Active(); }},
                                           NextStep{"ExitFromTheMenu", [](TForm1& f) { f.Menu_Exit->Click(); },
                                                    [](TForm1& f) { return !f.Visible(); }},
                                           NextStep{"CloseBox", [](TForm1& f) { WidgetOf(&f)->close(); },
                                                    [](TForm1& f) { return !f.Visible(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys dropped while the line was stopped never go out; after XON typing goes
// on and counts as before.
TEST(Xoff, TypingWorksAgainAfterXon) {
  Window w{{2}};
  w.Connect();
  w.Board(2).Send(std::string(1, XOFF));
  ASSERT_TRUE(w.Receive(2, "m"));
  TypedBurst burst(w, 40, [] {});
  ASSERT_TRUE(burst.Answered());
  EXPECT_LE(burst.Stalls(), 1);
  EXPECT_EQ(w->SentCount(), 0);

  w.Board(2).Send(std::string(1, XON));
  ASSERT_TRUE(w.Receive(2, "o"));
  PressKey(WidgetOf(w->MemoTrm), Qt::Key_J, Qt::NoModifier, "j");
  PressKey(WidgetOf(w->MemoTrm), Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(w.Board(2).Receive(3), "j\r\n");
  EXPECT_EQ(w->SentCount(), 3);
  EXPECT_EQ(w.Board(2).Drain(), "") << "no key of the burst goes out later";
}

}  // namespace
