// What a log memo does whatever backend shows it: checks that each backend's
// tests run on a shown pane of about 300 x 120 pixels in a fixed-pitch font.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "logmemo.h"
#include "logtext.h"
#include "win32.h"

// The pane's vertical scroll bar as it shows: where its thumb is and how far
// it can go.
struct TScrollBarState {
  int Position;
  int Last;
};
using TScrollBarProbe = std::function<TScrollBarState()>;

// The width of the pane in characters: the length of the first display line
// of a line longer than it.
inline int PaneColumns(TLogMemo* memo) {
  memo->SetText(AnsiString(1000, 'c'));
  return static_cast<int>(memo->Lines()->Strings(0).size());
}

// LineCount counts display lines less an empty last one; every kind of line
// break reads back as CR LF; a NUL ends the text.
inline void CheckLineCounts(TLogMemo* memo) {
  const struct {
    AnsiString text;
    int lines;
    AnsiString read;  // Text() afterwards
  } cases[] = {{"", 0, ""},
               {"a", 1, "a"},
               {"a\r\n", 1, "a\r\n"},
               {"a\r\nb", 2, "a\r\nb"},
               {"a\r\n\r\n", 2, "a\r\n\r\n"},
               {"1\r2\n3\r\n", 3, "1\r\n2\r\n3\r\n"},
               {"x\n\ry", 3, "x\r\n\r\ny"},
               {AnsiString("ab\0cd", 5), 1, "ab"}};
  for (const auto& c : cases) {
    memo->SetText(c.text);
    EXPECT_EQ(memo->LineCount(), c.lines) << c.text;
    EXPECT_EQ(memo->Lines()->Count(), c.lines) << c.text;
    EXPECT_EQ(memo->Text(), c.read) << c.text;
  }
}

// Long lines wrap at the pane's width and rewrap when it changes; settle lets
// the toolkit carry out a new width.
inline void CheckWrapping(TLogMemo* memo, const std::function<void()>& settle, const TScrollBarProbe& bar) {
  const int columns = PaneColumns(memo);
  EXPECT_GT(columns, 20);
  // Wrapped lines hold the whole line, each as wide as the pane but the last.
  const AnsiString line(5 * columns / 2, 'x');
  memo->SetText(line + "\r\nnext\r\n");
  ASSERT_EQ(memo->LineCount(), 4);
  EXPECT_EQ(memo->Lines()->Strings(0).size() + memo->Lines()->Strings(1).size() + memo->Lines()->Strings(2).size(),
            line.size());
  EXPECT_EQ(memo->Lines()->Strings(2).size(), line.size() - 2 * columns);
  EXPECT_EQ(memo->Lines()->Strings(3), "next");
  // A line exactly as wide as the pane takes one display line.
  memo->SetText(AnsiString(columns, 'y'));
  EXPECT_EQ(memo->LineCount(), 1);
  // Narrower pane, more lines; the scroll bar reaches the last line.
  memo->SetText(line);
  memo->SetWidth(150);
  settle();
  EXPECT_LT(PaneColumns(memo), columns);
  memo->SetText(line);
  EXPECT_GT(memo->LineCount(), 3);
  EXPECT_EQ(bar().Last, memo->LineCount() - 1);
}

// Appending leaves the first line on top; EM_LINESCROLL sent to the memo's
// window puts the last line there, and the scroll bar follows.
inline void CheckAppendAndLineScroll(TLogMemo* memo, const TScrollBarProbe& bar) {
  memo->Lines()->Add("first");
  EXPECT_EQ(memo->Text(), "first\r\n");
  AnsiString chunk;
  for (int i = 0; i < 40; ++i) chunk += "line " + std::to_string(i) + "\r\n";
  for (int round = 0; round < 3; ++round) {
    memo->AppendText(chunk);
    EXPECT_EQ(memo->TopLine(), 0);
    const int lines = memo->LineCount();
    EXPECT_EQ(lines, 1 + 40 * (round + 1));
    SendMessageA(memo->Handle(), EM_LINESCROLL, 0, lines - 1);
    EXPECT_EQ(memo->TopLine(), lines - 1);
    EXPECT_EQ(bar().Position, lines - 1);
    EXPECT_EQ(memo->Lines()->Strings(memo->TopLine()), "line 39");
  }
  // A line break split over two appends is two line breaks, as separate writes give.
  memo->Clear();
  memo->AppendText("a\r");
  memo->AppendText("\nb");
  EXPECT_EQ(memo->Text(), "a\r\n\r\nb");
}

// Past its ceiling the pane's first line is the notice and a whole received
// line follows; the receive routine's scroll still puts the last line on top,
// and the scroll bar follows. The pane is filled with lines of "lHlHlHlH",
// whose stems ink whole pixels.
inline void CheckPastTheCeiling(TLogMemo* memo, const TScrollBarProbe& bar) {
  AnsiString lines;
  while (lines.size() < (1 << 20)) lines += "lHlHlHlH\r\n";
  // Bounded, so that a pane that never drops fails instead of filling memory.
  for (int i = 0; i < 200 && memo->Lines()->Strings(0) != vcl::LogText::kDroppedNotice; ++i) memo->AppendText(lines);
  ASSERT_EQ(memo->Lines()->Strings(0), vcl::LogText::kDroppedNotice);
  EXPECT_EQ(memo->Lines()->Strings(1), "lHlHlHlH");
  memo->AppendText("last");
  const int count = memo->LineCount();
  SendMessageA(memo->Handle(), EM_LINESCROLL, 0, count - 1);
  EXPECT_EQ(memo->TopLine(), count - 1);
  EXPECT_EQ(bar().Position, count - 1);
  EXPECT_EQ(memo->Lines()->Strings(count - 1), "last");
}
