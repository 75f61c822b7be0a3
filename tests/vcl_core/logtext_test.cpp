// The log memo's text store and its index of lines and display lines, checked
// against display lines worked out directly from the stored bytes, around
// the index's groups of lines, the widths of its stored lengths and rewraps.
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

}  // namespace
