// The log memo's text store and its index of lines and display lines, checked
// against display lines worked out directly from the stored bytes, around
// the index's groups of lines, the widths of its stored lengths and rewraps;
// and its oldest lines dropped at a small ceiling, with the notice on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "logtext.h"

namespace {

using vcl::LogText;
constexpr std::uint64_t K = LogText::kGroupLines;

std::string Repeat(const std::string& s, std::uint64_t times) {
  std::string out;
  for (std::uint64_t i = 0; i < times; ++i) out += s;
  return out;
}

std::vector<std::string> Bytewise(const std::string& s) {
  std::vector<std::string> reads;
  for (char c : s) reads.emplace_back(1, c);
  return reads;
}

// The display lines of stored text (every break an LF) at the given columns.
std::vector<LogText::Row> RowsOf(const std::string& stored, std::uint64_t columns) {
  std::vector<LogText::Row> rows;
  std::uint64_t start = 0;
  for (;;) {
    const std::uint64_t end = std::min<std::uint64_t>(stored.find('\n', start), stored.size());
    const std::uint64_t length = end - start;
    rows.push_back({start, std::min(length, columns)});
    for (std::uint64_t skip = columns; skip < length; skip += columns)
      rows.push_back({start + skip, std::min(length - skip, columns)});
    if (end == stored.size()) return rows;
    start = end + 1;
  }
}

// Every display line and the display line of every offset, the end of a
// full display line belonging to it.
void ExpectIndexMatches(const LogText& text) {
  const std::string stored = text.Bytes(0, text.Size());
  const std::vector<LogText::Row> rows = RowsOf(stored, static_cast<std::uint64_t>(text.Columns()));
  ASSERT_EQ(text.RowCount(), static_cast<std::int64_t>(rows.size()));
  std::vector<std::int64_t> rowOf(stored.size() + 1, -1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LogText::Row got = text.RowAt(static_cast<std::int64_t>(i));
    ASSERT_EQ(got.Start, rows[i].Start) << "row " << i;
    ASSERT_EQ(got.Length, rows[i].Length) << "row " << i;
    for (std::uint64_t at = rows[i].Start; at <= rows[i].Start + rows[i].Length; ++at)
      if (rowOf[at] < 0) rowOf[at] = static_cast<std::int64_t>(i);
  }
  for (std::uint64_t at = 0; at < rowOf.size(); ++at) ASSERT_EQ(text.RowOf(at), rowOf[at]) << "offset " << at;
  EXPECT_EQ(text.RowOf(stored.size() + 1000), rowOf.back());
  EXPECT_EQ(text.LastLineEmpty(), stored.empty() || stored.back() == '\n');
}

TEST(LogText, IndexFindsEveryRowAndOffsetAroundItsGroupsAndRewraps) {
  const struct {
    const char* name;
    std::vector<std::string> reads;
  } cases[] = {
      {"nothing", {}},
      {"empty lines filling a group less one", {Repeat("\r", K - 1)}},
      {"empty lines filling a group", {Repeat("\r", K)}},
      {"empty lines one into the next group", {Repeat("\n", K + 1)}},
      {"empty lines in reads of one byte", std::vector<std::string>(3 * K + 5, "\r")},
      {"CR LF split over reads at a group's end", {Repeat("\r\n", K - 1) + "\r", "\nx"}},
      {"a long line starting a group", {Repeat("a\n", K) + std::string(1000, 'L') + "\nb"}},
      {"a long line ending a group", {Repeat("\n", K - 1) + std::string(1000, 'L') + "\n"}},
      {"lengths of one and two bytes",
       {std::string(127, 'x') + "\n" + std::string(128, 'y') + "\n" + std::string(16383, 'z') + "\r\n" +
        std::string(16384, 'w')}},
      {"a line across many groups of lines",
       {Repeat("ab\r\n", 2 * K), std::string(5000, 'q'), std::string(5000, 'r'), "\r", Repeat("\r", 2 * K)}},
      {"lines as wide as the columns", {Repeat(std::string(7, 'c') + "\n", 2 * K + 3)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogText text;
    text.SetColumns(7);
    for (const std::string& read : c.reads) text.Append(read);
    ExpectIndexMatches(text);
    for (int columns : {1, 80, 7, 3000}) {
      SCOPED_TRACE(columns);
      text.SetColumns(columns);
      ExpectIndexMatches(text);
    }
    // Growing after a rewrap goes on from the recounted groups.
    text.Append(Repeat("\r", K) + "tail");
    ExpectIndexMatches(text);
  }
}

TEST(LogText, ClearStartsAnEmptyIndex) {
  LogText text;
  text.Append(Repeat("x\r\n", 3 * K));
  text.Clear();
  EXPECT_EQ(text.Size(), 0u);
  EXPECT_EQ(text.RowCount(), 1);
  EXPECT_EQ(text.Text(), "");
  text.Append(Repeat("\r", K + 1) + "y");
  EXPECT_EQ(text.Text(), Repeat("\r\n", K + 1) + "y");
  ExpectIndexMatches(text);
}

// Each read of a stream through a store with a ceiling of 32 characters,
// which drops down to 30 when it goes past.
TEST(LogText, DropsTheOldestWholeLinesPastTheCeilingAndSaysSoOnTop) {
  const struct {
    const char* name;
    std::vector<std::string> reads;
    std::uint64_t dropped;
    std::string kept;  // as stored, every break an LF
  } cases[] = {
      {"up to the ceiling nothing goes", {Repeat("line\n", 6) + "ab"}, 0, Repeat("line\n", 6) + "ab"},
      // At 33 characters the lines that start in the first 3 go.
      {"short lines", {"line 0\nline 1\nline 2\nline 3\nline 4\n"}, 7, "line 1\nline 2\nline 3\nline 4\n"},
      {"short lines a byte a read", Bytewise("line 0\nline 1\nline 2\nline 3\nline 4\n"), 7,
       "line 1\nline 2\nline 3\nline 4\n"},
      {"a line without breaks loses its start, 3 characters a time", {std::string(100, 'x')}, 69, std::string(31, 'x')},
      {"a long line that ended goes whole", {std::string(31, 'A') + "\n", "b\n"}, 32, "b\n"},
      {"a CR ending a read and an LF starting the next at the drop", {std::string(31, 'x') + "\r", "\ny"}, 32, "\ny"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogText text(32);
    text.SetColumns(7);
    for (const std::string& read : c.reads) text.Append(read);
    EXPECT_EQ(text.Dropped(), c.dropped);
    const std::string notice = c.dropped > 0 ? std::string(LogText::kDroppedNotice) + "\n" : "";
    EXPECT_EQ(text.Bytes(0, text.Size()), notice + c.kept);
    EXPECT_EQ(text.NoticeRows(), c.dropped > 0 ? 5 : 0) << "the notice's 32 characters in lines of 7";
    ExpectIndexMatches(text);
    for (int columns : {1, 80, 3}) {
      text.SetColumns(columns);
      ExpectIndexMatches(text);
    }
    text.Append(Repeat("\r", 3) + "tail");
    ExpectIndexMatches(text);
  }
}

// Short and empty lines past a ceiling of 1000 drop in chunks of at least 62
// characters, each drop taking whole groups of the index and starting inside
// the next one; the text's lines are those of the stream from the first kept
// one. A flood of empty lines drops 63 lines at a time.
TEST(LogText, DropsInChunksAcrossTheIndexsGroupsAndKeepsItsLinesInOrder) {
  LogText text(1000);
  std::string stream;
  std::uint64_t drops = 0;
  for (int i = 0; i < 5000; ++i) {
    const std::string read = i % 3 == 0 ? "\r" : "line " + std::to_string(i) + "\r\n";
    stream += i % 3 == 0 ? "\n" : "line " + std::to_string(i) + "\n";
    const std::uint64_t before = text.Dropped();
    text.Append(read);
    drops += text.Dropped() != before ? 1 : 0;
  }
  EXPECT_LE(text.Size() - LogText::kDroppedNotice.size() - 1, 1000u);
  EXPECT_EQ(text.Bytes(LogText::kDroppedNotice.size() + 1, text.Size()), stream.substr(text.Dropped()));
  EXPECT_EQ(stream[text.Dropped() - 1], '\n');
  EXPECT_LE(drops, stream.size() / (1000 / 16)) << "no more than one drop per 62 characters";
  ExpectIndexMatches(text);
  for (int columns : {4, 2000}) {
    text.SetColumns(columns);
    ExpectIndexMatches(text);
  }

  // Whatever the ceiling, so that some drop starts the kept text at a group's
  // first line: the index stays right through a rewrap.
  for (std::uint64_t ceiling = 40; ceiling < 400; ++ceiling) {
    SCOPED_TRACE(ceiling);
    LogText lines(ceiling);
    lines.SetColumns(2);
    lines.Append(Repeat("ab\n", 700));
    lines.SetColumns(1);
    ExpectIndexMatches(lines);
  }

  LogText flood(1000);
  flood.Append(Repeat("\n", 5000));
  EXPECT_EQ(flood.Dropped(), 4032u) << "64 drops of 63 lines";
  ExpectIndexMatches(flood);
}

// Blocks of the text and of its lengths freed from the front: what is left
// reads as the stream's end, and its first and last lines are found.
TEST(LogText, DropsAcrossTheStoresBlocksOfTextAndOfLengths) {
  constexpr std::uint64_t kCeiling = 5 << 19;  // two and a half blocks
  for (const std::string& piece : {std::string("\n"), std::string("0123456789abcdef\n")}) {
    SCOPED_TRACE(piece.size());
    LogText text(kCeiling);
    const std::string read = Repeat(piece, (1 << 16) / piece.size());
    std::string stream;
    while (stream.size() < 6 * kCeiling) {
      text.Append(read);
      stream += read;
    }
    const std::uint64_t notice = LogText::kDroppedNotice.size() + 1;
    ASSERT_LE(text.Size() - notice, kCeiling);
    EXPECT_GE(text.Size() - notice, kCeiling - kCeiling / 16 - piece.size());
    EXPECT_EQ(text.Bytes(notice, text.Size()), stream.substr(text.Dropped()));
    const LogText::Row first = text.RowAt(text.NoticeRows());
    EXPECT_EQ(text.Bytes(first.Start, first.Length + 1), piece);
    EXPECT_EQ(text.RowOf(first.Start), text.NoticeRows());
    EXPECT_EQ(text.RowOf(text.Size()), text.RowCount() - 1);
    const LogText::Row last = text.RowAt(text.RowCount() - 2);
    EXPECT_EQ(text.Bytes(last.Start, last.Length + 1), piece);
  }
}

TEST(LogText, TheWholeTextAndClearHaveTheNoticeAsAFirstLine) {
  LogText text(32);
  text.Append("line 0\rline 1\rline 2\rline 3\rline 4\r");
  EXPECT_EQ(text.Text(), "... fr\xFChere Zeilen verworfen ...\r\nline 1\r\nline 2\r\nline 3\r\nline 4\r\n");
  EXPECT_TRUE(text.LastLineEmpty());
  text.Clear();
  EXPECT_EQ(text.Dropped(), 0u);
  EXPECT_EQ(text.NoticeRows(), 0);
  text.Append("a");
  EXPECT_EQ(text.Text(), "a");
  ExpectIndexMatches(text);
}

// Offsets into the shown text before a drop, where they are after it: the
// stream "line 0\n" ... "line 4\n" drops "line 0\n", then "line 1\n" and
// "line 2\n" go.
TEST(LogText, CarriesOffsetsOverADropOntoTheirCharactersOrTheNotice) {
  LogText text(32);
  text.Append("line 0\nline 1\nline 2\nline 3\n");
  const std::uint64_t notice = LogText::kDroppedNotice.size() + 1;
  const struct {
    std::uint64_t then, now;
  } first[] = {{0, 0}, {6, 0}, {7, notice}, {10, notice + 3}, {28, notice + 21}, {99, notice + 28}};
  text.Append("line 4\n");
  ASSERT_EQ(text.Dropped(), 7u);
  for (const auto& c : first) {
    EXPECT_EQ(text.Carried(c.then, 0), c.now) << c.then;
    EXPECT_EQ(text.Carried(c.now, 7), c.now) << "nothing dropped since";
  }
  text.Append("line 5\nline 6\n");
  ASSERT_EQ(text.Dropped(), 21u);
  const struct {
    std::uint64_t then, now;
  } second[] = {{0, 0}, {notice - 1, notice - 1}, {notice, 0}, {notice + 13, 0}, {notice + 14, notice}};
  for (const auto& c : second) EXPECT_EQ(text.Carried(c.then, 7), c.now) << c.then;
  text.Clear();
  EXPECT_EQ(text.Carried(notice + 14, 21), 0u) << "cleared";
}

}  // namespace
