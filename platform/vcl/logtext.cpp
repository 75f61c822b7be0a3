/*
 * Stores a growing text as raw bytes beside an index of line lengths, and turns display rows into
 * byte ranges and back at the width set. Appended bytes go straight into the text; a line break
 * records the finished line's length and, every 64 lines, opens an index group. Once the text
 * passes its limit, old lines go and the front group is moved to the new start. Positions inside
 * count from the last Clear, while callers see offsets that start at the notice, so lookups
 * convert between the two.
 */
#include "logtext.h"

#include <algorithm>

namespace vcl {

void LogText::Blocks::Push(char c) {
  // Blocks start at multiples of kBlockSize, so a remainder of 0 means that there is no block with
  // room left.
  const std::size_t inBlock = FSize % kBlockSize;
  if (inBlock == 0) FBlocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
  FBlocks.back()[inBlock] = c;
  ++FSize;
}

void LogText::Blocks::CopyTo(std::string& out, std::uint64_t from, std::uint64_t count) const {
  while (count > 0) {
    const std::size_t inBlock = from % kBlockSize;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, kBlockSize - inBlock));
    // Dropping blocks leaves positions unchanged, so FFirstBlock is subtracted to turn a block's
    // number into its index in FBlocks.
    out.append(FBlocks[from / kBlockSize - FFirstBlock].get() + inBlock, n);
    from += n;
    count -= n;
  }
}

void LogText::Blocks::DropBefore(std::uint64_t at) {
  // at = 2,500,000 lies in block 2, so blocks 0 and 1 go and block 2 stays whole.
  const std::uint64_t blocks = std::min<std::uint64_t>(at / kBlockSize - FFirstBlock, FBlocks.size());
  FBlocks.erase(FBlocks.begin(), FBlocks.begin() + static_cast<std::ptrdiff_t>(blocks));
  FFirstBlock += blocks;
}

void LogText::Blocks::Clear() {
  FBlocks.clear();
  FFirstBlock = 0;
  FSize = 0;
}

LogText::LogText(std::uint64_t ceiling) : FCeiling(std::max<std::uint64_t>(ceiling, 1)) { Clear(); }
LogText::~LogText() = default;

void LogText::Clear() {
  FText.Clear();
  FLengths.Clear();
  // Kept() reads the front group, so one has to exist even for an empty text.
  FGroups = {{0, 0, 0, 0}};
  FLines = 1;
  FLastStart = 0;
  FRowsFinished = 0;
  FDropAt = FCeiling;
}

void LogText::EndLine() {
  std::uint64_t length = FText.Size() - FLastStart;
  FRowsFinished += Rows(length);
  // A length of 300 is stored as 0xAC, 0x02: the low 7 bits with the high bit set, then the rest.
  for (; length >= 0x80; length >>= 7) FLengths.Push(static_cast<char>(0x80 | (length & 0x7F)));
  FLengths.Push(static_cast<char>(length));
  FText.Push('\n');
  FLastStart = FText.Size();
  // Comes after the length and the break are stored, so the group points at the line that starts
  // now. FLines, not yet raised, is that line's number, counted from 0.
  if (FLines % kGroupLines == 0) FGroups.push_back({FLastStart, FLengths.Size(), FRowsFinished, FLines});
  ++FLines;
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
    if (FText.Size() > FDropAt) DropOldest();
  }
}

// Keeps the lines that start within the last `keep` characters; when the
// last line alone is longer, it loses its start instead.
void LogText::DropOldest() {
  // With a ceiling of 1600, the first drop comes at 1601 characters: keep is 1500 and from is 101.
  const std::uint64_t keep = FCeiling - FCeiling / 16;
  const std::uint64_t from = FText.Size() - keep;
  while (FGroups.size() > 1 && FGroups[1].Start <= from) FGroups.pop_front();
  Line line = FirstOf(0);
  std::uint64_t lengthsAt = Kept().LengthsAt;
  while (line.Start < from && line.Number + 1 < FLines) {
    // line.LengthsAt is already past this line's own length, at the next one's, which the front
    // group needs if that line becomes the first.
    lengthsAt = line.LengthsAt;
    Next(line);
  }
  // Only the last line can still start before `from`, alone in its group.
  if (line.Start < from) line.Start = FLastStart = from;
  // A kept text that starts at the next group's first line starts with that group.
  if (FGroups.size() > 1 && FGroups[1].Start == line.Start)
    FGroups.pop_front();
  else
    FGroups.front() = {line.Start, lengthsAt, line.RowsBefore, line.Number};
  FText.DropBefore(Kept().Start);
  FLengths.DropBefore(Kept().LengthsAt);
  FDropAt = Kept().Start + FCeiling;
}

std::string LogText::Bytes(std::uint64_t from, std::uint64_t count) const {
  std::string out;
  from = std::min(from, Size());
  count = std::min(count, Size() - from);
  out.reserve(count);
  const std::uint64_t notice = NoticeSize();
  if (from < notice) {
    const std::uint64_t n = std::min(count, notice - from);
    out.append(kDroppedNotice.substr(from, n));
    // kDroppedNotice has 32 bytes and no break; a range that reaches offset 33 gets the LF here.
    if (from + n == notice) out += '\n';
    from += n;
    count -= n;
  }
  // With 1000 dropped, offset 40 is position 40 - 33 + 1000 = 1007. A range that ended inside the
  // notice has count 0 by now and copies nothing.
  FText.CopyTo(out, from - notice + Dropped(), count);
  return out;
}

