// The log memo's view on a recording widget: caret, selection, keys, copy,
// the primary selection and the top line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logview.h"

namespace {

class RecordingLogWidget : public vcl::WSLogView {
 public:
  int scrolls = 0;
  std::vector<std::string> copied;
  std::vector<std::string> selections;
  void ScrollChanged() override { ++scrolls; }
  void Invalidate() override {}
  void CopyToClipboard(const std::string& bytes) override { copied.push_back(bytes); }
  void SelectionChanged(const std::string& bytes) override { selections.push_back(bytes); }
};

class LogViewTest : public ::testing::Test {
 protected:
  // The stored lines are 7, 8 and 5 bytes long, so at 10 columns each takes one display line: rows
  // 0 to 2, of which two are visible.
  void SetUp() override {
    view.FitColumns(10);
    view.SetVisibleRows(2);
    view.Text().Append("\x80 first\r\nsecond \xE4\r\nthird");
    view.Appended();
  }
  // The selection is a pair of offsets into the stored text, where the CR LF fed in above is a
  // single LF. That is why the expected strings hold "\n".
  std::string Selected() const {
    const auto [from, to] = view.Selection();
    return view.Text().Bytes(from, to - from);
  }
  RecordingLogWidget widget;
  // Declared after widget because it is constructed on it; members are destroyed in reverse, so
  // the widget outlives the view.
  vcl::LogView view{widget};
};

TEST_F(LogViewTest, ShiftedKeysSelectAndTheSelectionGoesToThePrimarySelection) {
  view.KeyDown(vcl::TLogKey::End, true, false);
  EXPECT_EQ(Selected(), "\x80 first");
  // The caret stands at column 7 after End. Column 7 of the second line lies just before its last
  // byte, so \xE4 stays out of the selection.
  view.KeyDown(vcl::TLogKey::Down, true, false);  // keeps the column
  EXPECT_EQ(Selected(), "\x80 first\nsecond ");
  view.KeyDown(vcl::TLogKey::End, true, true);
  EXPECT_EQ(Selected(), "\x80 first\nsecond \xE4\nthird");
  EXPECT_EQ(widget.selections,
            (std::vector<std::string>{"\x80 first", "\x80 first\nsecond ", "\x80 first\nsecond \xE4\nthird"}));
  // Moving without Shift ends the selection; the primary selection keeps the last one.
  view.KeyDown(vcl::TLogKey::Home, false, true);
  EXPECT_FALSE(view.HasSelection());
  EXPECT_EQ(widget.selections.size(), 3u);
}

TEST_F(LogViewTest, CopyPutsTheSelectionOnTheClipboardAndNothingWithoutOne) {
  view.Copy();
  EXPECT_TRUE(widget.copied.empty());
  view.SelectAll();
  view.Copy();
  EXPECT_EQ(widget.copied, (std::vector<std::string>{"\x80 first\nsecond \xE4\nthird"}));
  // SelectAll reports to the primary selection as well, with the same bytes that Copy puts on the
  // clipboard.
  EXPECT_EQ(widget.selections.back(), widget.copied.back());
}

TEST_F(LogViewTest, TheCaretStaysInViewAndTheTopLineStaysInTheText) {
  view.KeyDown(vcl::TLogKey::Down, false, false);
  EXPECT_EQ(view.Top(), 0);
  // The caret reaches row 2 while rows 0 and 1 are visible, so the top moves by one, to show rows
  // 1 and 2.
  view.KeyDown(vcl::TLogKey::Down, false, false);
  EXPECT_EQ(view.Top(), 1) << "the caret's line scrolled into the two visible lines";
  view.ScrollTo(-5);
  EXPECT_EQ(view.Top(), 0);
  view.ScrollTo(99);
  EXPECT_EQ(view.Top(), view.Text().RowCount() - 1) << "the last line can reach the top";
  const int scrolls = widget.scrolls;
  view.ScrollTo(99);
  EXPECT_EQ(widget.scrolls, scrolls) << "no news when nothing moved";
}

TEST_F(LogViewTest, ANarrowerPaneRewrapsAndKeepsTheTopLinesTextOnTop) {
  view.ScrollTo(2);  // "third"
  // At 3 columns the first two lines take three rows each (7 and 8 bytes), so "third" now starts
  // at row 6. The top has to follow the text from row 2 to row 6 instead of keeping its number.
  view.FitColumns(3);
  const vcl::LogText::Row top = view.Text().RowAt(view.Top());
  EXPECT_EQ(view.Text().Bytes(top.Start, top.Length), "thi");
}

}  // namespace
