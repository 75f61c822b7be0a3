// The log memo (a receive pane) on offscreen Qt, driven by real events.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

#include "forms.h"
#include "logmemo.h"
#include "logmemo_checks.h"
#include "logtext.h"
#include "vcl_test_support.h"
#include "win32.h"

namespace {

class LogMemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TForm(nullptr);
    memo = PaneOnForm<TLogMemo>(form);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(form)));
  }
  void TearDown() override { delete form; }

  QWidget* Viewport() const { return static_cast<QAbstractScrollArea*>(W(memo))->viewport(); }
  QScrollBar* Bar() const { return static_cast<QAbstractScrollArea*>(W(memo))->verticalScrollBar(); }
  TScrollBarProbe BarState() const {
    return [this] { return TScrollBarState{Bar()->value(), Bar()->maximum()}; };
  }
  QString Copied() {
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(W(memo), Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
  }

  TForm* form = nullptr;
  TLogMemo* memo = nullptr;
};

TEST_F(LogMemoTest, LineCountCountsDisplayLinesLessAnEmptyLastOne) { CheckLineCounts(memo); }

TEST_F(LogMemoTest, LongLinesWrapAtThePanesWidthAndRewrapWhenItChanges) {
  CheckWrapping(
      memo, [] { QCoreApplication::processEvents(); }, BarState());
}

TEST_F(LogMemoTest, AppendLeavesTheFirstLineOnTopAndLineScrollPutsTheLastLineThere) {
  CheckAppendAndLineScroll(memo, BarState());
}

TEST_F(LogMemoTest, MouseAndKeyboardSelectAndCtrlCCopiesAsCodePageCharacters) {
  memo->SetText("\x80 first\r\nsecond \xE4\r\nthird");
  W(memo)->setFocus();
  const QRect r = Viewport()->rect();
  // A click left of the first line's text, then Shift+End and Shift+Down.
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 6));
  QTest::keyClick(W(memo), Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(Copied(), QString::fromUtf8("€ first"));
  // Down keeps the column.
  QTest::keyClick(W(memo), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Copied(), QString::fromUtf8("€ first\nsecond "));
  QTest::keyClick(W(memo), Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(Copied(), QString::fromUtf8("€ first\nsecond ä"));
  // Dragging from the start to below the text selects it all.
  QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 6));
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
    Later([entry] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      QAction* action = menu->actions().at(entry);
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

// Past the ceiling the first line is the notice, drawn in the gray of text
// that was not received; received lines keep the text's color.
TEST_F(LogMemoTest, PastItsCeilingTheNoticeIsTheFirstLineAndGray) {
  CheckPastTheCeiling(memo, BarState());
  memo->ScrollLines(-memo->TopLine());
  const QImage shown = Viewport()->grab().toImage();
  const int lineHeight = static_cast<int>(std::ceil(QFontMetricsF(W(memo)->font()).lineSpacing()));
  // The darkest pixel of display line row, right of the caret at its start.
  auto darkest = [&](int row) {
    int gray = 255;
    for (int y = 4 + row * lineHeight; y < 4 + (row + 1) * lineHeight; ++y)
      for (int x = 6; x < shown.width(); ++x) gray = std::min(gray, qGray(shown.pixel(x, y)));
    return gray;
  };
  EXPECT_LT(darkest(1), 60) << "a received line";
  EXPECT_GT(darkest(0), darkest(1) + 60) << "the notice";
}

}  // namespace
