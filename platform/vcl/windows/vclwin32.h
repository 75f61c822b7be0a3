// Win32 side only: what the framework's classes share behind their headers.
//
// How it works: a control's widget is a Win32Control over one window, of a
// system class (BUTTON, EDIT, COMBOBOX, STATIC, ...) or of one of the
// framework's own classes (FrameworkClass). The window is made hidden inside
// the application's parking window and moves into its parent's client area
// when SetParent places it; a form's window stays top-level, owned by its
// parent's. Every window is subclassed: each message it gets goes to the
// control's WndProc (so SendMessageA(Handle(), ...) reaches it), whose default
// is the widget's WindowMessage and, after that, the class's own procedure.
// A parent hands the notifications its children send it (WM_COMMAND,
// WM_NOTIFY, WM_CTLCOLOR*, WM_DRAWITEM, WM_HSCROLL, WM_VSCROLL) back to the
// child's widget (Command, Notify, ControlColor, DrawItem, Scroll), so each
// widget handles its own; menu commands go to the menu item. Tab, Enter and
// Escape are taken in the message loop for the form before they are
// dispatched, unless the focused widget wants them (WantsKey). A font takes
// what the control's TFont wrote and the rest from the nearest parent that
// wrote it, as the toolkit inherits fonts (defaults: "MS Sans Serif", -11).
// Texts are the program's Windows-1252 bytes: only the A functions are used.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "controls.h"
#include "graphics.h"
#include "win32.h"
#include "wscontrols.h"

#include <commctrl.h>

namespace vcl {

// Registers the window classes and the common controls, makes the parking
// window and hooks Synchronize into the message loop, once, on the GUI thread.
void EnsureApplication();

// The hidden window that holds widgets without a parent.
HWND ParkingWindow();

// Registers (once) a window class of the framework and returns its name.
// Its procedure is DefWindowProcA: the widget's WindowMessage does the rest;
// the base paints the background with Background().
const char* FrameworkClass(const char* name, UINT classStyle = CS_DBLCLKS);
bool IsFrameworkClass(const char* name);

// Runs one message of a message loop: a dialog key (Tab, Enter, Escape) goes
// to its form, Alt and a letter to the control whose accelerator it is, a
// mouse message also to the tool tip; the rest is translated and dispatched.
void HandleMessage(MSG& msg);

// Chooses the menu item with this command identifier (menus.cpp).
void MenuCommand(WORD id);

// Hands a mouse message of the loop to the application's tool tip, which
// asks the window under the mouse for its hint (hints.cpp).
void RelayToHints(const MSG& msg);

// What a widget's window is made of. A child window gets WS_CHILD and
// WS_CLIPSIBLINGS added; a top-level one (a form's) is made without a parent.
struct TWindowClass {
  const char* Name;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  bool TakesFocus = false;  // whether the window takes the focus at all
  bool TopLevel = false;
};

class Win32Control : public WSControl {
 public:
  Win32Control(TControl* control, const TWindowClass& windowClass);
  ~Win32Control() override;
  Win32Control(const Win32Control&) = delete;
  Win32Control& operator=(const Win32Control&) = delete;

  HWND Window() const { return FWindow; }
  TControl* Control() const { return FControl; }
  // The widget of the control's parent, or none.
  Win32Control* ParentWidget() const;

  // ---- WSControl ----
  void SetParent(WSControl* parent) override;
  TWidgetBounds Bounds() const override;
  void SetBounds(const TWidgetBounds& bounds) override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetVisible(bool visible) override;
  bool Showing() const override;
  bool Enabled() const override;
  void SetEnabled(bool enabled) override;
  void ApplyFont(const TFont& font) override;
  bool TakesFocus() const override { return FTakesFocus; }
  void SetTabStop(bool tabStop) override;
  void SetFocus() override;
  bool Focused() const override;
  void SetTabSequence(const std::vector<WSControl*>& sequence) override;
  void SetWindowProcedure(TWindowProcedure procedure) override;
  HWND Handle() const override { return FWindow; }
  LRESULT DefaultMessage(UINT msg, WPARAM wParam, LPARAM lParam) override { return WindowMessage(msg, wParam, lParam); }
  void ControlBuilt() override { FControlBuilt = true; }

