// Spin buttons: an up and a down arrow stacked in one control.
//
// How it works: clicking (or holding) the upper arrow fires OnUpClick, the
// lower OnDownClick; with the focus, the Up and Down keys do the same.
#pragma once

#include "controls.h"

class TSpinButton : public TWinControl {
 public:
  explicit TSpinButton(TComponent* AOwner);
  TNotifyEvent OnUpClick;
  TNotifyEvent OnDownClick;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
};
