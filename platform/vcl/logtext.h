// The text of a log memo: code-page bytes that only grow, with an index of
// its lines and of their display lines.
//
// How it works: the bytes sit in blocks of a fixed size, so growing never
// copies what is stored; every line break is kept as one LF byte. Lines wrap
// every Columns() characters (the memo's font has a fixed pitch), so a line's
// display lines follow from its length alone. The index keeps each finished
// line's length as a variable-length number (one byte below 128), and for
// every group of kGroupLines lines where the group starts in the text, in the
// lengths and in display lines. A lookup is a binary search over the groups
// and a walk through at most kGroupLines lengths, so it takes the same time
// however much is stored; a flood of empty lines costs about 1.4 bytes of
// index per line instead of the 16 of an offset and a row count per line.
// Appending costs time proportional to the appended bytes; new columns
// recount the groups' display lines in one pass over the lengths.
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

  // Lines per group of the index: a lookup walks at most this many lengths.
  static constexpr std::uint64_t kGroupLines = 64;

  LogText();
  ~LogText();

  // CR LF, a lone CR and a lone LF are one line break each, also a CR that
  // ends s; the text ends at the first NUL of s, as a control's text does.
  void Append(std::string_view s);
  void Clear();

  std::uint64_t Size() const { return FText.Size(); }
  // The bytes from `from`, count of them; a line break reads as LF.
  std::string Bytes(std::uint64_t from, std::uint64_t count) const;
  // All of it, line breaks as CR LF.
  std::string Text() const;
  // Whether the last line holds nothing (an empty text included).
  bool LastLineEmpty() const { return Size() == FLastStart; }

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
  // Bytes in blocks of a fixed size, allocated as they fill.
  class Blocks {
   public:
    std::uint64_t Size() const { return FSize; }
    char At(std::uint64_t at) const { return FBlocks[at / kBlockSize][at % kBlockSize]; }
    void Push(char c);
    void CopyTo(std::string& out, std::uint64_t from, std::uint64_t count) const;
    void Clear();

   private:
    static constexpr std::size_t kBlockSize = 1 << 20;
    std::vector<std::unique_ptr<char[]>> FBlocks;
    std::uint64_t FSize = 0;
  };

  // Where a group's first line starts.
  struct Group {
    std::uint64_t Start;      // in the text
    std::uint64_t LengthsAt;  // in FLengths
    std::int64_t RowsBefore;  // display lines before it
  };

  // A line met walking through the lengths from its group's start.
  struct Line {
    std::uint64_t Number;
    std::uint64_t Start;
    std::int64_t RowsBefore;
    std::uint64_t Length;
    std::uint64_t LengthsAt;  // the next line's length
  };

  std::int64_t Rows(std::uint64_t length) const;
  Line FirstOf(std::size_t group) const;
  void Next(Line& line) const;
  void ReadLength(Line& line) const;
  void EndLine();

  Blocks FText;
  Blocks FLengths;            // each finished line's length, 7 bits a byte, low bits first
  std::deque<Group> FGroups;  // one per kGroupLines lines, the first at 0
  std::uint64_t FLines = 1;   // the last one unfinished
  std::uint64_t FLastStart = 0;
  std::int64_t FRowsFinished = 0;  // display lines of the finished lines
  int FColumns = 80;
};

}  // namespace vcl
