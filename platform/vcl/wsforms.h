// The backend contract of forms and buttons: what the framework's core asks
// of a form's window and a button's widget beyond wscontrols.h.
//
// How it works: the linked backend provides the New... functions below; each
// returns a WSControl that is also the WSForm (WSButton) of its control. The
// core decides what a form does (which button Enter and Escape press, the
// modal result, where the window is placed); the backend runs the event loop,
// shows the window and reports keys, close requests and clicks back through
// the controls' public members (TCustomForm::DialogKey, CloseRequested,
// TButton::Click).
#pragma once

#include <memory>
#include <string>

#include "graphics.h"
#include "wscontrols.h"

class TButton;
class TCustomForm;
class TMainMenu;

namespace vcl {

class WSForm {
 public:
  virtual ~WSForm() = default;
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // A dialog frame: fixed size, no minimise or maximise box.
  virtual void SetDialogFrame(bool dialog) = 0;
  virtual void SetColor(TColor color) = 0;
  // Shows the menu's bar above the client area (none for nullptr).
  virtual void SetMenu(TMainMenu* menu) = 0;
  // The screen area windows are placed in, and the window with its frame.
  virtual TWidgetBounds ScreenArea() const = 0;
  virtual TWidgetBounds FrameBounds() const = 0;
  // While modal, the window blocks input to the application's other windows.
  virtual void SetModal(bool modal) = 0;
  // Runs a nested event loop until QuitModalLoop.
  virtual void RunModalLoop() = 0;
  virtual void QuitModalLoop() = 0;
  // Asks to close as the close box does: the form's CloseRequested decides.
  virtual void Close() = 0;
};

class WSButton {
 public:
  virtual ~WSButton() = default;
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Drawn as the default button.
  virtual void SetDefault(bool isDefault) = 0;
};

// Provided by the linked backend.
std::unique_ptr<WSControl> NewFormWidget(TCustomForm* form);
std::unique_ptr<WSControl> NewButtonWidget(TButton* button);
// The application's error box, modal.
void ShowErrorBox(const std::string& title, const std::string& message);

}  // namespace vcl
