// The backend contract of controls: what the framework's core asks of a
// control's widget in the window toolkit.
//
// How it works: each control owns one WSControl, made for it by the backend
// that is linked (qt/ on Linux, win32/ on Windows), and reaches the toolkit
// only through it. The core's sources and the backends include the contracts
// (ws*.h); the public headers declare them only, so a user of the classes
// compiles none of them. The core keeps the logic (parents, bounds and anchors,
// tab order, fonts as written); the backend carries each request out on its
// widget and reports back through the control's public members (a resized
// client area calls the children's ParentResized, a click the control's Click,
// ...). Bounds are pixels of the parent's client area. A windowed control's
// window handle is the widget's: messages sent to it with SendMessageA reach
// the control's window procedure, which leaves what it does not handle to the
// widget.
#pragma once

#include <functional>
#include <vector>

#include "win32.h"

class TFont;

namespace vcl {

// What a control does with a message sent to its window.
using TWindowProcedure = std::function<LRESULT(UINT Msg, WPARAM wParam, LPARAM lParam)>;

struct TWidgetBounds {
  int Left, Top, Width, Height;
};

class WSControl {
 public:
  virtual ~WSControl() = default;

  // Places the widget in parent's client area; nullptr takes it out.
  virtual void SetParent(WSControl* parent) = 0;
  virtual TWidgetBounds Bounds() const = 0;
  virtual void SetBounds(const TWidgetBounds& bounds) = 0;
  // The size of the area the widget's children are placed in.
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  virtual void SetVisible(bool visible) = 0;
  // Shown on the screen: visible, and so are its parents.
  virtual bool Showing() const = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  // Takes the parts of font that were written; the rest follows the parent.
  virtual void ApplyFont(const TFont& font) = 0;

  // Whether the widget takes the focus at all.
  virtual bool TakesFocus() const = 0;
  // Whether Tab reaches it (when it takes the focus).
  virtual void SetTabStop(bool tabStop) = 0;
  virtual void SetFocus() = 0;
  virtual bool Focused() const = 0;
  // Called on a window: Tab walks these widgets in this order.
  virtual void SetTabSequence(const std::vector<WSControl*>& sequence) = 0;

  // From now on messages sent to Handle() go to procedure; nullptr ends
  // that, and the handle is no longer a window the program can reach.
  virtual void SetWindowProcedure(TWindowProcedure procedure) = 0;
  virtual HWND Handle() const = 0;
  // What the toolkit does with a message the control's procedure leaves.
  virtual LRESULT DefaultMessage(UINT Msg, WPARAM wParam, LPARAM lParam) = 0;
  // The control's own part is built: the widget, made before it, may call
  // on the control from now on.
  virtual void ControlBuilt() {}
};

}  // namespace vcl
