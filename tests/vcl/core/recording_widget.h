// A backend of the tests' own: widgets that only record what the core asks.
#pragma once

#include <algorithm>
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
#include "wsstdctrls.h"

// Setters store what the core passes in public fields and getters hand the fields back, so a test
// reads a field to see what was asked and writes one to play the user. Nothing is drawn, and
// setting one field changes no other.
class RecordingWidget : public vcl::WSControl {
 public:
  // Not owned. Null for a widget at the top, where Showing() ends its walk.
  RecordingWidget* parent = nullptr;
  vcl::TWidgetBounds bounds{0, 0, 0, 0};
  bool visible = false;
  bool enabled = true;
  bool takesFocus = true;
  bool tabStop = false;
  bool focused = false;
  std::vector<WSControl*> tabSequence;
  HWND handle = nullptr;  // one of the Win32 layer's window table

  // An empty procedure takes the handle out of the window table. Without this the table would keep
  // a procedure for a widget that is gone.
  ~RecordingWidget() override { SetWindowProcedure(nullptr); }

  // The cast holds only while parents come from this backend too; a null parent passes through as
  // null.
  void SetParent(WSControl* p) override { parent = static_cast<RecordingWidget*>(p); }
  vcl::TWidgetBounds Bounds() const override { return bounds; }
  void SetBounds(const vcl::TWidgetBounds& b) override { bounds = b; }
  // The client area equals the bounds: a recorded widget has no border or frame to subtract.
  int ClientWidth() const override { return bounds.Width; }
  int ClientHeight() const override { return bounds.Height; }
  void SetVisible(bool v) override { visible = v; }
  // Walks up the parents, so a visible widget in a hidden one is not showing. One without a parent
  // needs only its own flag.
  bool Showing() const override { return visible && (!parent || parent->Showing()); }
  bool Enabled() const override { return enabled; }
  void SetEnabled(bool e) override { enabled = e; }
  void ApplyFont(const TFont&) override {}
  bool TakesFocus() const override { return takesFocus; }
  void SetTabStop(bool t) override { tabStop = t; }
  // Sets this widget's flag alone. No other widget loses its own, so after two calls on different
  // widgets both report the focus.
  void SetFocus() override { focused = true; }
  bool Focused() const override { return focused; }
  void SetTabSequence(const std::vector<WSControl*>& sequence) override { tabSequence = sequence; }
  // Each call ends the old registration first, so at most one handle is held. A new procedure is
  // registered afresh, and an empty one leaves the handle null.
  void SetWindowProcedure(vcl::TWindowProcedure procedure) override {
    // The exchange clears the member before Unregister runs, so the old handle can't be
    // unregistered a second time.
    if (handle) win32windows::Unregister(std::exchange(handle, nullptr));
    // The table's callback owns the procedure and drops the window argument, since the procedure
    // takes only the message and its two parameters.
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
  // The constructor gave the base a RecordingWidget, which is what makes the unchecked cast valid.
  RecordingWidget& Recorded() const { return *static_cast<RecordingWidget*>(Widget()); }

 private:
  // Static because it runs while the base's arguments are evaluated, before this object is
  // constructed.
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
  // Not owned; Close() calls back into it, so it has to be alive then.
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
  // The same rectangle as Bounds(): the recorded window has no title bar or border around its
  // client area.
  vcl::TWidgetBounds FrameBounds() const override { return bounds; }
  void SetModal(bool m) override { modal = m; }
  // Nothing loops here: whileModal runs once and the call returns, whether or not QuitModalLoop
  // was called. A test compares the two counters to learn if the end was requested.
  void RunModalLoop() override {
    ++loopsRun;
    if (whileModal) whileModal();
  }
  void QuitModalLoop() override { ++loopsQuit; }
  // Plays the user closing the window. The form decides: if it refuses, the window stays as
  // visible as it was.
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
  // Whole cells only, by integer division: a pane of 100 x 40 pixels gives 12 columns and 2 rows.
  // It uses the bounds of the moment, so they must be set first.
  void FitToPane() override {
    memo->View().FitColumns(bounds.Width / 8);
    memo->View().SetVisibleRows(bounds.Height / 16);
  }
  void SetVerticalScrollBar(bool shown) override { verticalScrollBar = shown; }
  void ScrollChanged() override {}
  void Invalidate() override {}
  // Every copy adds an entry, so a test can check their number and order as well as the last text.
  void CopyToClipboard(const std::string& bytes) override { copied.push_back(bytes); }
  void SelectionChanged(const std::string&) override {}
};

class RecordingStatusBar : public RecordingWidget, public vcl::WSStatusBar {
 public:
  std::string text;
  void SetText(const std::string& t) override { text = t; }
};

class RecordingEdit : public RecordingWidget, public vcl::WSEdit {
 public:
  std::string text;
  bool readOnly = false;
  std::string Text() const override { return text; }
  void SetText(const std::string& t) override { text = t; }
  void SetReadOnly(bool r) override { readOnly = r; }
};

// A memo without word wrap: each line of its text is a display line.
class RecordingMemo : public RecordingWidget, public vcl::WSMemo {
 public:
  std::string text;
  int topLine = 0;
  bool readOnly = false;
  bool wordWrap = false;
  TScrollStyle scrollBars = ssNone;
  std::string Text() const override { return text; }
  void SetText(const std::string& t) override { text = t; }
  // Leaves topLine alone, as SetText does. If the top line is another one after an append, the
  // core scrolled.
  void Append(const std::string& t) override { text += t; }
  int DisplayLineCount() override { return static_cast<int>(Lines().size()); }
  // An index out of range throws, a negative one too, since the cast turns it into a huge number.
  std::string DisplayLine(int index) override { return Lines().at(static_cast<std::size_t>(index)); }
  int TopLine() const override { return topLine; }
  // With three lines and the first on top, a delta of 5 stops at 2 and one of -5 at 0. The upper
  // limit is never below 0, because even an empty text has one display line.
  void ScrollLines(int delta) override { topLine = std::clamp(topLine + delta, 0, DisplayLineCount() - 1); }
  void SetReadOnly(bool r) override { readOnly = r; }
  void SetLayout(bool wrap, TScrollStyle bars) override {
    wordWrap = wrap;
    scrollBars = bars;
  }

