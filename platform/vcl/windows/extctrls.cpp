// TPanel's widget on a window class of the framework, TTimer's timer on the
// thread's timers.
#include "extctrls.h"

#include <functional>
#include <map>
#include <utility>

#include "vclwin32.h"
#include "wsextctrls.h"

namespace {

// Paints its own face and its bevel; VCL panels do not take the parent's colour.
class Win32Panel : public vcl::Win32Control, public vcl::WSPanel {
 public:
  explicit Win32Panel(TPanel* panel)
      : Win32Control(panel, {vcl::FrameworkClass("QuorvelPanel", CS_HREDRAW | CS_VREDRAW), WS_CLIPCHILDREN}) {}

  void SetBevel(TBevelCut bevel) override {
    FBevel = bevel;
    InvalidateRect(Window(), nullptr, TRUE);
  }

  HBRUSH Background() const override { return GetSysColorBrush(COLOR_BTNFACE); }

  LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg != WM_PAINT) return Win32Control::WindowMessage(msg, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Window(), &paint);
    RECT area;
    GetClientRect(Window(), &area);
    if (FBevel != bvNone) DrawEdge(dc, &area, FBevel == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    EndPaint(Window(), &paint);
    return 0;
  }

 private:
  TBevelCut FBevel = bvRaised;
};

// A thread timer: its WM_TIMER is dispatched by every message loop of the
// GUI thread, modal ones and message boxes included.
class Win32Timer : public vcl::WSTimer {
 public:
  explicit Win32Timer(std::function<void()> elapsed) : FElapsed(std::move(elapsed)) {}
  ~Win32Timer() override { Stop(); }
  void Start(unsigned interval) override {
    Stop();
    FId = SetTimer(nullptr, 0, interval, &Fired);
    if (FId) Running()[FId] = this;
  }
  void Stop() override {
    if (!FId) return;
    KillTimer(nullptr, FId);
    Running().erase(std::exchange(FId, 0));
  }

 private:
  // The running timers by their identifiers; the GUI thread's only.
  static std::map<UINT_PTR, Win32Timer*>& Running() {
    static std::map<UINT_PTR, Win32Timer*> timers;
    return timers;
  }
  static void CALLBACK Fired(HWND, UINT, UINT_PTR id, DWORD) {
    const auto it = Running().find(id);
    if (it != Running().end()) it->second->FElapsed();
  }
  std::function<void()> FElapsed;
  UINT_PTR FId = 0;
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewPanelWidget(TPanel* panel) { return NewWidget<Win32Panel>(panel); }

std::unique_ptr<vcl::WSTimer> vcl::NewTimer(std::function<void()> elapsed) {
  EnsureApplication();
  return std::make_unique<Win32Timer>(std::move(elapsed));
}
