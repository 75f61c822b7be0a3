// The standard controls' state and rules, and TStrings with the lists of the
// standard controls, on the backend contract of wsstdctrls.h.
#include "wsstdctrls.h"

#include "win32.h"

// Ignores case, as TStringList does.
int TStrings::IndexOf(const AnsiString& s) const {
  // The scan runs from index 0 and stops at the first match, so of two entries that differ only in
  // case the lower index is returned. TCustomComboBox::SetText relies on -1 meaning that nothing
  // matched.
  for (int i = 0; i < Count(); ++i)
    if (lstrcmpiA(Strings(i).c_str(), s.c_str()) == 0) return i;
  return -1;
}

int vcl::TItemStrings::Add(const AnsiString& s) {
  FItems->Add(s);
  // The index is read after the append. For a memo, Count leaves out the empty line behind the
  // final break: adding "abc" to an empty memo gives display lines "abc" and "", Count 1, result
  // 0. A text that wraps or holds breaks yields the index of its last display line.
  return FItems->Count() - 1;
}

AnsiString vcl::TItemStrings::Strings(int index) const {
  // An index outside 0..Count()-1 reads as an empty string, so the Item implementations below get
  // only valid indexes from here.
  return index >= 0 && index < FItems->Count() ? FItems->Item(index) : AnsiString();
}

// Accelerator is an index into the resulting Text, not into caption, and stays -1 without a mark:
// "Save &As" gives "Save As" and 5, "A && B" gives "A & B" and -1.
vcl::TAcceleratedText vcl::ProcessAccelerator(const std::string& caption) {
  TAcceleratedText shown{{}, -1};
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      // Steps from the mark to the character it marks; a single & at the very end has none and is
      // dropped.
      if (++i == caption.size()) break;
      // Only the first mark counts. Later ones are still removed from the text, and the position
      // is taken before the character is appended.
      if (caption[i] != '&' && shown.Accelerator < 0) shown.Accelerator = static_cast<int>(shown.Text.size());
    }
    shown.Text += caption[i];
  }
  return shown;
}

namespace {

// The kind of the widget a control's constructor made.
template <class Side>
Side* SideOf(const TControl* control) {
  // Yields null when the widget lacks this side. The constructors don't test for that, so each
  // must ask for the side its own New...Widget call provides.
  return dynamic_cast<Side*>(control->Widget());
}

// One CR LF for each CR LF, lone CR and lone LF.
AnsiString WithCrLf(const AnsiString& text) {
  AnsiString out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      // Skips the LF of a CR LF pair, which would otherwise become a second break. "a\rb\r\n"
      // turns into "a\r\nb\r\n", while LF CR counts as two breaks.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A memo's display lines; Add appends a line ended by a line break, after a
// break of its own unless the last line is empty.
class MemoLines : public vcl::WSItems {
 public:
  explicit MemoLines(TMemo* memo, vcl::WSMemo* widget) : FMemo(memo), FWidget(widget) {}
  void Add(const std::string& s) override {
    const int lines = FWidget->DisplayLineCount();
    // LineCount is one less than the display count exactly when the last display line is empty.
    // After "ab" the counts are 1 and 1, so a break goes first; after "ab\r\n" they are 2 and 1,
    // so the new line fills the empty one. Both must be read before Append.
    const bool lastEmpty = FMemo->LineCount() < lines;
    FWidget->Append((lastEmpty ? "" : "\r\n") + WithCrLf(s) + "\r\n");
  }
  void Clear() override { FMemo->Clear(); }
  int Count() const override { return FMemo->LineCount(); }
  std::string Item(int index) const override { return FWidget->DisplayLine(index); }

 private:
  TMemo* FMemo;
  vcl::WSMemo* FWidget;
};

// A combo box's entries are its widget's.
class ComboItems : public vcl::WSItems {
 public:
  explicit ComboItems(vcl::WSComboBox* box) : FBox(box) {}
  void Add(const std::string& s) override { FBox->Add(s); }
  void Clear() override { FBox->Clear(); }
  int Count() const override { return FBox->Count(); }
  std::string Item(int index) const override { return FBox->Item(index); }

 private:
  vcl::WSComboBox* FBox;
};

}  // namespace

// ---- TEdit ----

TEdit::TEdit(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewEditWidget(this), true), FEdit(SideOf<vcl::WSEdit>(this)) {}

AnsiString TEdit::Text() const { return FEdit->Text(); }
void TEdit::SetText(const AnsiString& value) { FEdit->SetText(value); }

void TEdit::SetReadOnly(bool value) {
  FReadOnly = value;
  FEdit->SetReadOnly(value);
}

// ---- TMemo ----

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewMemoWidget(this), true),
      FMemo(SideOf<vcl::WSMemo>(this)),
      FLines(std::make_unique<vcl::TItemStrings>(std::make_unique<MemoLines>(this, FMemo))) {
  SetScrollBars(ssNone);
}

