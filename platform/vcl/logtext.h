// The text of a log memo: code-page bytes that grow at the end and, past a
// ceiling, lose their oldest lines, with an index of its lines and of their
// display lines.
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
//
// Past the ceiling the oldest lines go, whole, down to a sixteenth below it
// (a last line longer than that loses its start, the only way to bound a
// stream without line breaks), so a drop happens once in that many bytes and costs a pop per group of
// lines and a free per block: amortised O(1) per appended byte, and memory
// stays flat however long the stream. The index keeps its positions counted
// from the last Clear (the first group, which may start inside its group of
// lines, holds where the kept text starts); the members below count from the
// start of what is shown. Once lines were dropped, a notice line of our own
// comes first, a line of the text like the others: it wraps, can be
// selected and copied, so a copy says that its start is gone.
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
  // The most characters kept (a line break counts one): a hundred times and
  // more what peers keep (the Arduino IDE's monitor keeps a million), so that
  // after a drop, 1/16 below it, more than 100 million remain; with about
  // 1.05 bytes of memory per character of text that is about 140 MB at the
  // most (330 MB for a flood of empty lines, 2.4 bytes a character).
  static constexpr std::uint64_t kMostCharacters = std::uint64_t{1} << 27;
  // The first line once earlier lines were dropped (Windows-1252).
  static constexpr std::string_view kDroppedNotice = "... fr\xFChere Zeilen verworfen ...";

  // ceiling: the most characters kept, at least 1; tests give small ones.
  explicit LogText(std::uint64_t ceiling = kMostCharacters);
  ~LogText();

  // CR LF, a lone CR and a lone LF are one line break each, also a CR that
  // ends s; the text ends at the first NUL of s, as a control's text does.
  void Append(std::string_view s);
  void Clear();

  // What is shown: the notice with its break, if any, then the kept text.
  std::uint64_t Size() const { return NoticeSize() + FText.Size() - Kept().Start; }
  // The bytes from `from`, count of them; a line break reads as LF.
  std::string Bytes(std::uint64_t from, std::uint64_t count) const;
  // All of it, line breaks as CR LF.
  std::string Text() const;
  // Whether the last line holds nothing (an empty text included).
  bool LastLineEmpty() const { return FText.Size() == FLastStart; }

  // The characters dropped since the last Clear, 0 when none.
  std::uint64_t Dropped() const { return Kept().Start; }
  // The notice's display lines at the top, 0 when nothing was dropped.
  std::int64_t NoticeRows() const { return Dropped() > 0 ? Rows(kDroppedNotice.size()) : 0; }
  // Where an offset taken when Dropped() was droppedThen is now: on the same
  // character, or at 0, the notice's start, when that character was dropped.
  std::uint64_t Carried(std::uint64_t offset, std::uint64_t droppedThen) const;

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
  // Bytes in blocks of a fixed size, allocated as they fill and freed as the
  // front is dropped; positions count from the last Clear.
  class Blocks {
   public:
    std::uint64_t Size() const { return FSize; }
    char At(std::uint64_t at) const { return FBlocks[at / kBlockSize - FFirstBlock][at % kBlockSize]; }
    void Push(char c);
    void CopyTo(std::string& out, std::uint64_t from, std::uint64_t count) const;
    // Frees the blocks that hold only bytes before `at`.
    void DropBefore(std::uint64_t at);
    void Clear();

   private:
    static constexpr std::size_t kBlockSize = 1 << 20;
    std::vector<std::unique_ptr<char[]>> FBlocks;
    std::uint64_t FFirstBlock = 0;  // the number of FBlocks.front() since the last Clear
    std::uint64_t FSize = 0;
  };

  // Where a group's first line starts.
  struct Group {
    std::uint64_t Start;      // in the text
    std::uint64_t LengthsAt;  // in FLengths
    std::int64_t RowsBefore;  // display lines before it
    std::uint64_t Number;     // of its first line
  };

  // A line met walking through the lengths from its group's start.
  struct Line {
    std::uint64_t Number;
    std::uint64_t Start;
    std::int64_t RowsBefore;
    std::uint64_t Length;
    std::uint64_t LengthsAt;  // the next line's length
  };

  const Group& Kept() const { return FGroups.front(); }
  std::uint64_t NoticeSize() const { return Dropped() > 0 ? kDroppedNotice.size() + 1 : 0; }
  std::int64_t Rows(std::uint64_t length) const;
  Row RowInLine(std::uint64_t start, std::uint64_t length, std::int64_t row) const;
  std::int64_t RowInLine(std::uint64_t column) const;
  Line FirstOf(std::size_t group) const;
  void Next(Line& line) const;
  void ReadLength(Line& line) const;
  void EndLine();
  void DropOldest();

  const std::uint64_t FCeiling;
  Blocks FText;
  Blocks FLengths;            // each finished line's length, 7 bits a byte, low bits first
  std::deque<Group> FGroups;  // one per kGroupLines lines; the first where the kept text starts
  std::uint64_t FLines = 1;   // since the last Clear, the last one unfinished
  std::uint64_t FLastStart = 0;
  std::int64_t FRowsFinished = 0;  // display lines of the finished lines
  std::uint64_t FDropAt = 0;       // the size of FText past which the oldest lines go
  int FColumns = 80;
};

}  // namespace vcl
