/*
 * Turns keys, resizes and text changes into a new top row, caret and anchor, and tells the widget.
 * Caret keys go through MoveCaret, which limits the offset, scrolls its row into view and ends in
 * SelectionMoved, where the selected text is handed out. Rewrapping renumbers rows but not
 * offsets, so the caret and anchor are kept as offsets.
 */
#include "logview.h"

#include "wslogmemo.h"

#include <algorithm>

namespace vcl {

void LogView::FitColumns(int columns) {
  columns = std::max(1, columns);
  if (columns == FText.Columns()) return;
  // Read before rewrapping, while FTop still fits the row numbers. In one long line at 80 columns,
  // top row 2 starts at offset 160; at 40 columns that offset is in row 4.
  const std::uint64_t topStart = FText.RowAt(FTop).Start;
  FText.SetColumns(columns);
  FTop = FText.RowOf(topStart);
  FWidget.ScrollChanged();
}

void LogView::SetVisibleRows(int rows) {
  rows = std::max(1, rows);
  if (rows == FVisibleRows) return;
  FVisibleRows = rows;
  FWidget.ScrollChanged();
}

void LogView::ScrollTo(std::int64_t row) {
  row = std::clamp<std::int64_t>(row, 0, FText.RowCount() - 1);
  if (row == FTop) return;
  FTop = row;
  FWidget.ScrollChanged();
}

void LogView::Appended() {
  // Both positions are carried from the same old drop count, so FDropped may only be updated after
  // them.
  FAnchor = FText.Carried(FAnchor, FDropped);
  FCaret = FText.Carried(FCaret, FDropped);
  FDropped = FText.Dropped();
  FTop = 0;
  FWidget.ScrollChanged();
  FWidget.Invalidate();
}

void LogView::Clear() {
  FText.Clear();
  FAnchor = FCaret = FDropped = 0;
  Appended();
}

std::uint64_t LogView::OffsetInRow(std::int64_t row, std::uint64_t column) const {
  const LogText::Row r = FText.RowAt(std::clamp<std::int64_t>(row, 0, FText.RowCount() - 1));
  return r.Start + std::min(column, r.Length);
}

LogView::TCells LogView::SelectedCells(std::int64_t row) const {
  const LogText::Row r = FText.RowAt(row);
  const auto [selStart, selEnd] = Selection();
  const std::uint64_t end = r.Start + r.Length;
  // A row ended by wrapping has no newline and gets no extra cell. With Start 10 and Length 5, a
  // selection from 12 to 16 takes in the newline at 15 and gives First 2, Count 4.
  const bool breakSelected = selStart <= end && selEnd > end && FText.Bytes(end, 1) == "\n";
  const std::uint64_t from = std::clamp(selStart, r.Start, end);
  const std::uint64_t to = std::clamp(selEnd, r.Start, end);
  return {from - r.Start, to - from + (breakSelected ? 1 : 0)};
}

void LogView::MoveCaret(std::uint64_t offset, bool extend) {
  FCaret = std::min(offset, FText.Size());
  if (!extend) FAnchor = FCaret;
  const std::int64_t row = FText.RowOf(FCaret);
  // Scrolls no further than needed: with FTop 10 and 5 visible rows, row 15 makes the top 11.
  if (row < FTop)
    ScrollTo(row);
  else if (row >= FTop + FVisibleRows)
    ScrollTo(row - FVisibleRows + 1);
  SelectionMoved();
}

void LogView::KeyDown(TLogKey key, bool shift, bool ctrl) {
  const std::int64_t row = FText.RowOf(FCaret);
  const LogText::Row current = FText.RowAt(row);
  const std::uint64_t column = FCaret - current.Start;
  switch (key) {
    // Offsets are unsigned, so Left at 0 must not subtract; the other moves may overshoot, as
    // MoveCaret and OffsetInRow limit them.
    case TLogKey::Left: return MoveCaret(FCaret - (FCaret > 0 ? 1 : 0), shift);
    case TLogKey::Right: return MoveCaret(FCaret + 1, shift);
    case TLogKey::Up: return MoveCaret(OffsetInRow(row - 1, column), shift);
    case TLogKey::Down: return MoveCaret(OffsetInRow(row + 1, column), shift);
    case TLogKey::PageUp: return MoveCaret(OffsetInRow(row - FVisibleRows, column), shift);
    case TLogKey::PageDown: return MoveCaret(OffsetInRow(row + FVisibleRows, column), shift);
    case TLogKey::Home: return MoveCaret(ctrl ? 0 : current.Start, shift);
    case TLogKey::End: return MoveCaret(ctrl ? FText.Size() : current.Start + current.Length, shift);
  }
}

void LogView::SelectAll() {
  FAnchor = 0;
  FCaret = FText.Size();
  SelectionMoved();
}

void LogView::Copy() const {
  if (!HasSelection()) return;
  const auto [from, to] = Selection();
  FWidget.CopyToClipboard(FText.Bytes(from, to - from));
}

// An empty selection leaves the primary selection as it was, as terminals do.
void LogView::SelectionMoved() {
  if (HasSelection()) {
    const auto [from, to] = Selection();
    FWidget.SelectionChanged(FText.Bytes(from, to - from));
  }
  FWidget.Invalidate();
}

}  // namespace vcl
