// The status bar.
//
// How it works: TStatusBar docks along the bottom edge of its parent at the
// parent's full width and keeps its height. Only the simple mode exists: with
// SimplePanel set it shows the one line SimpleText.
#pragma once

#include "controls.h"

namespace vcl {
class WSStatusBar;
}

class TStatusBar : public TWinControl {
 public:
  explicit TStatusBar(TComponent* AOwner);
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool value);
  const AnsiString& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const AnsiString& value);
  void SetParent(TWinControl* AParent) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void ParentResized() override;

 private:
  void ShowText();
  vcl::WSStatusBar* FBar;  // the widget's bar side
  bool FSimplePanel = false;
  AnsiString FSimpleText;
};
