#include <gtest/gtest.h>

#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

#include "forms.h"
#include "stdctrls.h"
#include "vcl_test_support.h"
#include "wait_until.h"
#include "win32.h"

namespace {

class MemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TForm(nullptr);
    memo = PaneOnForm<TMemo>(form);
    memo->OnKeyPress = [this](TObject* sender, char& key) {
      EXPECT_EQ(sender, memo);
      keys.push_back(static_cast<unsigned char>(key));
      if (key == swallow) key = 0;
    };
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(form)));
  }
  void TearDown() override { delete form; }

  void Press(Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(W(memo), &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(W(memo), &release);
  }

  TForm* form = nullptr;
  TMemo* memo = nullptr;
  std::vector<int> keys;
  char swallow = 0;
};

TEST_F(MemoTest, KeyPressGetsTheFrameworksCharacterThenTheMemoHandlesTheKey) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QString text;
    int expectedKey;
    AnsiString textAfter;  // the memo held "ab" before
  };
  const Case cases[] = {
      {Qt::Key_X, Qt::NoModifier, "x", 'x', "abx"},
      {Qt::Key_Return, Qt::NoModifier, "\r", 13, "ab\r\n"},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r", 13, "ab\r\n"},
      {Qt::Key_Return, Qt::ControlModifier, "", 10, "ab\r\n"},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", 8, "a"},
      {Qt::Key_B, Qt::ControlModifier, "\x02", 2, "ab"},
      {Qt::Key_unknown, Qt::NoModifier, QString(QChar(0xE4)), 0xE4, "ab\xE4"},
      {Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x20AC)), 0x80, "ab\x80"},
      {Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x4E2D)), '?', "ab?"},
  };
  for (const Case& c : cases) {
    memo->SetText("ab");
    static_cast<QPlainTextEdit*>(W(memo))->moveCursor(QTextCursor::End);
    keys.clear();
    Press(c.key, c.mods, c.text);
    EXPECT_EQ(keys, std::vector<int>{c.expectedKey}) << c.textAfter;
    // The memo shows the typed character; "?" stands for one outside the code page.
    EXPECT_EQ(memo->Text(), c.textAfter);
  }
}

TEST_F(MemoTest, HandlerSettingKeyToZeroSwallowsIt) {
  swallow = 'q';
  Press(Qt::Key_Q, Qt::NoModifier, "q");
  Press(Qt::Key_W, Qt::NoModifier, "w");
  EXPECT_EQ(keys, (std::vector<int>{'q', 'w'}));
  EXPECT_EQ(memo->Text(), "w");
}

TEST_F(MemoTest, PastingDoesNotPassThroughKeyPress) {
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  static_cast<QPlainTextEdit*>(W(memo))->paste();
  EXPECT_EQ(memo->Text(), "pasted");
  EXPECT_TRUE(keys.empty());
}

// A megabyte of one word (a hex dump without spaces, say) pasted into the
// pane: the paste, a key typed after it and clearing the pane end long before
// the deadline, which the window missed by far when it laid such a word out
// line by line.
TEST_F(MemoTest, PastingAMegabyteWordLeavesTheWindowAnswering) {
  constexpr int kSize = 1 << 20;
  std::atomic<bool> answered{false};
  bool inTime = false;
  std::thread watchdog([&] { inTime = WaitUntil([&] { return answered.load(); }); });
  QGuiApplication::clipboard()->setText(QString(kSize, QLatin1Char('x')));
  static_cast<QPlainTextEdit*>(W(memo))->paste();
  Press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::processEvents();
  const std::size_t held = memo->Text().size();
  const int lines = memo->LineCount();
  memo->Clear();  // as connecting does
  QApplication::processEvents();
  answered = true;
  watchdog.join();
  EXPECT_TRUE(inTime) << "the window did not answer before the deadline";
  EXPECT_EQ(held, static_cast<std::size_t>(kSize) + 1);
  EXPECT_EQ(keys, std::vector<int>{'a'});
  EXPECT_GT(lines, kSize / 300);
  EXPECT_EQ(memo->Text(), "");
}

TEST_F(MemoTest, LineCountCountsDisplayLinesLessAnEmptyLastOne) {
  const struct {
    AnsiString text;
    int lines;
  } cases[] = {{"", 0}, {"a", 1}, {"a\r\n", 1}, {"a\r\nb", 2}, {"a\r\n\r\n", 2}, {"1\r2\n3\r\n", 3}};
  for (const auto& c : cases) {
    memo->SetText(c.text);
    EXPECT_EQ(memo->LineCount(), c.lines) << c.text;
    EXPECT_EQ(memo->Lines()->Count(), c.lines) << c.text;
  }
  // A paragraph wider than the pane wraps into display lines that together hold it.
  const AnsiString longLine(200, 'x');
  memo->SetText(longLine);
  const int wrapped = memo->LineCount();
  EXPECT_GT(wrapped, 2);
  AnsiString joined;
  for (int i = 0; i < wrapped; ++i) joined += memo->Lines()->Strings(i);
  EXPECT_EQ(joined, longLine);
  // Narrower pane, more lines.
  memo->SetWidth(150);
  QCoreApplication::processEvents();
  EXPECT_GT(memo->LineCount(), wrapped);
}

TEST_F(MemoTest, AppendKeepsCountsAndLineScrollPutsTheLastLineOnTop) {
  memo->Lines()->Add("first");
  EXPECT_EQ(memo->Text(), "first\r\n");
  AnsiString chunk;
  for (int i = 0; i < 40; ++i) chunk += "line " + std::to_string(i) + "\r\n";
  for (int round = 0; round < 3; ++round) {
    memo->AppendText(chunk);
    EXPECT_EQ(memo->TopLine(), 0) << "appending leaves the pane at its first line";
    const int lines = memo->LineCount();
    EXPECT_EQ(lines, 1 + 40 * (round + 1));
    SendMessageA(memo->Handle(), EM_LINESCROLL, 0, lines - 1);
    EXPECT_EQ(memo->TopLine(), lines - 1);
    EXPECT_EQ(memo->Lines()->Strings(memo->TopLine()), "line 39");
  }
  // A line break split over two appends is two line breaks, as separate writes give.
  memo->SetText("");
  memo->AppendText("a\r");
  memo->AppendText("\nb");
  EXPECT_EQ(memo->Text(), "a\r\n\r\nb");
}

}  // namespace

namespace {

// Every windowed control has a window of its own while it lives; messages the
// control does not understand return 0, and its window goes with it.
TEST(ControlWindow, EachWindowedControlHasItsOwnHandleUntilItIsDestroyed) {
  auto* form = new TForm(nullptr);
  auto* memo = new TMemo(form);
  auto* button = new TButton(form);
  const HWND handles[] = {form->Handle(), memo->Handle(), button->Handle()};
  EXPECT_NE(handles[0], handles[1]);
  EXPECT_NE(handles[1], handles[2]);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(SendMessageA(button->Handle(), EM_LINESCROLL, 0, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "a known window with a message it ignores";
  EXPECT_EQ(SendMessageA(memo->Handle(), EM_LINESCROLL, 0, 0), TRUE);
  delete form;
  for (HWND gone : handles) {
    EXPECT_EQ(SendMessageA(gone, EM_LINESCROLL, 0, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  }
}

}  // namespace
