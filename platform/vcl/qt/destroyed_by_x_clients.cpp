// A top-level window that another X client destroys (xdotool windowclose, a
// session or window tool) is closed as by its close box: a form runs its close
// (the main form's ends the program, a modal one ends with mrCancel), a dialog
// of the toolkit is rejected. Qt itself only notices that the window vanished,
// so without this the program runs on with no window and keeps what it holds.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QWindow>

#include "vclqt.h"

namespace vcl {
namespace {

// A window Qt destroyed itself no longer belongs to a widget, so only windows
// destroyed from outside are found here.
QWidget* TopLevelWithWindow(xcb_window_t window) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->internalWinId() == window) return widget;
  return nullptr;
}

// Closing first: the toolkit's close goes through the window it still has.
// Then the widget lets go of the dead window, so showing it again makes a new one.
void CloseDestroyedWindow(QWidget* widget) {
  widget->close();
  if (QWindow* window = widget->windowHandle()) window->destroy();
}

class DestroyedWindowWatch : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (QWidget* widget = TopLevelWithWindow(destroyed->window))
      // Closing runs the program's handlers: not inside the toolkit's event dispatch.
      QMetaObject::invokeMethod(
          widget, [widget] { CloseDestroyedWindow(widget); }, Qt::QueuedConnection);
    return false;
  }
};

}  // namespace

void CloseWindowsDestroyedOutside() {
  static DestroyedWindowWatch watch;
  QCoreApplication::instance()->installNativeEventFilter(&watch);
}

}  // namespace vcl
