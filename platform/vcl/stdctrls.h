// Standard controls: buttons, edits, memos, check boxes, combo boxes, labels
// and group boxes.
//
// How it works: each class keeps its state and rules here and shows them on
// one widget of the toolkit (a push button, a one-line edit, a multi-line
// edit, a check box, a combo box, a static text, a group box). `&` in a
// caption marks the accelerator, drawn underlined; a label always shows it so,
// as Windows' static text does, and its accelerator focuses its FocusControl
// when it has one. A button whose ModalResult is not mrNone sets it on its
// form, which ends a modal showing. TCustomComboBox calls its virtual Change
// whenever the user changes the selected entry; derived classes override it,
// the base fires OnChange. TMemo hands every typed character to OnKeyPress
// before it handles the key (Enter = 13, Ctrl+Enter = 10, Backspace = 8,
// Ctrl+letter = its control code, others as their Windows-1252 byte or '?');
// pasted text does not pass there.
#pragma once

#include <memory>

#include "controls.h"

namespace vcl {
class WSButton;
class WSEdit;
class WSMemo;
class WSCheckBox;
class WSComboBox;
class WSLabel;
class WSGroupBox;
}  // namespace vcl

// The lines of a memo or the items of a combo box.
class TStrings : public TObject {
 public:
  virtual int Add(const AnsiString& s) = 0;
  virtual void Clear() = 0;
  virtual int Count() const = 0;
  virtual AnsiString Strings(int index) const = 0;
  AnsiString operator[](int index) const { return Strings(index); }
  int IndexOf(const AnsiString& s) const;
};

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);
  AnsiString Caption() const;
  void SetCaption(const AnsiString& value);
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult value) { FModalResult = value; }
  // Enter in the form presses the default button, Escape the cancel button.
  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool value) { FCancel = value; }
  // What a press does: the form's ModalResult, then OnClick.
  void Click();
  TNotifyEvent OnClick;

 private:
  vcl::WSButton* FButton;  // the widget's button side
  TModalResult FModalResult = mrNone;
  bool FDefault = false;
  bool FCancel = false;
};

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);
  AnsiString Text() const;
  void SetText(const AnsiString& value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);

 private:
  vcl::WSEdit* FEdit;  // the widget's edit side
  bool FReadOnly = false;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;

  // Lines().Count() is LineCount(); Strings(i) the display line i; Add appends
  // a line ended by a line break.
  TStrings* Lines() { return FLines.get(); }
  // Line breaks read as CR LF; CR LF, a lone CR and a lone LF all write one.
  AnsiString Text() const;
  void SetText(const AnsiString& value);
  void Clear() { SetText(""); }
  // Appends at the end without rereading the text, in time proportional to s,
  // and leaves the memo scrolled to its first line, as writing Text does.
  void AppendText(const AnsiString& s);
  // Display lines after word wrap at the memo's width, less one when the text
  // ends with a line break (an empty memo counts 0).
  int LineCount();
  // Index of the display line at the top of the visible area.
  int TopLine() const;
  // Scrolls by delta display lines; the last line can reach the top.
  void ScrollLines(int delta);

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);
  // Without it Enter goes to the form (its default button).
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool value) { FWantReturns = value; }
  // For the backend: whether Enter (with Ctrl or not) stays in the memo.
  bool TakesEnter(bool withCtrl) const { return FWantReturns || withCtrl; }
  // For the backend: a typed character, before the widget handles it; Key is
  // 0 afterwards when OnKeyPress swallowed it.
  void KeyPress(char& Key);
  // For a backend whose widget lays a line out in time quadratic in its
  // length: what a paste of text puts in, each line cut after
  // kLongestPastedLine characters.
  static constexpr std::size_t kLongestPastedLine = 8192;
  static AnsiString PastedText(const AnsiString& text);

  TKeyPressEvent OnKeyPress;

 protected:
  // EM_LINESCROLL scrolls by lParam display lines (wParam, the sideways
  // scroll, is ignored: the memo wraps).
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  vcl::WSMemo* FMemo;  // the widget's memo side
  std::unique_ptr<TStrings> FLines;
  bool FReadOnly = false;
  bool FWordWrap = true;
  TScrollStyle FScrollBars = ssNone;
  bool FWantReturns = true;
};

class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TComponent* AOwner);
  AnsiString Caption() const { return FCaption; }
  void SetCaption(const AnsiString& value);
  bool Checked() const;
  // A change fires OnClick, whether the user or the program made it.
  void SetChecked(bool value);
  // For the backend: the user changed the check.
  void Click();
  TNotifyEvent OnClick;

 private:
  vcl::WSCheckBox* FBox;  // the widget's check box side
  AnsiString FCaption;
};

enum TComboBoxStyle { csDropDown, csDropDownList };

class TCustomComboBox : public TWinControl {
 public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;

  TStrings* Items() { return FItems.get(); }
  // -1 when no entry is selected; writing it does not call Change.
  int ItemIndex() const;
  void SetItemIndex(int value);
  // The selected entry's text (csDropDownList) or the edit field's text.
  AnsiString Text() const;
  void SetText(const AnsiString& value);
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle value);
  // Entries shown when the list drops down.
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int value) { FItemHeight = value; }

  // For the backend: the user chose an entry (calls Change), the list drops
  // down (fires OnDropDown).
  void UserChanged();
  void DropDown();

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;

 protected:
  // Called whenever the user changes the selected entry; fires OnChange.
  virtual void Change();

 private:
  vcl::WSComboBox* FCombo;  // the widget's combo box side
  std::unique_ptr<TStrings> FItems;
  TComboBoxStyle FStyle = csDropDown;
  int FDropDownCount = 8;
  int FItemHeight = 13;
};

class TComboBox : public TCustomComboBox {
 public:
  using TCustomComboBox::TCustomComboBox;
};

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner);
  AnsiString Caption() const { return FCaption; }
  void SetCaption(const AnsiString& value);
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  // Sizes the label to its text (keeping the width when it wraps).
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

 protected:
  void FontChanged() override { AdjustSize(); }

 private:
  void ShowCaption();
  void AdjustSize();
  vcl::WSLabel* FLabel;  // the widget's label side
  AnsiString FCaption;
  TWinControl* FFocusControl = nullptr;
  bool FWordWrap = false;
  bool FAutoSize = true;
};

class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* AOwner);
  AnsiString Caption() const { return FCaption; }
  void SetCaption(const AnsiString& value);

 private:
  vcl::WSGroupBox* FBox;  // the widget's group box side
  AnsiString FCaption;
};
