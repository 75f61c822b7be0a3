// Win32Control: a control's window, its messages, bounds, fonts and colours.
#include "controls.h"

#include <map>
#include <tuple>

#include "forms.h"
#include "vclwin32.h"

namespace vcl {
namespace {

constexpr char kControlProperty[] = "QuorvelControl";

// The nearest font, from control up to its form, that wrote part; a form
// does not follow its parent's font.
const TFont* FontWriting(TControl* control, TFont::TPart part) {
  for (TControl* c = control; c; c = c->Parent()) {
    if (c->Font()->Assigned(part)) return c->Font();
    if (dynamic_cast<TCustomForm*>(c)) break;
  }
  return nullptr;
}

// Fonts live as long as the program: a handful of them are ever made.
HFONT FontHandle(const std::string& name, int height, bool bold) {
  static std::map<std::tuple<std::string, int, bool>, HFONT> fonts;
  HFONT& font = fonts[{name, height, bold}];
  if (!font)
    font = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       name.c_str());
  return font;
}

constexpr char kDefaultFontName[] = "MS Sans Serif";
constexpr int kDefaultFontHeight = -11;

RECT RectOf(const TWidgetBounds& b) { return {b.Left, b.Top, b.Left + b.Width, b.Top + b.Height}; }

}  // namespace

Win32Control::Win32Control(TControl* control, const TWindowClass& windowClass)
    : FControl(control),
      FClassName(windowClass.Name),
      FTakesFocus(windowClass.TakesFocus),
      FFrameworkClass(IsFrameworkClass(windowClass.Name)) {
  EnsureApplication();
  // The control is not built yet: only its pointer is kept here.
  const DWORD style = windowClass.TopLevel ? windowClass.Style : windowClass.Style | WS_CHILD | WS_CLIPSIBLINGS;
  FWindow = MakeWindow(style, windowClass.ExStyle, windowClass.TopLevel ? nullptr : ParkingWindow(), RECT{});
  SendMessageA(FWindow, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(kDefaultFontName, kDefaultFontHeight, false)),
               FALSE);
}

Win32Control::~Win32Control() {
  DropHintTool();
  Release(FWindow);
  DestroyWindow(FWindow);
}

HWND Win32Control::MakeWindow(DWORD style, DWORD exStyle, HWND parent, const RECT& r) {
  // A top-level window starts where the system places new windows.
  const bool child = style & WS_CHILD;
  HWND window = CreateWindowExA(exStyle, FClassName.c_str(), "", style, child ? r.left : CW_USEDEFAULT,
                                child ? r.top : CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, parent, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (!window) throw Exception("cannot create a window of class " + FClassName);
  SetPropA(window, kControlProperty, this);
  FClassProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Control::Procedure)));
  return window;
}

void Win32Control::Release(HWND window) const {
  RemovePropA(window, kControlProperty);
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FClassProcedure));
}

LRESULT CALLBACK Win32Control::Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  Win32Control* self = Win32ControlOf(window);
  if (!self) return DefWindowProcA(window, msg, wParam, lParam);
  if (!self->FControlBuilt) return self->ClassMessage(msg, wParam, lParam);
  // Held while it runs: the control may drop its procedure meanwhile.
  if (const std::shared_ptr<const TWindowProcedure> procedure = self->FProcedure)
    return (*procedure)(msg, wParam, lParam);
  return self->WindowMessage(msg, wParam, lParam);
}

LRESULT Win32Control::ClassMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(FClassProcedure, FWindow, msg, wParam, lParam);
}

LRESULT Win32Control::WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      if (lParam) {
        if (Win32Control* child = Win32ControlOf(reinterpret_cast<HWND>(lParam))) {
          child->Command(HIWORD(wParam));
          return 0;
        }
      } else if (HIWORD(wParam) == 0) {
        MenuCommand(LOWORD(wParam));
        return 0;
      }
      break;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      if (header.code == TTN_GETDISPINFOA && header.idFrom == reinterpret_cast<UINT_PTR>(FWindow)) {
        GiveHint(*reinterpret_cast<NMTTDISPINFOA*>(lParam));
        return 0;
      }
      if (Win32Control* child = Win32ControlOf(header.hwndFrom)) return child->Notify(header);
      break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (Win32Control* child = Win32ControlOf(reinterpret_cast<HWND>(lParam))) {
        child->Scroll(msg, wParam);
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      Win32Control* child = Win32ControlOf(item.hwndItem);
      if (child && child->DrawItem(item)) return TRUE;
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      if (Win32Control* child = Win32ControlOf(reinterpret_cast<HWND>(lParam)))
        if (HBRUSH brush = child->ControlColor(reinterpret_cast<HDC>(wParam))) return reinterpret_cast<LRESULT>(brush);
      break;
    case WM_ERASEBKGND:
      if (FFrameworkClass) {
        RECT area;
        GetClientRect(FWindow, &area);
        FillRect(reinterpret_cast<HDC>(wParam), &area, Background());
        return TRUE;
      }
      break;
    case WM_SIZE:
      // Only a built windowed control has children: its constructor's body
      // sets the procedure. A window may resize itself while its control is
      // still being built (a status bar given its first font).
      if (!FProcedure) break;
      if (auto* container = dynamic_cast<TWinControl*>(FControl))
        for (int i = 0; i < container->ControlCount(); ++i) container->Controls(i)->ParentResized();
      break;
  }
  return ClassMessage(msg, wParam, lParam);
}

