// A backend of the tests' own: widgets that only record what the core asks.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls.h"
#include "forms.h"
#include "logmemo.h"
#include "logview.h"
#include "window_table.h"
#include "wscomctrls.h"
#include "wscontrols.h"
#include "wsforms.h"
#include "wslogmemo.h"

// Setters store their argument in a public field and getters answer from it, so a test can read
// what the core asked for or set a field to steer what the core sees next. Nothing is drawn, and
// no widget changes another.
class RecordingWidget : public vcl::WSControl {
 public:
  RecordingWidget* parent = nullptr;
  vcl::TWidgetBounds bounds{0, 0, 0, 0};
  bool visible = false;
  bool enabled = true;
  bool takesFocus = true;
  bool tabStop = false;
  bool focused = false;
  // The widgets in the order last given; they are not owned here.
  std::vector<WSControl*> tabSequence;
  HWND handle = nullptr;  // one of the Win32 layer's window table

  // Gives the window table its entry back, so no handle is left there whose procedure belongs to a
  // destroyed widget.
  ~RecordingWidget() override { SetWindowProcedure(nullptr); }

  // Every parent must itself be a RecordingWidget, as the cast does not check it; null makes this
  // a top-level widget again.
  void SetParent(WSControl* p) override { parent = static_cast<RecordingWidget*>(p); }
  vcl::TWidgetBounds Bounds() const override { return bounds; }
  void SetBounds(const vcl::TWidgetBounds& b) override { bounds = b; }
  // The client area is as large as the bounds, with no frame or border taken off.
  int ClientWidth() const override { return bounds.Width; }
  int ClientHeight() const override { return bounds.Height; }
  void SetVisible(bool v) override { visible = v; }
  // A widget shows only if it and its whole chain of parents are visible: a visible button on a
  // hidden form gives false.
  bool Showing() const override { return visible && (!parent || parent->Showing()); }
  bool Enabled() const override { return enabled; }
  void SetEnabled(bool e) override { enabled = e; }
  void ApplyFont(const TFont&) override {}
  bool TakesFocus() const override { return takesFocus; }
  void SetTabStop(bool t) override { tabStop = t; }
  // Focusing one widget does not clear the flag on another, so several can be focused at once; a
  // test that follows the focus around resets the field itself.
  void SetFocus() override { focused = true; }
  bool Focused() const override { return focused; }
  void SetTabSequence(const std::vector<WSControl*>& sequence) override { tabSequence = sequence; }
  // The old entry goes before a new one is made, so a widget holds at most one handle. The field
  // is already null while Unregister runs. A null procedure only removes the entry and leaves
  // Handle() null.
  void SetWindowProcedure(vcl::TWindowProcedure procedure) override {
    if (handle) win32windows::Unregister(std::exchange(handle, nullptr));
    if (procedure)
      handle = win32windows::Register(
          [procedure = std::move(procedure)](HWND, UINT msg, WPARAM w, LPARAM l) { return procedure(msg, w, l); });
  }
  HWND Handle() const override { return handle; }
  LRESULT DefaultMessage(UINT, WPARAM, LPARAM) override { return 0; }
};

// A windowed control on a recording widget.
class TRecordedControl : public TWinControl {
 public:
  explicit TRecordedControl(TComponent* owner, bool takesFocus = true)
      : TWinControl(owner, MakeWidget(takesFocus), takesFocus) {}
  RecordingWidget& Recorded() const { return *static_cast<RecordingWidget*>(Widget()); }

 private:
  // Static because it runs before the TWinControl base is constructed. takesFocus is set on the
  // widget here so that it already holds when the base receives it.
  static std::unique_ptr<vcl::WSControl> MakeWidget(bool takesFocus) {
    auto widget = std::make_unique<RecordingWidget>();
    widget->takesFocus = takesFocus;
    return widget;
  }
};

// A form's window: showing and the modal loop are recorded; the loop runs
// what the test does while it is open, then must have been told to end.
class RecordingForm : public RecordingWidget, public vcl::WSForm {
 public:
  explicit RecordingForm(TCustomForm* form) : form(form) {}
  TCustomForm* form;
  std::string caption;
  vcl::TWidgetBounds screen{0, 0, 1000, 800};
  bool modal = false;
  std::function<void()> whileModal;
  int loopsRun = 0, loopsQuit = 0;

  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& c) override { caption = c; }
  void SetDialogFrame(bool) override {}
  void SetColor(TColor) override {}
  void SetMenu(TMainMenu*) override {}
  vcl::TWidgetBounds ScreenArea() const override { return screen; }
  vcl::TWidgetBounds FrameBounds() const override { return bounds; }
  void SetModal(bool m) override { modal = m; }
  // There is no real loop: the call returns as soon as whileModal has run, or at once when none is
  // set. Whatever a test wants done while the form is modal must therefore be set before the form
  // is shown.
  void RunModalLoop() override {
    ++loopsRun;
    if (whileModal) whileModal();
  }
  void QuitModalLoop() override { ++loopsQuit; }
  // As with a user's close, the form decides: the window is hidden only if CloseRequested agrees,
  // and otherwise stays as it was.
  void Close() override {
    if (form->CloseRequested()) visible = false;
  }
};

class RecordingButton : public RecordingWidget, public vcl::WSButton {
 public:
  std::string caption;
  bool isDefault = false;
  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& c) override { caption = c; }
  void SetDefault(bool d) override { isDefault = d; }
};

// A log memo's pane in character cells of 8 x 16 pixels.
class RecordingLogMemo : public RecordingWidget, public vcl::WSLogMemo, public vcl::WSLogView {
 public:
  explicit RecordingLogMemo(TLogMemo* memo) : memo(memo) {}
  TLogMemo* memo;
  bool verticalScrollBar = false;
  std::vector<std::string> copied;
  // Cells that fit only in part are dropped by the integer division: a pane of 100 x 40 pixels
  // gives 12 columns and 2 rows.
  void FitToPane() override {
    memo->View().FitColumns(bounds.Width / 8);
    memo->View().SetVisibleRows(bounds.Height / 16);
  }
  void SetVerticalScrollBar(bool shown) override { verticalScrollBar = shown; }
  void ScrollChanged() override {}
  void Invalidate() override {}
  void CopyToClipboard(const std::string& bytes) override { copied.push_back(bytes); }
  void SelectionChanged(const std::string&) override {}
};

class RecordingStatusBar : public RecordingWidget, public vcl::WSStatusBar {
 public:
  std::string text;
  void SetText(const std::string& t) override { text = t; }
};

// The form's widget must exist and be a RecordingForm, as the result of the cast is dereferenced
// without a check.
inline RecordingForm& RecordedForm(TCustomForm* form) { return *dynamic_cast<RecordingForm*>(form->Widget()); }
// The unchecked cast holds only for controls whose widget derives from RecordingWidget.
inline RecordingWidget& RecordedWidget(TControl* control) { return *static_cast<RecordingWidget*>(control->Widget()); }
