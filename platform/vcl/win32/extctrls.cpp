// Panels on a window class of the framework, timers on the thread's timers.
#include "extctrls.h"

#include <map>

#include "vclwin32.h"

// ---- TPanel ----

namespace {

// Paints its own face and its bevel; VCL panels do not take the parent's colour.
class Win32Panel : public vcl::Win32Control {
 public:
  explicit Win32Panel(TPanel* panel)
      : Win32Control(panel, {vcl::FrameworkClass("QuorvelPanel", CS_HREDRAW | CS_VREDRAW), WS_CLIPCHILDREN}) {}

  void SetBevel(TBevelCut bevel) {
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

}  // namespace

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner, vcl::NewWidget<Win32Panel>(this), false) {
  SetBevelOuter(bvRaised);
}

void TPanel::SetBevelOuter(TBevelCut value) {
  FBevelOuter = value;
  static_cast<Win32Panel*>(Widget())->SetBevel(value);
}

// ---- TTimer ----

namespace {

// The running timers by their identifiers; the GUI thread's only.
std::map<UINT_PTR, TTimer*>& RunningTimers() {
  static std::map<UINT_PTR, TTimer*> timers;
  return timers;
}

void CALLBACK TimerFired(HWND, UINT, UINT_PTR id, DWORD) {
  const auto it = RunningTimers().find(id);
  if (it != RunningTimers().end()) vcl::Fire(it->second->OnTimer, it->second);
}

}  // namespace

// A thread timer: its WM_TIMER is dispatched by every message loop of the
// GUI thread, modal ones and message boxes included.
struct TTimer::Impl {
  UINT_PTR id = 0;
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FImpl(std::make_unique<Impl>()) {
  vcl::EnsureApplication();
  Update();
}

TTimer::~TTimer() {
  FEnabled = false;
  Update();
}

void TTimer::SetInterval(unsigned value) {
  FInterval = value;
  Update();
}

void TTimer::SetEnabled(bool value) {
  FEnabled = value;
  Update();
}

void TTimer::Update() {
  if (FImpl->id) {
    KillTimer(nullptr, FImpl->id);
    RunningTimers().erase(std::exchange(FImpl->id, 0));
  }
  if (!FEnabled || FInterval == 0) return;
  FImpl->id = SetTimer(nullptr, 0, FInterval, &TimerFired);
  if (FImpl->id) RunningTimers()[FImpl->id] = this;
}
