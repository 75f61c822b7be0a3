// Controls: the visual components of the window framework.
//
// How it works: every control is a TComponent, freed by its owner (normally the
// form), and owns one widget of the window toolkit (through the backend
// contract of wscontrols.h, which only the core and the backends include), made
// in its constructor and deleted in its destructor; a windowed control also has
// a window handle (HWND) that window messages reach (SendMessageA). Parent is a
// separate relation: SetParent places the widget inside the parent's client
// area at Left/Top (pixels of the parent's client area). A control that is
// destroyed first takes its child controls' widgets out of its own, so every
// widget is deleted exactly once, by its own control, whatever the order in
// which the owner frees them. Anchors keep the distances to the parent's edges
// as they were when the bounds were set. Windowed controls (TWinControl) can
// hold children and take the focus; Tab walks them in TabOrder within each
// container, containers in their own TabOrder.
//
// Texts are Windows-1252 bytes on this side and are converted at every
// property; a text ends at its first NUL byte, as a C string does.
// Event handlers are callables; an exception a handler raises is shown in the
// application's error box and does not leave the event.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "classes.h"
#include "graphics.h"
#include "win32.h"

class TWinControl;
namespace vcl {
class WSControl;
void ApplyTabSequence(TWinControl* root);
}  // namespace vcl

enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = int;  // a set of TAnchorKind bits

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;

// Key: the typed character in the ANSI code page; a handler sets it to 0 to
// swallow the key.
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

// Raised by a checked cast to a class the object is not of.
class EInvalidCast : public Exception {
 public:
  EInvalidCast() : Exception("Invalid class typecast") {}
};

class TControl : public TComponent {
 public:
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
  void SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
  void SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
  void SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

  bool Enabled() const;
  void SetEnabled(bool value);
  virtual bool Visible() const { return FVisible; }
  virtual void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  // The tool tip, shown when ShowHint holds (taken from the parent while
  // ParentShowHint is set).
  const AnsiString& Hint() const { return FHint; }
  void SetHint(const AnsiString& value) { FHint = value; }
  bool ShowHint() const;
  void SetShowHint(bool value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool value) { FParentShowHint = value; }

  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors value);

  TFont* Font() { return &FFont; }

  // The control's widget in the toolkit, for the backend.
  vcl::WSControl* Widget() const { return FWidget.get(); }

  // Keeps the anchored distances after the parent's client area was resized.
  virtual void ParentResized();

 protected:
  // AWidget: the control's new widget, which the control owns from now on.
  TControl(TComponent* AOwner, std::unique_ptr<vcl::WSControl> AWidget);
  // Runs after the font changed (controls that size themselves to it).
  virtual void FontChanged() {}

 private:
  friend class TFont;
  friend class TWinControl;
  void RememberAnchorDistances();
  std::unique_ptr<vcl::WSControl> FWidget;
  TWinControl* FParent = nullptr;
  bool FVisible = true;
  AnsiString FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TAnchors FAnchors = akLeft | akTop;
  int FRightDistance = 0;
  int FBottomDistance = 0;
  TFont FFont{this};
};

class TWinControl : public TControl {
 public:
  ~TWinControl() override;

  // Position in the parent's tab sequence; writing moves the control there.
  int TabOrder() const;
  void SetTabOrder(int value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool value);
  void SetFocus();
  bool Focused() const;

  // The control's window: SendMessageA(Handle(), ...) reaches WndProc.
  HWND Handle() const;

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const { return FControls.at(static_cast<std::size_t>(index)); }

 protected:
  // ATabStop: whether the control takes part in the tab sequence by default.
  TWinControl(TComponent* AOwner, std::unique_ptr<vcl::WSControl> AWidget, bool ATabStop);
  // Carries out a message sent to Handle(); what a control does not
  // understand goes to its widget (DefaultMessage).
  virtual LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam);

 private:
  friend class TControl;
  friend void vcl::ApplyTabSequence(TWinControl* root);
  // The focusable widgets of the children, in tab order, containers walked.
  void CollectTabSequence(std::vector<vcl::WSControl*>& sequence) const;
  std::vector<TControl*> FControls;    // children in the order they were added
  std::vector<TWinControl*> FTabList;  // windowed children in tab order
  bool FTabStop;
  bool FFocusable;  // whether the widget takes the focus at all
};

namespace vcl {
// Runs an event handler; an exception it raises goes to the application's
// error box instead of through the toolkit's event loop.
void Guarded(const std::function<void()>& call);
inline void Fire(const TNotifyEvent& event, TObject* sender) {
  if (event) Guarded([&] { event(sender); });
}
}  // namespace vcl

// Where a stored form description places a control: pixels of the parent's
// client area.
struct TBounds {
  int Left, Top, Width, Height;
};

// Creates a control the way a stored form description does: owned (and so
// freed) by owner, named, put into parent and placed at bounds.
template <class T>
T* CreateControl(TComponent* owner, const char* name, TWinControl* parent, TBounds bounds) {
  T* control = new T(owner);
  control->Name = name;
  control->SetParent(parent);
  control->SetBounds(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
  return control;
}
