// The backend contract of spin buttons: what TSpinButton (spin.h) asks of
// the toolkit beyond wscontrols.h.
//
// How it works: the linked backend's NewSpinButtonWidget returns a WSControl
// that draws the two arrows in the control's bounds; an arrow clicked (or
// held), or the Up or Down key with the focus, comes back as the control's
// ArrowClicked, and the core fires the event of that arrow.
#pragma once

#include <memory>

#include "wscontrols.h"

class TSpinButton;

namespace vcl {

// Provided by the linked backend.
std::unique_ptr<WSControl> NewSpinButtonWidget(TSpinButton* spin);

}  // namespace vcl
