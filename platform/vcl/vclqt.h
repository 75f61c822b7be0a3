// Qt side only: what the framework's classes share behind their headers.
#pragma once

#include <QFont>
#include <QWidget>
#include <span>

#include "classes.h"
#include "controls.h"

namespace vcl {

// Creates the Qt application unless one exists, and hooks Synchronize into
// its event loop.
void EnsureApplication();

// Makes the application close each top-level window that another X client
// destroys, as its close box would.
void CloseWindowsDestroyedOutside();

template <class W, class... Args>
HWND NewWidget(Args&&... args) {
  EnsureApplication();
  return new W(std::forward<Args>(args)...);
}

inline QWidget* WidgetOf(const TControl* control) { return static_cast<QWidget*>(control->Handle()); }
// The control whose widget this is, or none.
TControl* ControlOf(const QWidget* widget);

// Runs an event handler; an exception it raises goes to the error box instead
// of through Qt's event loop.
void Guarded(const std::function<void()>& call);
inline void Fire(const TNotifyEvent& event, TObject* sender) {
  if (event) Guarded([&] { event(sender); });
}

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

// Moves control's anchored children when area, its client area apart from its
// widget, is resized.
void WatchClientArea(TWinControl* control, QWidget* area);

// Links the Qt focus chain of root's window in the framework's tab order.
void ApplyTabSequence(TWinControl* root);

// The control's form (the top of its parent chain), or none.
class TCustomForm* ParentForm(TControl* control);

}  // namespace vcl
