// The log memo's view: its text, the display line at the top, the caret and
// the selection, and what keys do with them, apart from the widget.
//
// How it works: the widget tells the view how many characters fit a line and
// how many lines fit the pane; the view keeps the top line in [0, rows - 1]
// (the last line can reach the top), moves the caret and the selection's
// anchor (offsets into the text), and tells the widget what changed through
// the contract of wslogmemo.h. A selection made by mouse or keys also goes to
// the primary selection, as terminals do. When the text drops its oldest
// lines, the caret and the anchor are carried to where their characters went.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "logtext.h"

namespace vcl {

class WSLogView;

enum class TLogKey { Left, Right, Up, Down, PageUp, PageDown, Home, End };

class LogView {
 public:
  // ceiling: the most characters the text keeps (logtext.h).
  explicit LogView(WSLogView& widget, std::uint64_t ceiling = LogText::kMostCharacters)
      : FWidget(widget), FText(ceiling) {}

  LogText& Text() { return FText; }
  const LogText& Text() const { return FText; }

  // Rewraps at columns characters a line, keeping the top line's text at the top.
  void FitColumns(int columns);
  int VisibleRows() const { return FVisibleRows; }
  void SetVisibleRows(int rows);

  std::int64_t Top() const { return FTop; }
  void ScrollTo(std::int64_t row);

  // After the text grew: back at the first line, as a memo's AppendText
  // leaves it; the caret and the selection stay on their characters, or, for
  // those dropped meanwhile, go to the notice's start, so a selection that
  // reached into them starts with the notice.
  void Appended();
  void Clear();

  std::uint64_t Caret() const { return FCaret; }
  std::pair<std::uint64_t, std::uint64_t> Selection() const { return std::minmax(FAnchor, FCaret); }
  bool HasSelection() const { return FAnchor != FCaret; }
  // The selected cells of display line row: from column First, Count of
  // them; a selected line break is one more cell after the text.
  struct TCells {
    std::uint64_t First, Count;
  };
  TCells SelectedCells(std::int64_t row) const;
  // The offset shown at column of display line row (both clamped).
  std::uint64_t OffsetInRow(std::int64_t row, std::uint64_t column) const;
  // Moves the caret, extending the selection or not, and scrolls it into view.
  void MoveCaret(std::uint64_t offset, bool extend);
  // Carries out a caret key; ctrl with Home and End goes to the text's ends.
  void KeyDown(TLogKey key, bool shift, bool ctrl);
  void SelectAll();
  void Copy() const;

 private:
  void SelectionMoved();
  WSLogView& FWidget;
  LogText FText;
  std::int64_t FTop = 0;
  int FVisibleRows = 1;
  std::uint64_t FAnchor = 0;   // where the selection began
  std::uint64_t FCaret = 0;    // where it ends, the caret
  std::uint64_t FDropped = 0;  // the text's Dropped() when the two were last carried
};

}  // namespace vcl
