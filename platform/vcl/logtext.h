// The text of a log memo: code-page bytes that only grow, with an index of
// its lines and of their display lines.
//
// How it works: the bytes sit in blocks of a fixed size, so growing never
// copies what is stored; every line break is kept as one LF byte. Beside them
// are the offset where each line starts and the number of display lines before
// it. Lines wrap every Columns() characters (the memo's font has a fixed
// pitch), so a line's display lines follow from its length alone and the index
// is rebuilt in one pass over the lines when the columns change. Appending
// costs time proportional to the appended bytes; finding a display line or the
// line of an offset is a binary search over the index.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class LogText {
 public:
  // A display line: the bytes from Start, Length of them, its break excluded.
  struct Row {
    std::uint64_t Start;
    std::uint64_t Length;
  };

  LogText();
  ~LogText();

  // CR LF, a lone CR and a lone LF are one line break each, also a CR that
  // ends s; the text ends at the first NUL of s, as a control's text does.
  void Append(std::string_view s);
  void Clear();

  std::uint64_t Size() const { return FSize; }
  // The bytes from `from`, count of them; a line break reads as LF.
  std::string Bytes(std::uint64_t from, std::uint64_t count) const;
  // All of it, line breaks as CR LF.
  std::string Text() const;
  // Whether the last line holds nothing (an empty text included).
  bool LastLineEmpty() const { return LineLength(FLineStarts.size() - 1) == 0; }

  int Columns() const { return FColumns; }
  // Wraps at a new width, in one pass over the lines.
  void SetColumns(int columns);

  // Display lines, an empty last line included.
  std::int64_t RowCount() const;
  // index in [0, RowCount()).
  Row RowAt(std::int64_t index) const;
  // The display line that shows offset; the end of a full display line
  // belongs to it, not to the next one.
  std::int64_t RowOf(std::uint64_t offset) const;

 private:
  std::uint64_t LineLength(std::size_t line) const;
  std::int64_t Rows(std::uint64_t length) const;
  void Put(char c);
  void EndLine();

  static constexpr std::size_t kBlockSize = 1 << 20;
  std::vector<std::unique_ptr<char[]>> FBlocks;
  std::uint64_t FSize = 0;
  std::deque<std::uint64_t> FLineStarts;  // one per line, the first at 0
  std::deque<std::int64_t> FRowsBefore;   // display lines before each line
  int FColumns = 80;
};

}  // namespace vcl
