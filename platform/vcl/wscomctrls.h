// The backend contract of the status bar: what TStatusBar (comctrls.h) asks
// of its widget beyond wscontrols.h.
//
// How it works: the linked backend's NewStatusBarWidget returns a WSControl
// that is also the bar's WSStatusBar. The core docks the bar along its
// parent's bottom edge through the WSControl and decides the text it shows;
// the widget only shows it.
#pragma once

#include <memory>
#include <string>

#include "wscontrols.h"

class TStatusBar;

namespace vcl {

class WSStatusBar {
 public:
  virtual ~WSStatusBar() = default;
  // The one line the bar shows, code-page bytes.
  virtual void SetText(const std::string& text) = 0;
};

// Provided by the linked backend.
std::unique_ptr<WSControl> NewStatusBarWidget(TStatusBar* bar);

}  // namespace vcl