std::string LogText::Text() const {
  std::string text;
  text.reserve(Size() + FLines - Kept().Number + 1);
  for (char c : Bytes(0, Size())) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

std::uint64_t LogText::Carried(std::uint64_t offset, std::uint64_t droppedThen) const {
  if (droppedThen >= Dropped()) return std::min(offset, Size());
  const std::uint64_t noticeThen = droppedThen > 0 ? NoticeSize() : 0;
  if (offset < noticeThen) return offset;
  // An offset of 500 taken before any drop, with 300 dropped since, becomes 500 - 300 + 33 = 233;
  // one of 200 becomes 0.
  const std::uint64_t at = offset - noticeThen + droppedThen;
  return at < Dropped() ? 0 : std::min(at - Dropped() + NoticeSize(), Size());
}

std::int64_t LogText::Rows(std::uint64_t length) const {
  return length == 0 ? 1 : static_cast<std::int64_t>((length + FColumns - 1) / FColumns);
}

// Display line `row` of the line from start, length bytes long.
LogText::Row LogText::RowInLine(std::uint64_t start, std::uint64_t length, std::int64_t row) const {
  const std::uint64_t skipped = static_cast<std::uint64_t>(row) * FColumns;
  // The inner min keeps the unsigned subtraction from wrapping when row lies past the line's end.
  return {start + skipped, std::min<std::uint64_t>(length - std::min(skipped, length), FColumns)};
}

// The display line of a line that shows column of it.
std::int64_t LogText::RowInLine(std::uint64_t column) const {
  std::int64_t row = static_cast<std::int64_t>(column / FColumns);
  // At 80 columns, column 80 is the end of row 0 and column 81 falls in row 1.
  if (column > 0 && column % FColumns == 0) --row;
  return row;
}

LogText::Line LogText::FirstOf(std::size_t group) const {
  const Group& g = FGroups[group];
  Line line{g.Number, g.Start, g.RowsBefore, 0, g.LengthsAt};
  ReadLength(line);
  return line;
}

// Callers check first that line is not the last one, which has no stored length to step over.
void LogText::Next(Line& line) const {
  line.Start += line.Length + 1;
  line.RowsBefore += Rows(line.Length);
  ++line.Number;
  ReadLength(line);
}

// The last line is unfinished and has no stored length: it runs to the end.
void LogText::ReadLength(Line& line) const {
  if (line.Number + 1 == FLines) {
    line.Length = FText.Size() - line.Start;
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
  FColumns = std::max(columns, 1);
  Line line = FirstOf(0);
  const std::uint64_t firstGroup = line.Number / kGroupLines;
  for (;;) {
    if (line.Number % kGroupLines == 0) FGroups[line.Number / kGroupLines - firstGroup].RowsBefore = line.RowsBefore;
    if (line.Number + 1 == FLines) break;
    Next(line);
  }
  FRowsFinished = line.RowsBefore;
}

std::int64_t LogText::RowCount() const {
  return NoticeRows() + FRowsFinished - Kept().RowsBefore + Rows(FText.Size() - FLastStart);
}

LogText::Row LogText::RowAt(std::int64_t index) const {
  const std::int64_t noticeRows = NoticeRows();
  if (index < noticeRows) return RowInLine(0, kDroppedNotice.size(), index);
  index += Kept().RowsBefore - noticeRows;
  // The row is in the group before the first one with a larger RowsBefore; the front group's is
  // never larger, so that group exists.
  const auto after = std::upper_bound(FGroups.begin(), FGroups.end(), index,
                                      [](std::int64_t i, const Group& g) { return i < g.RowsBefore; });
  Line line = FirstOf(static_cast<std::size_t>(after - FGroups.begin() - 1));
  while (line.Number + 1 < FLines && index >= line.RowsBefore + Rows(line.Length)) Next(line);
  const Row row = RowInLine(line.Start, line.Length, index - line.RowsBefore);
  return {row.Start - Dropped() + NoticeSize(), row.Length};
}

std::int64_t LogText::RowOf(std::uint64_t offset) const {
  offset = std::min(offset, Size());
  const std::uint64_t notice = NoticeSize();
  if (offset < notice) return RowInLine(offset);
  offset += Dropped() - notice;
  const auto after = std::upper_bound(FGroups.begin(), FGroups.end(), offset,
                                      [](std::uint64_t o, const Group& g) { return o < g.Start; });
  // A break belongs to the line it ends: in "ab", LF, "cd", offset 2 is in row 0 and offset 3 in
  // row 1.
  Line line = FirstOf(static_cast<std::size_t>(after - FGroups.begin() - 1));
  while (line.Number + 1 < FLines && offset > line.Start + line.Length) Next(line);
  return NoticeRows() + line.RowsBefore - Kept().RowsBefore + RowInLine(offset - line.Start);
}

}  // namespace vcl
