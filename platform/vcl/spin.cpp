// TSpinButton: which event an arrow fires, on the backend contract of wsspin.h.
#include "spin.h"

#include "wsspin.h"

TSpinButton::TSpinButton(TComponent* AOwner) : TWinControl(AOwner, vcl::NewSpinButtonWidget(this), true) {
  SetBounds(0, 0, 20, 25);
}

void TSpinButton::Click(TSpinArrow arrow) { vcl::Fire(arrow == TSpinArrow::Up ? OnUpClick : OnDownClick, this); }
