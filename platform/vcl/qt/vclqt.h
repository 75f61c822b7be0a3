// Qt side only: what the framework's classes share behind their headers.
#pragma once

#include <QFont>
#include <QWidget>
#include <memory>
#include <span>

#include "ansi.h"
#include "classes.h"
#include "controls.h"
#include "wscontrols.h"

namespace vcl {

// Creates the Qt application unless one exists, and hooks Synchronize into
// its event loop.
void EnsureApplication();

// Makes the application close each top-level window that another X client
// destroys, as its close box would.
void CloseWindowsDestroyedOutside();

// A control's widget: the Qt widget it wraps and, for a container, the
// widget its children are placed in (the widget itself unless set).
class QtControl : public WSControl {
 public:
  // Takes widget, which it deletes when it goes.
  QtControl(TControl* control, QWidget* widget);
  ~QtControl() override;
  QWidget* Widget() const { return FWidget; }
  QWidget* ClientArea() const { return FClient; }
  // Children go into area (a form's area below its menu bar), whose resizing
  // moves control's anchored children.
  void SetClientArea(TWinControl* control, QWidget* area);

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
  bool TakesFocus() const override;
  void SetTabStop(bool tabStop) override;
  void SetFocus() override;
  bool Focused() const override;
  void SetTabSequence(const std::vector<WSControl*>& sequence) override;
  // The handle is one of the Win32 layer's window table.
  void SetWindowProcedure(TWindowProcedure procedure) override;
  HWND Handle() const override { return FHandle; }
  // Qt widgets take no window messages: what the control leaves returns 0.
  LRESULT DefaultMessage(UINT, WPARAM, LPARAM) override { return 0; }

 private:
  QWidget* FWidget;
  QWidget* FClient;
  HWND FHandle = nullptr;
};

// A new widget of class W for control, made with args.
template <class W, class... Args>
std::unique_ptr<WSControl> NewWidget(TControl* control, Args&&... args) {
  EnsureApplication();
  return std::make_unique<QtControl>(control, new W(std::forward<Args>(args)...));
}

// A new widget of class W (a QtControl of its own) for control.
template <class W, class C>
std::unique_ptr<WSControl> NewControlWidget(C* control) {
  EnsureApplication();
  return std::make_unique<W>(control);
}

inline QtControl* QtControlOf(const TControl* control) { return static_cast<QtControl*>(control->Widget()); }
inline QWidget* WidgetOf(const TControl* control) { return QtControlOf(control)->Widget(); }
// Where control's children are placed.
inline QWidget* ClientAreaOf(const TWinControl* control) { return QtControlOf(control)->ClientArea(); }
// The control whose widget this is, or none.
TControl* ControlOf(const QWidget* widget);

// A font name of the Windows build and the installed family drawn for it,
// chosen for equal character widths so that texts fit the stored sizes.
struct TFontMapping {
  const char* Stored;
  const char* Family;
  QFont::StyleHint Hint;
  const char* Package;  // the Debian package that installs Family
};
std::span<const TFontMapping> FontMappings();
// The mapping of a stored name, or none for a name that is used as it is.
const TFontMapping* FontMappingOf(const AnsiString& name);

}  // namespace vcl
