// TStatusBar's widget: the common controls' status bar in simple mode, placed
// by the core (comctrls.cpp of the core docks it).
#include "comctrls.h"

#include <commctrl.h>

#include "vclwin32.h"
#include "wscomctrls.h"

namespace {

class StatusBarWidget : public vcl::Win32Control, public vcl::WSStatusBar {
 public:
  explicit StatusBarWidget(TControl* bar)
      : Win32Control(bar, {STATUSCLASSNAMEA, CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER}) {
    SendMessageA(Window(), SB_SIMPLE, TRUE, 0);
  }
  void SetText(const std::string& text) override {
    SendMessageA(Window(), SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(text.c_str()));
  }
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewStatusBarWidget(TStatusBar* bar) { return NewWidget<StatusBarWidget>(bar); }
