// The backend contract of panels, pictures and timers: what TPanel, TImage
// and TTimer (extctrls.h) ask of the toolkit beyond wscontrols.h.
//
// How it works: the linked backend's NewPanelWidget and NewImageWidget return
// a WSControl that is also the control's WSPanel (WSImage); NewTimer returns a
// timer of the toolkit's event loop. The core keeps the properties and decides
// when a timer runs and how big a picture makes its control; the widgets only
// draw, and a timer only calls back while it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "extctrls.h"
#include "wscontrols.h"

namespace vcl {

class WSPanel {
 public:
  virtual ~WSPanel() = default;
  // The frame drawn around the panel.
  virtual void SetBevel(TBevelCut bevel) = 0;
};

class WSImage {
 public:
  virtual ~WSImage() = default;
  // Drawn at the top left corner; rgb as TImage::SetPicture takes it, copied.
  virtual void SetPicture(int width, int height, const std::uint8_t* rgb) = 0;
};

class WSTimer {
 public:
  virtual ~WSTimer() = default;
  // Calls back every interval milliseconds (> 0) from the GUI thread's event
  // loops, modal ones included, until Stop; starting again restarts the count.
  virtual void Start(unsigned interval) = 0;
  virtual void Stop() = 0;
};

// Provided by the linked backend.
std::unique_ptr<WSControl> NewPanelWidget(TPanel* panel);
std::unique_ptr<WSControl> NewImageWidget(TImage* image);
// elapsed: what the timer calls back.
std::unique_ptr<WSTimer> NewTimer(std::function<void()> elapsed);

}  // namespace vcl