HBRUSH Win32Control::ControlColor(HDC dc) {
  SetTextColor(dc, TextColor());
  SetBkMode(dc, TRANSPARENT);
  return Background();
}

HBRUSH Win32Control::Background() const {
  if (const Win32Control* parent = ParentWidget()) return parent->Background();
  return GetSysColorBrush(COLOR_BTNFACE);
}

Win32Control* Win32Control::ParentWidget() const {
  return FControl->Parent() ? Win32ControlOf(FControl->Parent()) : nullptr;
}

// ---- WSControl ----

void Win32Control::SetParent(WSControl* parent) {
  ::SetParent(FWindow, parent ? static_cast<Win32Control*>(parent)->FWindow : ParkingWindow());
  ApplyFonts();
}

TWidgetBounds Win32Control::Bounds() const {
  RECT r;
  GetWindowRect(FWindow, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(FWindow), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Win32Control::SetBounds(const TWidgetBounds& b) {
  SetWindowPos(FWindow, nullptr, b.Left, b.Top, std::max(b.Width, 0), std::max(b.Height, 0),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

int Win32Control::ClientWidth() const {
  RECT r;
  GetClientRect(FWindow, &r);
  return r.right;
}

int Win32Control::ClientHeight() const {
  RECT r;
  GetClientRect(FWindow, &r);
  return r.bottom;
}

void Win32Control::SetVisible(bool visible) { ShowWindow(FWindow, visible ? SW_SHOWNA : SW_HIDE); }
bool Win32Control::Showing() const { return IsWindowVisible(FWindow); }
bool Win32Control::Enabled() const { return IsWindowEnabled(FWindow); }
void Win32Control::SetEnabled(bool enabled) { EnableWindow(FWindow, enabled); }

void Win32Control::ApplyFont(const TFont&) { ApplyFonts(); }

void Win32Control::ApplyFonts() {
  SendMessageA(FWindow, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
  if (auto* container = dynamic_cast<TWinControl*>(FControl))
    for (int i = 0; i < container->ControlCount(); ++i)
      if (dynamic_cast<TCustomForm*>(container->Controls(i)) == nullptr)
        Win32ControlOf(container->Controls(i))->ApplyFonts();
}

HFONT Win32Control::Font() const {
  const TFont* name = FontWriting(FControl, TFont::fpName);
  const TFont* height = FontWriting(FControl, TFont::fpHeight);
  const TFont* style = FontWriting(FControl, TFont::fpStyle);
  return FontHandle(name ? name->Name() : kDefaultFontName, height ? height->Height() : kDefaultFontHeight,
                    style && (style->Style() & fsBold));
}

COLORREF Win32Control::TextColor() const {
  const TFont* color = FontWriting(FControl, TFont::fpColor);
  return ColorRef(color ? color->Color() : clWindowText);
}

void Win32Control::SetTabStop(bool tabStop) {
  const LONG_PTR style = GetWindowLongPtrA(FWindow, GWL_STYLE);
  SetWindowLongPtrA(FWindow, GWL_STYLE, tabStop ? style | WS_TABSTOP : style & ~LONG_PTR{WS_TABSTOP});
}

void Win32Control::SetFocus() { ::SetFocus(FWindow); }

bool Win32Control::Focused() const {
  HWND focus = GetFocus();
  return focus && (focus == FWindow || IsChild(FWindow, focus));
}

// Only a form walks a tab sequence (forms.cpp).
void Win32Control::SetTabSequence(const std::vector<WSControl*>&) {}

void Win32Control::SetWindowProcedure(TWindowProcedure procedure) {
  FProcedure = procedure ? std::make_shared<const TWindowProcedure>(std::move(procedure)) : nullptr;
}

void Win32Control::Recreate(DWORD style) {
  HWND old = FWindow;
  const auto oldStyle = static_cast<DWORD>(GetWindowLongPtrA(old, GWL_STYLE));
  // What the widget is and what state it is in stays.
  constexpr DWORD kKept = WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE | WS_DISABLED | WS_TABSTOP;
  style = (style & ~kKept) | (oldStyle & kKept);
  HWND parent = GetParent(old);
  const RECT bounds = RectOf(Bounds());
  const std::string text = WindowText(old);
  const bool focused = Focused();
  DropHintTool();
  Release(old);
  FWindow = MakeWindow(style, static_cast<DWORD>(GetWindowLongPtrA(old, GWL_EXSTYLE)), parent, bounds);
  SetWindowPos(FWindow, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  DestroyWindow(old);
  SetWindowTextA(FWindow, text.c_str());
  SendMessageA(FWindow, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  if (focused) ::SetFocus(FWindow);
}

// ---- lookups and conversions ----

Win32Control* Win32ControlOf(HWND window) {
  return window ? static_cast<Win32Control*>(GetPropA(window, kControlProperty)) : nullptr;
}

TControl* ControlOf(HWND window) {
  for (; window; window = GetAncestor(window, GA_PARENT))
    if (Win32Control* widget = Win32ControlOf(window)) return widget->Control();
  return nullptr;
}

std::string WindowText(HWND window) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

COLORREF ColorRef(TColor color) {
  const auto value = static_cast<std::uint32_t>(color);
  return (value >> 24) == 0x80 ? GetSysColor(static_cast<int>(value & 0xFF)) : value & 0xFFFFFF;
}

}  // namespace vcl
