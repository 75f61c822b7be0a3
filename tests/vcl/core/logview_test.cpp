// The log memo's view on a recording widget: caret, selection, keys, copy,
// the primary selection and the top line; the selection and the line count
// when the text drops its oldest lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logview.h"
#include "wslogmemo.h"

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
  void SetUp() override {
    view.FitColumns(10);
    view.SetVisibleRows(2);
    view.Text().Append("\x80 first\r\nsecond \xE4\r\nthird");
    view.Appended();
  }
  std::string Selected() const {
    const auto [from, to] = view.Selection();
    return view.Text().Bytes(from, to - from);
  }
  RecordingLogWidget widget;
  vcl::LogView view{widget};
};

TEST_F(LogViewTest, ShiftedKeysSelectAndTheSelectionGoesToThePrimarySelection) {
  view.KeyDown(vcl::TLogKey::End, true, false);
  EXPECT_EQ(Selected(), "\x80 first");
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
  EXPECT_EQ(widget.selections.back(), widget.copied.back());
}

TEST_F(LogViewTest, TheCaretStaysInViewAndTheTopLineStaysInTheText) {
  view.KeyDown(vcl::TLogKey::Down, false, false);
  EXPECT_EQ(view.Top(), 0);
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
  view.FitColumns(3);
  const vcl::LogText::Row top = view.Text().RowAt(view.Top());
  EXPECT_EQ(view.Text().Bytes(top.Start, top.Length), "thi");
}

TEST_F(LogViewTest, SelectedCellsOfEachDisplayLineCountASelectedLineBreakAsOneMore) {
  // Display lines of 10 columns: "\x80 first", "second \xE4", "third".
  const struct {
    std::uint64_t anchor, caret;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> cells;  // First, Count of each line
  } cases[] = {{0, 0, {{0, 0}, {0, 0}, {0, 0}}}, {2, 5, {{2, 3}, {0, 0}, {0, 0}}}, {5, 2, {{2, 3}, {0, 0}, {0, 0}}},
               {2, 7, {{2, 5}, {0, 0}, {0, 0}}}, {2, 8, {{2, 6}, {0, 0}, {0, 0}}}, {2, 11, {{2, 6}, {0, 3}, {0, 0}}},
               {0, 22, {{0, 8}, {0, 9}, {0, 5}}}};
  for (const auto& c : cases) {
    view.MoveCaret(c.anchor, false);
    view.MoveCaret(c.caret, true);
    for (std::int64_t row = 0; row < 3; ++row) {
      const vcl::LogView::TCells cells = view.SelectedCells(row);
      EXPECT_EQ(std::pair(cells.First, cells.Count), c.cells[static_cast<std::size_t>(row)])
          << c.anchor << ".." << c.caret << " line " << row;
    }
  }
}

// A text of at most 32 characters: "line 0\n" to "line 4\n" drop "line 0\n".
class LogViewDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.FitColumns(10);
    view.SetVisibleRows(2);
    Receive(kFourLines);
  }
  static constexpr const char* kFourLines = "line 0\nline 1\nline 2\nline 3\n";
  void Receive(const std::string& s) {
    view.Text().Append(s);
    view.Appended();
  }
  std::string Selected() const {
    const auto [from, to] = view.Selection();
    return view.Text().Bytes(from, to - from);
  }
  const std::string notice = std::string(vcl::LogText::kDroppedNotice) + "\n";
  RecordingLogWidget widget;
  vcl::LogView view{widget, 32};
};

TEST_F(LogViewDropTest, ASelectionKeepsItsTextAndWhatWasDroppedOfItBecomesTheNotice) {
  const struct {
    std::uint64_t anchor, caret;
    std::string selected;  // after the drop
  } cases[] = {
      {9, 20, "ne 1\nline 2"},                       // in what stays
      {20, 9, "ne 1\nline 2"},                       // made backwards
      {2, 20, notice + "line 1\nline 2"},            // from dropped text
      {20, 2, notice + "line 1\nline 2"},            // to dropped text
      {0, 28, notice + "line 1\nline 2\nline 3\n"},  // all of it
      {1, 5, ""},                                    // dropped altogether
  };
  for (const auto& c : cases) {
    view.Clear();
    Receive(kFourLines);
    view.MoveCaret(c.anchor, false);
    view.MoveCaret(c.caret, true);
    Receive("line 4\n");
    ASSERT_EQ(view.Text().Dropped(), 7u);
    EXPECT_EQ(Selected(), c.selected) << c.anchor << ".." << c.caret;
    widget.copied.clear();
    view.Copy();
    EXPECT_EQ(widget.copied, c.selected.empty() ? std::vector<std::string>{} : std::vector{c.selected});
    // Selecting on goes from the anchor, carried 7 characters back past the notice.
    view.KeyDown(vcl::TLogKey::End, true, true);
    const std::uint64_t anchor = c.anchor < 7 ? 0 : c.anchor - 7 + notice.size();
    EXPECT_EQ(view.Selection(), std::pair(anchor, view.Text().Size()));
  }
}

// As the receive routine does it: a scroll by the line count (less an empty
// last line) less one puts the last line that is not the empty last one at
// the top, the notice's display lines counted.
TEST_F(LogViewDropTest, TheLastLineReachesTheTopAfterADrop) {
  const struct {
    const char* received;
    const char* top;
  } cases[] = {{"line 4\n", "line 4"}, {"line 5\nline 6", "line 6"}, {"\n\n", ""}};
  for (const auto& c : cases) {
    Receive(c.received);
    ASSERT_GT(view.Text().Dropped(), 0u);
    const std::int64_t lines = view.Text().RowCount() - (view.Text().LastLineEmpty() ? 1 : 0);
    EXPECT_EQ(view.Top(), 0);
    view.ScrollTo(lines - 1);
    const vcl::LogText::Row top = view.Text().RowAt(view.Top());
    EXPECT_EQ(view.Text().Bytes(top.Start, top.Length), c.top) << c.received;
  }
  EXPECT_EQ(view.Text().NoticeRows(), 4) << "32 characters in lines of 10";
}

}  // namespace
