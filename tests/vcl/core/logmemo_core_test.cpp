// TLogMemo and TStatusBar on recording widgets: what the core does with its
// widgets, EM_LINESCROLL through SendMessageA included.
#include <gtest/gtest.h>

#include "comctrls.h"
#include "logmemo.h"
#include "logmemo_checks.h"
#include "logtext.h"
#include "logview.h"
#include "pane_on_form.h"
#include "recording_widget.h"
#include "wslogmemo.h"

namespace {

// Runs a log memo and a status bar on recording widgets and compares what the widgets were told
// with the state of the core. The fixture puts a fresh memo on a form for each test. The checks on
// line counts, scrolling and the ceiling are shared functions that get the memo and, where they
// look at scrolling, a probe for the bar.
class LogMemoCore : public ::testing::Test {
 protected:
  RecordingLogMemo& Pane() const { return *dynamic_cast<RecordingLogMemo*>(memo->Widget()); }
  // Works out the bar from the view instead of a real scroll bar: position is the top row, maximum
  // the last row's index. The probe captures this and reads the view anew at each call.
  TScrollBarProbe BarState() const {
    return [this] {
      const auto last = static_cast<int>(memo->View().Text().RowCount() - 1);
      return TScrollBarState{static_cast<int>(memo->View().Top()), last};
    };
  }
  TForm form{nullptr};
  TLogMemo* memo = PaneOnForm<TLogMemo>(&form);
};

TEST_F(LogMemoCore, LineCountCountsDisplayLinesLessAnEmptyLastOne) { CheckLineCounts(memo); }

TEST_F(LogMemoCore, AppendLeavesTheFirstLineOnTopAndLineScrollPutsTheLastLineThere) {
  CheckAppendAndLineScroll(memo, BarState());
}

TEST_F(LogMemoCore, ScrollBarsTurnTheVerticalBarOnAndOff) {
  const struct {
    TScrollStyle style;
    bool vertical;
  } cases[] = {{ssNone, false}, {ssVertical, true}, {ssBoth, true}, {ssHorizontal, false}};
  for (const auto& c : cases) {
    memo->SetScrollBars(c.style);
    EXPECT_EQ(Pane().verticalScrollBar, c.vertical) << c.style;
  }
}

// At the ceiling the program runs with, more than 100 million characters
// stay after the drop.
TEST_F(LogMemoCore, PastItsCeilingTheOldestLinesGoAndTheNoticeIsTheFirstLine) {
  CheckPastTheCeiling(memo, BarState());
  const vcl::LogText& text = memo->View().Text();
  ASSERT_GT(text.Dropped(), 0u);
  // Size includes the notice and its line break, so both come off. The assertion above has to pass
  // first, as there is no notice to subtract before a drop.
  const std::uint64_t kept = text.Size() - vcl::LogText::kDroppedNotice.size() - 1;
  EXPECT_LE(kept, vcl::LogText::kMostCharacters);
  EXPECT_GE(kept, 100'000'000u);
}

TEST(StatusBarCore, DocksAlongTheParentsBottomAndShowsTheTextInSimpleMode) {
  TForm form(nullptr);
  form.SetClientWidth(400);
  form.SetClientHeight(300);
  auto* bar = CreateControl<TStatusBar>(&form, "StatusBar1", &form, {5, 100, 50, 19});
  auto& recorded = *dynamic_cast<RecordingStatusBar*>(bar->Widget());
  EXPECT_EQ(recorded.bounds.Left, 0);
  // Of the bounds given at creation only the height of 19 survives; left, top and width follow the
  // parent's client area.
  EXPECT_EQ(recorded.bounds.Top, RecordedWidget(&form).ClientHeight() - 19);
  EXPECT_EQ(recorded.bounds.Width, RecordedWidget(&form).ClientWidth());
  bar->SetSimpleText("Bereit");
  EXPECT_EQ(recorded.text, "");
  bar->SetSimplePanel(true);
  EXPECT_EQ(recorded.text, "Bereit");
}

}  // namespace