 private:
  // Splits anew on each call, so a text written straight into the field counts at once. "a\r\n"
  // gives "a" and an empty last line; a lone CR or LF stays inside its line.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines{""};
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "\r\n") == 0) {
        lines.emplace_back();
        // Together with the loop's own step this passes both characters of the break.
        ++i;
      } else {
        lines.back() += text[i];
      }
    }
    return lines;
  }
};

class RecordingCheckBox : public RecordingWidget, public vcl::WSCheckBox {
 public:
  std::string caption;
  bool checked = false;
  void SetCaption(const std::string& c) override { caption = c; }
  bool Checked() const override { return checked; }
  void SetChecked(bool c) override { checked = c; }
};

class RecordingComboBox : public RecordingWidget, public vcl::WSComboBox {
 public:
  std::vector<std::string> items;
  int selected = -1;
  std::string editText;
  TComboBoxStyle style = csDropDown;
  int dropDownCount = 8;
  int Count() const override { return static_cast<int>(items.size()); }
  std::string Item(int index) const override { return items.at(static_cast<std::size_t>(index)); }
  void Add(const std::string& text) override { items.push_back(text); }
  // The selection has to go with the items, or Text() would ask for an entry that no longer
  // exists. The edit text stays.
  void Clear() override {
    items.clear();
    selected = -1;
  }
  int Selected() const override { return selected; }
  // An index outside the items selects nothing: with three entries, 3 becomes -1.
  void Select(int index) override { selected = index >= 0 && index < Count() ? index : -1; }
  // Only csDropDown has a field of its own to read. The other styles give the selected entry, or
  // an empty text without one.
  std::string Text() const override {
    return style == csDropDown ? editText : selected < 0 ? std::string() : Item(selected);
  }
  void SetEditText(const std::string& text) override { editText = text; }
  void SetStyle(TComboBoxStyle s) override { style = s; }
  void SetDropDownCount(int count) override { dropDownCount = count; }
};

// A label whose characters are 6 x 13 pixels, on one line.
class RecordingLabel : public RecordingWidget, public vcl::WSLabel {
 public:
  std::string caption;
  WSControl* target = nullptr;
  bool wordWrap = false;
  void SetCaption(const std::string& c, WSControl* t) override {
    caption = c;
    target = t;
  }
  void SetWordWrap(bool w) override { wordWrap = w; }
  // The marker takes no room: "&Foo" measures 18 x 13. A wrapping label takes the width it is
  // offered, still one line high.
  vcl::TTextSize CaptionSize(int width) const override {
    const auto shown = static_cast<int>(vcl::ProcessAccelerator(caption).Text.size());
    return {wordWrap ? width : 6 * shown, 13};
  }
};

class RecordingGroupBox : public RecordingWidget, public vcl::WSGroupBox {
 public:
  std::string caption;
  void SetCaption(const std::string& c) override { caption = c; }
};

// The form's widget must be a RecordingForm, as the cast's result is used unchecked.
inline RecordingForm& RecordedForm(TCustomForm* form) { return *dynamic_cast<RecordingForm*>(form->Widget()); }
inline RecordingWidget& RecordedWidget(TControl* control) { return *static_cast<RecordingWidget*>(control->Widget()); }
// The recording widget of a control of the framework's, by its kind.
template <class Recorded>
Recorded& RecordedAs(TControl* control) {
  // Recorded has to be the class behind this very control; another one makes the cast null.
  return *dynamic_cast<Recorded*>(control->Widget());
}
