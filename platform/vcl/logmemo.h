// A read-only memo for text that only grows: a terminal's receive pane.
//
// How it works: TLogMemo has the memo members a receive pane uses, with TMemo's
// meaning (LineCount counts display lines less an empty last one, AppendText
// leaves the memo at its first line, ScrollLines and EM_LINESCROLL move the top
// line, the last line can reach the top), but keeps its text as code-page bytes
// in a LogText and draws only the lines in view, converted to Unicode as they
// are drawn, in its fixed-pitch font. So it holds about one byte per received
// byte, and appending, counting, scrolling and painting cost the same however
// much it holds; a change of width rewraps in one pass over the lines. Lines
// wrap at the last column that fits; the memo is always read-only and word
// wrapped, and Enter goes to the form. The text can be selected with the mouse
// (Shift+click extends) and the keyboard (arrows, Home/End, Page Up/Down,
// Ctrl+Home/End, with Shift), Ctrl+A selects all, Ctrl+C and the context menu
// copy the selection.
#pragma once

#include <memory>

#include "stdctrls.h"

namespace vcl {
class LogView;
class WSLogMemo;
}  // namespace vcl

class TLogMemo : public TWinControl {
 public:
  explicit TLogMemo(TComponent* AOwner);
  ~TLogMemo() override;

  // Count() is LineCount(); Strings(i) the display line i; Add appends a line
  // ended by a line break.
  TStrings* Lines() { return FLines.get(); }
  // Line breaks read as CR LF.
  AnsiString Text() const;
  void SetText(const AnsiString& value);
  void Clear();
  // CR LF, a lone CR and a lone LF each append one line break.
  void AppendText(const AnsiString& s);
  int LineCount();
  int TopLine() const;
  void ScrollLines(int delta);

  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);

  // For the backend: the pane's text, its top line, the caret and the
  // selection, which the widget draws and hands keys and clicks to.
  vcl::LogView& View() const { return *FView; }

 protected:
  // EM_LINESCROLL, as TMemo.
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  vcl::WSLogMemo* FPane;  // the widget's memo side
  std::unique_ptr<vcl::LogView> FView;
  std::unique_ptr<TStrings> FLines;
  TScrollStyle FScrollBars = ssNone;
};
