// The backend contract of the log memo: what its view (logview.h) and
// TLogMemo (logmemo.h) ask of the widget that shows it.
//
// How it works: the linked backend's NewLogMemoWidget returns a WSControl
// that is also the memo's WSLogMemo and its view's WSLogView. The TLogMemo
// owns its LogView (TLogMemo::View) and its members work on it; the view
// calls the widget back through WSLogView when what shows changed, and the
// widget draws the view's lines, tells it the pane's size and hands it keys,
// mouse clicks and scroll bar moves.
#pragma once

#include <memory>
#include <string>

#include "wscontrols.h"

class TLogMemo;

namespace vcl {

class LogView;

class WSLogView {
 public:
  virtual ~WSLogView() = default;
  // The top display line or the number of display lines changed.
  virtual void ScrollChanged() = 0;
  // The text, the selection or the caret changed: draw the lines in view again.
  virtual void Invalidate() = 0;
  // Ctrl+C, or Copy from the context menu: bytes onto the clipboard.
  virtual void CopyToClipboard(const std::string& bytes) = 0;
  // A new selection, as terminals offer it for a middle-click paste (the X
  // primary selection).
  virtual void SelectionChanged(const std::string& bytes) = 0;
};

class WSLogMemo {
 public:
  virtual ~WSLogMemo() = default;
  // Fits the view's columns and rows to the pane's present size.
  virtual void FitToPane() = 0;
  virtual void SetVerticalScrollBar(bool shown) = 0;
};

// Provided by the linked backend.
std::unique_ptr<WSControl> NewLogMemoWidget(TLogMemo* memo);

}  // namespace vcl
