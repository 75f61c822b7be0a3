/*
 * Stores growing text in fixed-size blocks and finds display rows in it without keeping a record
 * for each line. Finished lines leave only their length, packed into a second block store, and
 * every kGroupLines lines a group notes the text offset, length offset and row count reached.
 * Lookups binary-search the groups, then step through the lines of one group. The row counts hold
 * for the current column count, so SetColumns recomputes them.
 */
#include "logtext.h"

#include <algorithm>

namespace vcl {

void LogText::Blocks::Push(char c) {
  const std::size_t inBlock = FSize % kBlockSize;
  // Growth adds a block and never moves stored bytes. The block starts uninitialised; only bytes
  // below FSize may be read.
  if (inBlock == 0) FBlocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
  FBlocks.back()[inBlock] = c;
  ++FSize;
}

void LogText::Blocks::CopyTo(std::string& out, std::uint64_t from, std::uint64_t count) const {
  while (count > 0) {
    const std::size_t inBlock = from % kBlockSize;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, kBlockSize - inBlock));
    out.append(FBlocks[from / kBlockSize].get() + inBlock, n);
    from += n;
    count -= n;
  }
}

void LogText::Blocks::Clear() {
  FBlocks.clear();
  FSize = 0;
}

LogText::LogText() { Clear(); }
LogText::~LogText() = default;

void LogText::Clear() {
  FText.Clear();
  FLengths.Clear();
  FGroups = {{0, 0, 0}};
  // Empty text still has one unfinished, empty line, so RowCount gives 1.
  FLines = 1;
  FLastStart = 0;
  FRowsFinished = 0;
}

void LogText::EndLine() {
  std::uint64_t length = FText.Size() - FLastStart;
  FRowsFinished += Rows(length);
  // Seven bits per byte, lowest first, with the high bit set on all but the last: 300 is stored as
  // 0xAC 0x02.
  for (; length >= 0x80; length >>= 7) FLengths.Push(static_cast<char>(0x80 | (length & 0x7F)));
  FLengths.Push(static_cast<char>(length));
  FText.Push('\n');
  FLastStart = FText.Size();
  // The line now starting has the old FLines as its number. The group is added after the length
  // and the line break are stored, so its offsets point at that new line.
  if (FLines++ % kGroupLines == 0) FGroups.push_back({FLastStart, FLengths.Size(), FRowsFinished});
}

void LogText::Append(std::string_view s) {
  s = s.substr(0, s.find('\0'));
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      EndLine();
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      FText.Push(s[i]);
    }
  }
}

std::string LogText::Bytes(std::uint64_t from, std::uint64_t count) const {
  std::string out;
  from = std::min(from, Size());
  // Clamped against what is left after from, so a huge count cannot overflow.
  count = std::min(count, Size() - from);
  out.reserve(count);
  FText.CopyTo(out, from, count);
  return out;
}

std::string LogText::Text() const {
  std::string text;
  text.reserve(Size() + FLines);
  for (char c : Bytes(0, Size())) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

std::int64_t LogText::Rows(std::uint64_t length) const {
  // Rounds up, with an empty line taking one row: at 80 columns, 80 bytes take 1 row and 81 take
  // 2.
  return length == 0 ? 1 : static_cast<std::int64_t>((length + FColumns - 1) / FColumns);
}

LogText::Line LogText::FirstOf(std::size_t group) const {
  const Group& g = FGroups[group];
  Line line{group * kGroupLines, g.Start, g.RowsBefore, 0, g.LengthsAt};
  ReadLength(line);
  return line;
}

void LogText::Next(Line& line) const {
  line.Start += line.Length + 1;
  line.RowsBefore += Rows(line.Length);
  ++line.Number;
  ReadLength(line);
}

// The last line is unfinished and has no stored length: it runs to the end.
void LogText::ReadLength(Line& line) const {
  if (line.Number + 1 == FLines) {
    line.Length = Size() - line.Start;
    return;
  }
  line.Length = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(FLengths.At(line.LengthsAt++));
    line.Length |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return;
  }
}

void LogText::SetColumns(int columns) {
  // At least 1, as Rows and RowOf divide by it.
  FColumns = std::max(columns, 1);
  Line line = FirstOf(0);
  for (;;) {
    if (line.Number % kGroupLines == 0) FGroups[line.Number / kGroupLines].RowsBefore = line.RowsBefore;
    if (line.Number + 1 == FLines) break;
    Next(line);
  }
  FRowsFinished = line.RowsBefore;
}

// The unfinished line is measured afresh, so appending to it needs no row bookkeeping.
std::int64_t LogText::RowCount() const { return FRowsFinished + Rows(Size() - FLastStart); }

LogText::Row LogText::RowAt(std::int64_t index) const {
  // Finds the last group that starts at or before the row; index must not be negative.
  const auto after = std::upper_bound(FGroups.begin(), FGroups.end(), index,
                                      [](std::int64_t i, const Group& g) { return i < g.RowsBefore; });
  Line line = FirstOf(static_cast<std::size_t>(after - FGroups.begin() - 1));
  while (line.Number + 1 < FLines && index >= line.RowsBefore + Rows(line.Length)) Next(line);
  const std::uint64_t skipped = static_cast<std::uint64_t>(index - line.RowsBefore) * FColumns;
  // At 80 columns, the third row of a 200-byte line skips 160 bytes and holds 40. The inner min
  // gives length 0 for an index past the end.
  return {line.Start + skipped, std::min<std::uint64_t>(line.Length - std::min(skipped, line.Length), FColumns)};
}

std::int64_t LogText::RowOf(std::uint64_t offset) const {
  offset = std::min(offset, Size());
  const auto after = std::upper_bound(FGroups.begin(), FGroups.end(), offset,
                                      [](std::uint64_t o, const Group& g) { return o < g.Start; });
  Line line = FirstOf(static_cast<std::size_t>(after - FGroups.begin() - 1));
  while (line.Number + 1 < FLines && offset > line.Start + line.Length) Next(line);
  const std::uint64_t column = offset - line.Start;
  std::int64_t row = static_cast<std::int64_t>(column / FColumns);
  // An offset on a wrap boundary counts as the end of the row before: at 80 columns, column 80 is
  // in row 0 and column 81 in row 1.
  if (column > 0 && column % FColumns == 0) --row;
  return line.RowsBefore + row;
}

}  // namespace vcl