TMemo::~TMemo() = default;

AnsiString TMemo::Text() const { return FMemo->Text(); }
void TMemo::SetText(const AnsiString& value) { FMemo->SetText(WithCrLf(value)); }

void TMemo::AppendText(const AnsiString& s) {
  FMemo->Append(WithCrLf(s));
  // Moves back by as many lines as are above the visible area: a top line of 12 scrolls by -12.
  FMemo->ScrollLines(-FMemo->TopLine());
}

int TMemo::LineCount() {
  const int lines = FMemo->DisplayLineCount();
  return lines > 0 && FMemo->DisplayLine(lines - 1).empty() ? lines - 1 : lines;
}

int TMemo::TopLine() const { return FMemo->TopLine(); }
void TMemo::ScrollLines(int delta) { FMemo->ScrollLines(delta); }

LRESULT TMemo::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg != EM_LINESCROLL) return TWinControl::WndProc(Msg, wParam, lParam);
  // The amount is signed, so a negative lParam scrolls towards the start.
  ScrollLines(static_cast<int>(lParam));
  return TRUE;
}

void TMemo::SetReadOnly(bool value) {
  FReadOnly = value;
  FMemo->SetReadOnly(value);
}

void TMemo::SetWordWrap(bool value) {
  FWordWrap = value;
  // The widget takes wrapping and scroll bars together, so each of the two setters passes the
  // other's stored value along.
  FMemo->SetLayout(FWordWrap, FScrollBars);
}

void TMemo::SetScrollBars(TScrollStyle value) {
  FScrollBars = value;
  FMemo->SetLayout(FWordWrap, FScrollBars);
}

void TMemo::KeyPress(char& Key) {
  // Key goes to the handler by reference, so the handler can replace it or set it to 0; without a
  // handler it stays as typed.
  if (OnKeyPress) vcl::Guarded([&] { OnKeyPress(this, Key); });
}

AnsiString TMemo::PastedText(const AnsiString& text) {
  AnsiString pasted;
  pasted.reserve(text.size());
  std::size_t line = 0;  // characters of the current line so far
  for (const char c : text) {
    // A break resets the count to 0 and therefore always passes. In a line of 10000 characters the
    // first 8192 are kept and 1808 dropped, and the next line starts afresh.
    line = c == '\r' || c == '\n' ? 0 : line + 1;
    if (line <= kLongestPastedLine) pasted += c;
  }
  return pasted;
}

// ---- TCheckBox ----

TCheckBox::TCheckBox(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewCheckBoxWidget(this), true), FBox(SideOf<vcl::WSCheckBox>(this)) {}

void TCheckBox::SetCaption(const AnsiString& value) {
  FCaption = value;
  FBox->SetCaption(value);
}

bool TCheckBox::Checked() const { return FBox->Checked(); }

void TCheckBox::SetChecked(bool value) {
  // Writing the current state again fires nothing. For a real change the widget is set first, so
  // an OnClick handler already reads the new value.
  if (value == Checked()) return;
  FBox->SetChecked(value);
  Click();
}

