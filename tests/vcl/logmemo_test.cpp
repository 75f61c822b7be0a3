// The log memo (a receive pane) on offscreen Qt, driven by real events.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include "forms.h"
#include "logmemo.h"
#include "vcl_test_support.h"
#include "win32.h"

namespace {

class LogMemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TForm(nullptr);
    memo = PaneOnForm<TLogMemo>(form);
    form->Show();
    // Wrapping and the scroll range depend on a laid-out window. A failure here makes GoogleTest
    // skip the test body, though TearDown still deletes the form.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(form)));
  }
  void TearDown() override { delete form; }

  QWidget* Viewport() const { return static_cast<QAbstractScrollArea*>(W(memo))->viewport(); }
  QScrollBar* Bar() const { return static_cast<QAbstractScrollArea*>(W(memo))->verticalScrollBar(); }
  // The width of the pane in characters: the length of the first display
  // line of a line longer than it.
  int Columns() {
    memo->SetText(AnsiString(1000, 'c'));
    return static_cast<int>(memo->Lines()->Strings(0).size());
  }
  QString Copied() {
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(W(memo), Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
  }

  TForm* form = nullptr;
  TLogMemo* memo = nullptr;
};

TEST_F(LogMemoTest, LineCountCountsDisplayLinesLessAnEmptyLastOne) {
  const struct {
    AnsiString text;
    int lines;
    AnsiString read;  // Text() afterwards
  } cases[] = {{"", 0, ""},
               {"a", 1, "a"},
               {"a\r\n", 1, "a\r\n"},
               {"a\r\nb", 2, "a\r\nb"},
               {"a\r\n\r\n", 2, "a\r\n\r\n"},
               {"1\r2\n3\r\n", 3, "1\r\n2\r\n3\r\n"},
               {"x\n\ry", 3, "x\r\n\r\ny"},
               {AnsiString("ab\0cd", 5), 1, "ab"}};
  for (const auto& c : cases) {
    memo->SetText(c.text);
    EXPECT_EQ(memo->LineCount(), c.lines) << c.text;
    EXPECT_EQ(memo->Lines()->Count(), c.lines) << c.text;
    EXPECT_EQ(memo->Text(), c.read) << c.text;
  }
}

TEST_F(LogMemoTest, LongLinesWrapAtThePanesWidthAndRewrapWhenItChanges) {
  const int columns = Columns();
  EXPECT_GT(columns, 20);
  // Wrapped lines hold the whole line, each as wide as the pane but the last.
  const AnsiString line(5 * columns / 2, 'x');
  memo->SetText(line + "\r\nnext\r\n");
  ASSERT_EQ(memo->LineCount(), 4);
  EXPECT_EQ(memo->Lines()->Strings(0).size() + memo->Lines()->Strings(1).size() + memo->Lines()->Strings(2).size(),
            line.size());
  EXPECT_EQ(memo->Lines()->Strings(2).size(), line.size() - 2 * columns);
  EXPECT_EQ(memo->Lines()->Strings(3), "next");
  // A line exactly as wide as the pane takes one display line.
  memo->SetText(AnsiString(columns, 'y'));
  EXPECT_EQ(memo->LineCount(), 1);
  // Narrower pane, more lines; the scroll bar reaches the last line.
  memo->SetText(line);
  memo->SetWidth(150);
  QCoreApplication::processEvents();
  EXPECT_LT(Columns(), columns);
  memo->SetText(line);
  EXPECT_GT(memo->LineCount(), 3);
  EXPECT_EQ(Bar()->maximum(), memo->LineCount() - 1);
}

TEST_F(LogMemoTest, AppendLeavesTheFirstLineOnTopAndLineScrollPutsTheLastLineThere) {
  memo->Lines()->Add("first");
  EXPECT_EQ(memo->Text(), "first\r\n");
  AnsiString chunk;
  for (int i = 0; i < 40; ++i) chunk += "line " + std::to_string(i) + "\r\n";
  for (int round = 0; round < 3; ++round) {
    memo->AppendText(chunk);
    EXPECT_EQ(memo->TopLine(), 0);
    const int lines = memo->LineCount();
    EXPECT_EQ(lines, 1 + 40 * (round + 1));
    SendMessageA(memo->Handle(), EM_LINESCROLL, 0, lines - 1);
    EXPECT_EQ(memo->TopLine(), lines - 1);
    EXPECT_EQ(Bar()->value(), lines - 1);
    EXPECT_EQ(memo->Lines()->Strings(memo->TopLine()), "line 39");
  }
  // A line break split over two appends is two line breaks, as separate writes give.
  memo->Clear();
  memo->AppendText("a\r");
  memo->AppendText("\nb");
  EXPECT_EQ(memo->Text(), "a\r\n\r\nb");
}

TEST_F(LogMemoTest, MouseAndKeyboardSelectAndCtrlCCopiesAsCodePageCharacters) {
  // 0x80 and 0xE4 are single bytes in the code page; the clipboard must deliver them as € and ä,
  // with each \r\n as \n.
  memo->SetText("\x80 first\r\nsecond \xE4\r\nthird");
  W(memo)->setFocus();
  const QRect r = Viewport()->rect();
  // A click left of the first line's text, then Shift+End and Shift+Down.
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 6));
  QTest::keyClick(W(memo), Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(Copied(), QString::fromUtf8("€ first"));
  // Down keeps the column.
  QTest::keyClick(W(memo), Qt::Key_Down, Qt::ShiftModifier);
  // The caret stood after the 7 characters of the first line, so it lands after the 7 of "second "
  // and leaves out the ä.
  EXPECT_EQ(Copied(), QString::fromUtf8("€ first\nsecond "));
  QTest::keyClick(W(memo), Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(Copied(), QString::fromUtf8("€ first\nsecond ä"));
  // Dragging from the start to below the text selects it all.
  QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 6));
  // A move has no button of its own but must list the left one as held, or it would not count as a
  // drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(r.right() - 2, r.bottom() - 2),
                   Viewport()->mapToGlobal(QPointF(r.right() - 2, r.bottom() - 2)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(Viewport(), &move);
  QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.right() - 2, r.bottom() - 2));
  EXPECT_EQ(Copied(), QString::fromUtf8("€ first\nsecond ä\nthird"));
  // Ctrl+Home, then Ctrl+A: all of it.
  QTest::keyClick(W(memo), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Copied(), QString());
  QTest::keyClick(W(memo), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Copied(), QString::fromUtf8("€ first\nsecond ä\nthird"));
}

TEST_F(LogMemoTest, ContextMenuSelectsAllAndCopies) {
  memo->SetText("one\r\ntwo");
  // The menu runs its own loop: pick an entry from there, by its position.
  auto choose = [this](int entry) {
    // Queued before the event is sent, because sendEvent does not return while the menu is open.
    Later([entry] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      QAction* action = menu->actions().at(entry);
      // Closing lets the menu's loop end; the action is then triggered directly, in place of a
      // click on it.
      menu->close();
      action->trigger();
    });
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), Viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(Viewport(), &e);
  };
  QGuiApplication::clipboard()->clear();
  choose(2);  // Select All
  choose(0);  // Copy
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
}

}  // namespace
