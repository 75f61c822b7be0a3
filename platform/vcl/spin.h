// Spin buttons: an up and a down arrow stacked in one control.
//
// How it works: clicking (or holding) the upper arrow fires OnUpClick, the
// lower OnDownClick; with the focus, the Up and Down keys do the same.
#pragma once

#include "controls.h"

enum class TSpinArrow { Up, Down };

class TSpinButton : public TWinControl {
 public:
  explicit TSpinButton(TComponent* AOwner);
  TNotifyEvent OnUpClick;
  TNotifyEvent OnDownClick;
  // For the backend: an arrow was clicked, or its key pressed.
  void Click(TSpinArrow arrow);
};
