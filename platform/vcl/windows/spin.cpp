// TSpinButton's widget: a window of our own holding the common controls' up-down
// control, whose arrows it turns into OnUpClick and OnDownClick.
#include "spin.h"

#include <commctrl.h>

#include "vclwin32.h"
#include "wsspin.h"

namespace {

class SpinWidget : public vcl::Win32Control {
 public:
  explicit SpinWidget(TControl* spin)
      : Win32Control(spin, {vcl::FrameworkClass("QuorvelSpinButton"), 0, 0, true}),
        FArrows(CreateWindowExA(0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, Window(), nullptr,
                                GetModuleHandleA(nullptr), nullptr)) {
    // Held in the middle of a range, so that both arrows always work.
    SendMessageA(FArrows, UDM_SETRANGE32, 0, 2);
    SendMessageA(FArrows, UDM_SETPOS32, 0, 1);
  }

  LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_SIZE: MoveWindow(FArrows, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE); break;
      case WM_NOTIFY: {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (change->hdr.hwndFrom != FArrows || change->hdr.code != UDN_DELTAPOS) break;
        Press(change->iDelta > 0);
        return TRUE;  // the position stays
      }
      case WM_VSCROLL:
        if (reinterpret_cast<HWND>(lParam) == FArrows) return 0;  // said already by UDN_DELTAPOS
        break;
      case WM_GETDLGCODE: return DLGC_WANTARROWS;
      case WM_KEYDOWN:
        if (wParam != VK_UP && wParam != VK_DOWN) break;
        Press(wParam == VK_UP);
        return 0;
    }
    return Win32Control::WindowMessage(msg, wParam, lParam);
  }

 private:
  void Press(bool up) { static_cast<TSpinButton*>(Control())->Click(up ? TSpinArrow::Up : TSpinArrow::Down); }
  HWND FArrows;
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewSpinButtonWidget(TSpinButton* spin) { return NewWidget<SpinWidget>(spin); }