  // ---- what a widget class adds ----
  // The widget's handling of a message to its window, after the control's
  // WndProc: the base hands notifications back to the children that sent
  // them, keeps anchored children in place on WM_SIZE and passes everything
  // to the class's procedure.
  virtual LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // The window class's own procedure.
  LRESULT ClassMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  // Notifications the window sent its parent, handed back.
  // WM_COMMAND: the notification code (BN_CLICKED, CBN_SELCHANGE, ...).
  virtual void Command(WORD code) { (void)code; }
  // WM_NOTIFY: returns what the parent's procedure returns.
  virtual LRESULT Notify(const NMHDR& header) {
    (void)header;
    return 0;
  }
  // WM_HSCROLL or WM_VSCROLL from this scroll bar or up-down control.
  virtual void Scroll(UINT msg, WPARAM wParam) { (void)msg, (void)wParam; }
  // WM_DRAWITEM of an owner-drawn window; false: not drawn here.
  virtual bool DrawItem(const DRAWITEMSTRUCT& item) {
    (void)item;
    return false;
  }
  // WM_CTLCOLOR*: sets dc's colours and returns the background brush, or
  // nullptr for the system's. The base draws the font's colour on the
  // parent's background, as labels, check boxes and group boxes show.
  virtual HBRUSH ControlColor(HDC dc);

  // Whether the widget handles this key itself (VK_TAB, VK_RETURN,
  // VK_ESCAPE) instead of leaving it to the form.
  virtual bool WantsKey(WPARAM virtualKey) const {
    (void)virtualKey;
    return false;
  }

  // The brush the window's background is painted with: its parent's, unless
  // a widget has one of its own (a form's colour, a panel).
  virtual HBRUSH Background() const;

  // The font drawn with: what the control's TFont wrote over its parents'.
  HFONT Font() const;
  // The font's colour, resolved the same way, as a COLORREF.
  COLORREF TextColor() const;

  // Makes the window anew with style (which the class reads only at
  // creation): same class, parent, bounds, visibility, state, text and font.
  // A widget that holds more (items, a selection) carries that over itself.
  void Recreate(DWORD style);

 private:
  friend void RelayToHints(const MSG& msg);
  static LRESULT CALLBACK Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND MakeWindow(DWORD style, DWORD exStyle, HWND parent, const RECT& bounds);
  // Gives the window its class's procedure back before it goes.
  void Release(HWND window) const;
  // Gives the window and every child widget that follows it the fonts.
  void ApplyFonts();
  // The tool tip asks for the text it shows: the hint, while ShowHint holds.
  void GiveHint(NMTTDISPINFOA& info);
  // Takes the window out of the tool tip, before it goes.
  void DropHintTool();
  TControl* FControl;
  std::string FClassName;
  bool FHintTool = false;  // whether the application's tool tip knows the window
  std::string FHintShown;
  HWND FWindow = nullptr;
  WNDPROC FClassProcedure = nullptr;
  std::shared_ptr<const TWindowProcedure> FProcedure;
  bool FTakesFocus;
  bool FFrameworkClass;  // paints its background itself
  // Until the control is built (its widget is made first), messages its own
  // calls cause (a status bar's WM_SIZE on WM_SETFONT) go to the class alone.
  bool FControlBuilt = false;
};

// The widget whose window this is, or none.
Win32Control* Win32ControlOf(HWND window);
inline Win32Control* Win32ControlOf(const TControl* control) { return static_cast<Win32Control*>(control->Widget()); }
inline HWND WindowOf(const TControl* control) { return Win32ControlOf(control)->Window(); }
// The control of this window or of the nearest parent window that has one
// (a combo box's edit field belongs to the combo box), or none.
TControl* ControlOf(HWND window);

// A new widget of class W (a Win32Control) for control, made with args.
template <class W, class C, class... Args>
std::unique_ptr<WSControl> NewWidget(C* control, Args&&... args) {
  EnsureApplication();
  return std::make_unique<W>(control, std::forward<Args>(args)...);
}

// A window's text, as the program's bytes.
std::string WindowText(HWND window);

// A colour of the framework (a system colour included) as a COLORREF.
COLORREF ColorRef(TColor color);

}  // namespace vcl
