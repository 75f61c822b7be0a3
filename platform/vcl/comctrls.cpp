// TStatusBar: its docking and its text, on the backend contract of
// wscomctrls.h.
#include "comctrls.h"

#include "wscomctrls.h"

TStatusBar::TStatusBar(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewStatusBarWidget(this), false), FBar(dynamic_cast<vcl::WSStatusBar*>(Widget())) {}

void TStatusBar::SetSimplePanel(bool value) {
  FSimplePanel = value;
  ShowText();
}

void TStatusBar::SetSimpleText(const AnsiString& value) {
  FSimpleText = value;
  ShowText();
}

// With the simple mode off the bar goes blank, but FSimpleText is kept for when it is switched on
// again.
void TStatusBar::ShowText() { FBar->SetText(FSimplePanel ? FSimpleText : AnsiString()); }

void TStatusBar::SetParent(TWinControl* AParent) {
  TWinControl::SetParent(AParent);
  ParentResized();
}

// Docked: only the height counts.
void TStatusBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The base call must come first, since ParentResized reads the new height back from the widget.
  // In a parent 300 high, a bar of height 20 lands at top 280, whatever left, top and width were
  // passed.
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  ParentResized();
}

void TStatusBar::ParentResized() {
  if (!Parent()) return;
  const vcl::WSControl* area = Parent()->Widget();
  const int height = Widget()->Bounds().Height;
  Widget()->SetBounds({0, area->ClientHeight() - height, area->ClientWidth(), height});
}
