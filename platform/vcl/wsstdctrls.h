// The backend contract of the standard controls: what TEdit, TMemo,
// TCheckBox, TCustomComboBox, TLabel and TGroupBox (stdctrls.h) ask of their
// widgets beyond wscontrols.h, and the lists behind TStrings.
//
// How it works: the linked backend's New...Widget functions each return a
// WSControl that is also the control's WS... side below. The core keeps each
// control's state and rules (captions, line breaks, which lines and items
// exist, when events fire); a widget holds only what the user can change on
// the screen (text, the check, the selection, the scroll position), shows
// what the core tells it, and reports the user's doings through the
// control's public members (TMemo::KeyPress, TCheckBox::Click,
// TCustomComboBox::UserChanged and DropDown). Texts are code-page bytes.
// The core's TItemStrings turns a WSItems into a control's TStrings (Items,
// Lines), keeping what TStrings promises (the index Add returns, empty text
// outside the list, IndexOf) on this side.
#pragma once

#include <memory>
#include <string>

#include "stdctrls.h"
#include "wscontrols.h"

namespace vcl {

class WSItems {
 public:
  virtual ~WSItems() = default;
  virtual int Count() const = 0;
  // 0 <= index < Count().
  virtual std::string Item(int index) const = 0;
  // Appends text as the last item; a selection stays as it was.
  virtual void Add(const std::string& text) = 0;
  virtual void Clear() = 0;
};

class TItemStrings : public TStrings {
 public:
  explicit TItemStrings(std::unique_ptr<WSItems> items) : FItems(std::move(items)) {}
  int Add(const AnsiString& s) override;
  void Clear() override { FItems->Clear(); }
  int Count() const override { return FItems->Count(); }
  AnsiString Strings(int index) const override;

 private:
  std::unique_ptr<WSItems> FItems;
};

// A one-line edit field.
class WSEdit {
 public:
  virtual ~WSEdit() = default;
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
};

// A multi-line edit field. Its text breaks lines with CR LF both ways.
class WSMemo {
 public:
  virtual ~WSMemo() = default;
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
  // Appends at the end; the selection and the view stay where they were.
  virtual void Append(const std::string& text) = 0;
  // Display lines after word wrap at the widget's width, an empty last one
  // included; the text of one, without its line break.
  virtual int DisplayLineCount() = 0;
  virtual std::string DisplayLine(int index) = 0;
  // The display line at the top of the visible area; scrolling by delta
  // display lines lets the last line reach the top.
  virtual int TopLine() const = 0;
  virtual void ScrollLines(int delta) = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual void SetLayout(bool wordWrap, TScrollStyle scrollBars) = 0;
};

class WSCheckBox {
 public:
  virtual ~WSCheckBox() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual bool Checked() const = 0;
  // Changes the check without reporting a click.
  virtual void SetChecked(bool checked) = 0;
};

// The box's entries are its WSItems. A new box is csDropDown and drops 8
// entries down.
class WSComboBox : public WSItems {
 public:
  // -1 for none; selecting reports no change.
  virtual int Selected() const = 0;
  virtual void Select(int index) = 0;
  // The selected entry's text, or the edit field's (csDropDown).
  virtual std::string Text() const = 0;
  virtual void SetEditText(const std::string& text) = 0;
  // The entries and the selection stay.
  virtual void SetStyle(TComboBoxStyle style) = 0;
  virtual void SetDropDownCount(int count) = 0;
};

struct TTextSize {
  int Width, Height;
};

class WSLabel {
 public:
  virtual ~WSLabel() = default;
  // Shows caption with its accelerator processed: "&&" draws "&", "&F" an
  // underlined F; Alt and that key focus target, unless it is nullptr.
  virtual void SetCaption(const std::string& caption, WSControl* target) = 0;
  virtual void SetWordWrap(bool wordWrap) = 0;
  // The size the caption needs in the label's font, wrapped at width when
  // it wraps; an empty caption is one line high.
  virtual TTextSize CaptionSize(int width) const = 0;
};

class WSGroupBox {
 public:
  virtual ~WSGroupBox() = default;
  virtual void SetCaption(const std::string& caption) = 0;
};

// Provided by the linked backend.
std::unique_ptr<WSControl> NewEditWidget(TEdit* edit);
std::unique_ptr<WSControl> NewMemoWidget(TMemo* memo);
std::unique_ptr<WSControl> NewCheckBoxWidget(TCheckBox* box);
std::unique_ptr<WSControl> NewComboBoxWidget(TCustomComboBox* combo);
std::unique_ptr<WSControl> NewLabelWidget(TLabel* label);
std::unique_ptr<WSControl> NewGroupBoxWidget(TGroupBox* box);

// A caption as shown with its accelerator processed: "&&" becomes "&", a
// lone "&" marks the next character and goes, a trailing "&" goes.
struct TAcceleratedText {
  std::string Text;
  int Accelerator;  // the index in Text of the marked character, or -1
};
TAcceleratedText ProcessAccelerator(const std::string& caption);

}  // namespace vcl
