// Panels, pictures and timers.
//
// How it works: TPanel is a framed container, TImage shows a decoded RGB
// picture, TTimer fires OnTimer every Interval milliseconds from the GUI
// thread's event loop while it is enabled (also inside modal loops and
// ProcessMessages).
#pragma once

#include <cstdint>
#include <memory>

#include "controls.h"

namespace vcl {
class WSPanel;
class WSImage;
class WSTimer;
}  // namespace vcl

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* AOwner);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut value);

 private:
  vcl::WSPanel* FPanel;  // the widget's panel side
  TBevelCut FBevelOuter = bvRaised;
};

class TImage : public TControl {
 public:
  explicit TImage(TComponent* AOwner);
  // The control takes the picture's size.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  // rgb: Width * Height pixels, 3 bytes each (red, green, blue), rows top down.
  void SetPicture(int Width, int Height, const std::uint8_t* rgb);

 private:
  vcl::WSImage* FPicture;  // the widget's picture side
  bool FAutoSize = false;
  int FPictureWidth = 0;
  int FPictureHeight = 0;
};

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  TNotifyEvent OnTimer;

 private:
  void Update();
  std::unique_ptr<vcl::WSTimer> FTimer;
  unsigned FInterval = 1000;
  bool FEnabled = true;
};
