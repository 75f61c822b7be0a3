// Forms on top-level windows, their modal loops and the keys the message
// loop hands them (Tab, Enter, Escape).
#include "forms.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "menus.h"
#include "stdctrls.h"
#include "vclwin32.h"
#include "wsforms.h"
#include "wsstdctrls.h"

namespace {

constexpr DWORD kSizeableStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kDialogStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

vcl::TWidgetBounds BoundsOf(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// Whether Tab may move the focus to window: shown, and enabled up to its form.
bool Reachable(HWND window) {
  if (!IsWindowVisible(window)) return false;
  for (HWND w = window; w; w = GetAncestor(w, GA_PARENT)) {
    if (!IsWindowEnabled(w)) return false;
    if (!(GetWindowLongPtrA(w, GWL_STYLE) & WS_CHILD)) break;
  }
  return true;
}

// Focuses window as Tab does: a one-line edit field's text is selected (a
// memo keeps its caret).
void FocusByKey(HWND window) {
  SetFocus(window);
  const bool oneLine = !(GetWindowLongPtrA(window, GWL_STYLE) & ES_MULTILINE);
  if (oneLine && (SendMessageA(window, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) SendMessageA(window, EM_SETSEL, 0, -1);
}

// A form's window. Its Width and Height are those of the area below the
// frame, menu bar included, as the core counts them; Left and Top are the
// frame's.
class Win32Form : public vcl::Win32Control, public vcl::WSForm {
 public:
  explicit Win32Form(TCustomForm* form)
      : Win32Control(form, {vcl::FrameworkClass("QuorvelForm"), kSizeableStyle, 0, false, true}), FForm(form) {
    const vcl::TWidgetBounds placed = Bounds();
    SetBounds({placed.Left, placed.Top, 320, 240});
  }
  ~Win32Form() override {
    *FAlive = false;
    if (FQuit) *FQuit = true;
    // A window destroys its menu with it; the menu belongs to its TMainMenu.
    ::SetMenu(Window(), nullptr);
  }

  // Stays a window of its own, kept above the parent's.
  void SetParent(WSControl* parent) override {
    HWND owner = parent ? GetAncestor(static_cast<Win32Control*>(parent)->Window(), GA_ROOT) : nullptr;
    SetWindowLongPtrA(Window(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  }

  vcl::TWidgetBounds Bounds() const override {
    RECT frame, client;
    GetWindowRect(Window(), &frame);
    GetClientRect(Window(), &client);
    return {frame.left, frame.top, client.right, client.bottom + MenuHeight()};
  }

  void SetBounds(const vcl::TWidgetBounds& b) override {
    RECT r{0, 0, std::max(b.Width, 0), std::max(b.Height - MenuHeight(), 0)};
    AdjustWindowRectEx(&r, Style(), FALSE, static_cast<DWORD>(GetWindowLongPtrA(Window(), GWL_EXSTYLE)));
    SetWindowPos(Window(), nullptr, b.Left, b.Top, r.right - r.left, r.bottom - r.top + MenuHeight(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void SetVisible(bool visible) override { ShowWindow(Window(), visible ? SW_SHOW : SW_HIDE); }

  std::string Caption() const override { return vcl::WindowText(Window()); }
  void SetCaption(const std::string& caption) override { SetWindowTextA(Window(), caption.c_str()); }

  void SetDialogFrame(bool dialog) override {
    const vcl::TWidgetBounds bounds = Bounds();
    const DWORD state = Style() & (WS_VISIBLE | WS_DISABLED);
    SetWindowLongPtrA(Window(), GWL_STYLE, (dialog ? kDialogStyle : kSizeableStyle) | state);
    const LONG_PTR exStyle = GetWindowLongPtrA(Window(), GWL_EXSTYLE);
    SetWindowLongPtrA(Window(), GWL_EXSTYLE,
                      dialog ? exStyle | WS_EX_DLGMODALFRAME : exStyle & ~LONG_PTR{WS_EX_DLGMODALFRAME});
    SetWindowPos(Window(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    SetBounds(bounds);
  }

  void SetColor(TColor color) override {
    if (FOwnBrush) DeleteObject(std::exchange(FOwnBrush, nullptr));
    if ((static_cast<std::uint32_t>(color) >> 24) != 0x80) FOwnBrush = CreateSolidBrush(vcl::ColorRef(color));
    FBrush = FOwnBrush ? FOwnBrush : GetSysColorBrush(static_cast<int>(color & 0xFF));
    InvalidateRect(Window(), nullptr, TRUE);
  }
  HBRUSH Background() const override { return FBrush; }

  void SetMenu(TMainMenu* menu) override {
    ::SetMenu(Window(), menu ? static_cast<HMENU>(menu->Bar()) : nullptr);
    DrawMenuBar(Window());
  }

  vcl::TWidgetBounds ScreenArea() const override {
    RECT area;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return BoundsOf(area);
  }
  vcl::TWidgetBounds FrameBounds() const override {
    RECT frame;
    GetWindowRect(Window(), &frame);
    return BoundsOf(frame);
  }

  // The application's other windows are disabled while the form is modal,
  // and the window that was active owns it, so that it stays above.
  void SetModal(bool modal) override {
    if (modal) {
      FActiveBefore = GetActiveWindow();
      FOwnerBefore = GetWindowLongPtrA(Window(), GWLP_HWNDPARENT);
      if (!FOwnerBefore && FActiveBefore != Window())
        SetWindowLongPtrA(Window(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(FActiveBefore));
      EnumThreadWindows(GetCurrentThreadId(), &DisableForModal, reinterpret_cast<LPARAM>(this));
      return;
    }
    for (HWND window : std::exchange(FDisabled, {}))
      if (IsWindow(window)) EnableWindow(window, TRUE);
    SetWindowLongPtrA(Window(), GWLP_HWNDPARENT, FOwnerBefore);
    if (FActiveBefore && IsWindow(FActiveBefore)) SetActiveWindow(FActiveBefore);
  }

  void RunModalLoop() override {
    bool quit = false;
    bool* outer = std::exchange(FQuit, &quit);
    const std::shared_ptr<bool> alive = FAlive;
    MSG msg;
    while (!quit) {
      const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
      if (got <= 0) {
        // WM_QUIT ends every loop: it is left for the outer ones.
        if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      vcl::HandleMessage(msg);
    }
    if (*alive) FQuit = outer;
  }

  void QuitModalLoop() override {
    if (FQuit) *FQuit = true;
  }

  void Close() override { SendMessageA(Window(), WM_CLOSE, 0, 0); }

  void SetTabSequence(const std::vector<WSControl*>& sequence) override { FTabSequence = sequence; }

  // Tab moves the focus along the form's tab sequence (backwards with Shift).
  // False when no control could take it.
  bool MoveFocus(bool forward) {
    const auto count = static_cast<int>(FTabSequence.size());
    int at = -1;
    for (int i = 0; i < count; ++i)
      if (FTabSequence[static_cast<std::size_t>(i)]->Focused()) at = i;
    for (int step = 1; step <= count; ++step) {
      const int next = ((forward ? at + step : (at < 0 ? count : at) - step) % count + count) % count;
      HWND window = static_cast<Win32Control*>(FTabSequence[static_cast<std::size_t>(next)])->Window();
      if (Reachable(window)) {
        FocusByKey(window);
        return true;
      }
    }
    return false;
  }

  LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_CLOSE:
        if (FForm->CloseRequested()) ShowWindow(Window(), SW_HIDE);
        return 0;
      case WM_ACTIVATE:
        // The focus leaves with the window and comes back where it was; a
        // window shown for the first time focuses its first control.
        if (LOWORD(wParam) == WA_INACTIVE) {
          HWND focus = GetFocus();
          if (focus && IsChild(Window(), focus)) FLastFocus = focus;
        } else if (FLastFocus && IsWindow(FLastFocus) && IsChild(Window(), FLastFocus)) {
          ::SetFocus(FLastFocus);
        } else if (!MoveFocus(true)) {
          ::SetFocus(Window());
        }
        return 0;
    }
    return Win32Control::WindowMessage(msg, wParam, lParam);
  }

 private:
  static BOOL CALLBACK DisableForModal(HWND window, LPARAM self) {
    auto* form = reinterpret_cast<Win32Form*>(self);
    if (window != form->Window() && IsWindowVisible(window) && IsWindowEnabled(window)) {
      EnableWindow(window, FALSE);
      form->FDisabled.push_back(window);
    }
    return TRUE;
  }

  DWORD Style() const { return static_cast<DWORD>(GetWindowLongPtrA(Window(), GWL_STYLE)); }
  int MenuHeight() const { return GetMenu(Window()) ? GetSystemMetrics(SM_CYMENU) : 0; }

  TCustomForm* FForm;
  HBRUSH FBrush = GetSysColorBrush(COLOR_BTNFACE);
  HBRUSH FOwnBrush = nullptr;
  std::vector<WSControl*> FTabSequence;
  HWND FLastFocus = nullptr;
  bool* FQuit = nullptr;  // the innermost modal loop's end flag
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  HWND FActiveBefore = nullptr;
  LONG_PTR FOwnerBefore = 0;
  std::vector<HWND> FDisabled;
};

// The key a form takes from the loop: Tab, Enter or Escape, unless the
// focused widget handles it. Returns whether it was taken.
bool TakeDialogKey(const MSG& msg) {
  const WPARAM key = msg.wParam;
  if (key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE) return false;
  if (GetKeyState(VK_MENU) < 0) return false;
  TControl* focused = vcl::ControlOf(msg.hwnd);
  TCustomForm* form = vcl::ParentForm(focused);
  if (!form) return false;
  if (focused != form && vcl::Win32ControlOf(focused)->WantsKey(key)) return false;
  if (key == VK_TAB) {
    if (GetKeyState(VK_CONTROL) < 0) return false;
    static_cast<Win32Form*>(vcl::Win32ControlOf(form))->MoveFocus(GetKeyState(VK_SHIFT) >= 0);
    return true;
  }
  return form->DialogKey(key == VK_RETURN ? TDialogKey::Enter : TDialogKey::Escape, focused);
}

char Upper(char c) {
  CharUpperBuffA(&c, 1);
  return c;
}

// Whether caption marks key as its accelerator ("&V" in "&Verbinden").
bool MarksAccelerator(const std::string& caption, char key) {
  const vcl::TAcceleratedText shown = vcl::ProcessAccelerator(caption);
  return shown.Accelerator >= 0 && Upper(shown.Text[static_cast<std::size_t>(shown.Accelerator)]) == Upper(key);
}

// Carries out the accelerator of the first shown, enabled control in
// container that marks key: a button is pressed, a check box toggled, a
// label focuses its FocusControl. Returns whether one did.
bool RunAccelerator(const TWinControl* container, char key) {
  for (int i = 0; i < container->ControlCount(); ++i) {
    TControl* control = container->Controls(i);
    if (!control->Widget()->Showing() || !control->Enabled()) continue;
    if (auto* button = dynamic_cast<TButton*>(control); button && MarksAccelerator(button->Caption(), key)) {
      button->SetFocus();
      button->Click();
      return true;
    }
    if (auto* box = dynamic_cast<TCheckBox*>(control); box && MarksAccelerator(box->Caption(), key)) {
      box->SetFocus();
      box->SetChecked(!box->Checked());
      return true;
    }
    if (auto* label = dynamic_cast<TLabel*>(control);
        label && label->FocusControl() && MarksAccelerator(label->Caption(), key)) {
      label->FocusControl()->SetFocus();
      return true;
    }
    if (auto* inner = dynamic_cast<TWinControl*>(control); inner && RunAccelerator(inner, key)) return true;
  }
  return false;
}

// Alt and a letter: a control's accelerator, else the menu bar's (the
// window's own handling).
bool TakeAccelerator(const MSG& msg) {
  TCustomForm* form = vcl::ParentForm(vcl::ControlOf(msg.hwnd));
  return form && RunAccelerator(form, static_cast<char>(msg.wParam));
}

}  // namespace

void vcl::HandleMessage(MSG& msg) {
  if (msg.message == WM_KEYDOWN && TakeDialogKey(msg)) return;
  if (msg.message == WM_SYSCHAR && TakeAccelerator(msg)) return;
  if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) RelayToHints(msg);
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

std::unique_ptr<vcl::WSControl> vcl::NewFormWidget(TCustomForm* form) {
  EnsureApplication();
  return std::make_unique<Win32Form>(form);
}