void TCheckBox::Click() { vcl::Fire(OnClick, this); }

// ---- TCustomComboBox ----

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewComboBoxWidget(this), true),
      FCombo(SideOf<vcl::WSComboBox>(this)),
      FItems(std::make_unique<vcl::TItemStrings>(std::make_unique<ComboItems>(FCombo))) {}

TCustomComboBox::~TCustomComboBox() = default;

int TCustomComboBox::ItemIndex() const { return FCombo->Selected(); }
// Goes straight to the widget without Change; UserChanged is the path for the user's choices.
void TCustomComboBox::SetItemIndex(int value) { FCombo->Select(value); }
AnsiString TCustomComboBox::Text() const { return FCombo->Text(); }

// A list without an edit field takes only a text it holds, as its entry.
void TCustomComboBox::SetText(const AnsiString& value) {
  // With entries "Red" and "Blue" in a csDropDownList, "blue" selects index 1, as IndexOf ignores
  // case, and "Green" leaves the selection as it was.
  if (FStyle == csDropDown)
    FCombo->SetEditText(value);
  else if (const int index = FItems->IndexOf(value); index >= 0)
    FCombo->Select(index);
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  FStyle = value;
  FCombo->SetStyle(value);
}

void TCustomComboBox::SetDropDownCount(int value) {
  FDropDownCount = value;
  FCombo->SetDropDownCount(value);
}

void TCustomComboBox::UserChanged() {
  // The guard surrounds the virtual call because an override of Change can raise outside the guard
  // that Fire puts around OnChange.
  vcl::Guarded([this] { Change(); });
}

void TCustomComboBox::DropDown() { vcl::Fire(OnDropDown, this); }

void TCustomComboBox::Change() { vcl::Fire(OnChange, this); }

// ---- TLabel ----

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, vcl::NewLabelWidget(this)), FLabel(SideOf<vcl::WSLabel>(this)) {}

void TLabel::SetCaption(const AnsiString& value) {
  FCaption = value;
  ShowCaption();
}

// The accelerator shows whether or not there is a control to focus.
void TLabel::ShowCaption() {
  // Caption and focus target reach the widget in one call, so a change of either one comes through
  // here.
  FLabel->SetCaption(FCaption, FFocusControl ? FFocusControl->Widget() : nullptr);
  AdjustSize();
}

void TLabel::SetFocusControl(TWinControl* value) {
  FFocusControl = value;
  ShowCaption();
}

void TLabel::SetWordWrap(bool value) {
  FWordWrap = value;
  // Must precede AdjustSize, which measures the caption on the widget and reads FWordWrap to
  // choose the width.
  FLabel->SetWordWrap(value);
  AdjustSize();
}

void TLabel::SetAutoSize(bool value) {
  FAutoSize = value;
  AdjustSize();
}

void TLabel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // With AutoSize on, the height given here is replaced at once, and so is the width unless the
  // label wraps.
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  AdjustSize();
}

// A wrapping label keeps its width and takes the height its text needs.
void TLabel::AdjustSize() {
  if (!FAutoSize) return;
  const vcl::TWidgetBounds b = Widget()->Bounds();
  const vcl::TTextSize size = FLabel->CaptionSize(b.Width);
  // Writes to the widget directly, since TLabel::SetBounds calls this method and would recurse
  // without end. If the text needs 180 by 13 unwrapped, the label takes that size; wrapped at
  // width 100 and needing 26 in height, it becomes 100 by 26.
  Widget()->SetBounds({b.Left, b.Top, FWordWrap ? b.Width : size.Width, size.Height});
}

// ---- TGroupBox ----

TGroupBox::TGroupBox(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewGroupBoxWidget(this), false), FBox(SideOf<vcl::WSGroupBox>(this)) {}

void TGroupBox::SetCaption(const AnsiString& value) {
  FCaption = value;
  FBox->SetCaption(value);
}
