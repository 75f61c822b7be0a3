// The backend contract of the log memo's view: what its core (logview.h)
// asks of the widget that shows it.
#pragma once

#include <string>

namespace vcl {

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

}  // namespace vcl
