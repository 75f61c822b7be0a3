// The standard controls on the system's window classes: BUTTON (buttons,
// check boxes, group boxes), EDIT (edits, memos), COMBOBOX and STATIC.
#include "stdctrls.h"

#include <algorithm>
#include <functional>

#include "forms.h"
#include "vclwin32.h"
#include "wsstdctrls.h"

using vcl::Win32Control;

namespace {

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)); }

// Changes one style bit and leaves the others as they are. The window does not redraw itself for a
// style written this way, so it is invalidated with its background.
void SetStyleBit(HWND window, DWORD bit, bool on) {
  const DWORD style = StyleOf(window);
  SetWindowLongPtrA(window, GWL_STYLE, on ? style | bit : style & ~bit);
  InvalidateRect(window, nullptr, TRUE);
}

// An edit field's colours: the font's on the window's, greyed when read-only.
HBRUSH EditColor(const Win32Control& edit, HDC dc) {
  // Read-only and disabled fields both get the button-face background, but only a disabled one
  // gets grey text: a read-only field that is enabled keeps its font's colour, so its text stays
  // easy to read.
  const bool grey = (StyleOf(edit.Window()) & ES_READONLY) || !IsWindowEnabled(edit.Window());
  SetTextColor(dc, IsWindowEnabled(edit.Window()) ? edit.TextColor() : GetSysColor(COLOR_GRAYTEXT));
  SetBkColor(dc, GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
  // A system colour brush belongs to the system, so nobody deletes it; a brush created here would
  // leak with each paint.
  return GetSysColorBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW);
}

// One CR LF for each CR LF, lone CR and lone LF, as an edit control breaks lines.
AnsiString WithCrLf(const AnsiString& text) {
  // "a\rb\nc\r\nd" becomes "a\r\nb\r\nc\r\nd". The size reserved is only a first estimate, since
  // each lone CR or LF adds a byte.
  AnsiString out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      // Steps over the LF of a CR LF pair, which would otherwise count as a second line break. LF
      // followed by CR is no pair and gives two breaks.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// ---- TButton ----

namespace {

// The caption lives in the window's text alone. A click reaches Command by way of the parent,
// which gets the WM_COMMAND and hands it back, and goes on to the button's own Click.
class Win32Button : public Win32Control, public vcl::WSButton {
 public:
  explicit Win32Button(TButton* button)
      : Win32Control(button, {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, true}), FButton(button) {}
  std::string Caption() const override { return vcl::WindowText(Window()); }
  void SetCaption(const std::string& caption) override { SetWindowTextA(Window(), caption.c_str()); }
  void SetDefault(bool isDefault) override {
    // The last argument asks for a redraw, so the heavier default border appears or goes at once.
    SendMessageA(Window(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
  void Command(WORD code) override {
    if (code == BN_CLICKED) FButton->Click();
  }

 private:
  TButton* FButton;
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewButtonWidget(TButton* button) { return NewWidget<Win32Button>(button); }

// ---- TEdit ----

namespace {

class Win32Edit : public Win32Control {
 public:
  explicit Win32Edit(TControl* edit)
      : Win32Control(edit, {"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, true}) {}
  HBRUSH ControlColor(HDC dc) override { return EditColor(*this, dc); }
};

HWND EditOf(const TEdit* c) { return vcl::WindowOf(c); }

}  // namespace

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner, vcl::NewWidget<Win32Edit>(this), true) {}
AnsiString TEdit::Text() const { return vcl::WindowText(EditOf(this)); }
void TEdit::SetText(const AnsiString& value) { SetWindowTextA(EditOf(this), value.c_str()); }
bool TEdit::ReadOnly() const { return StyleOf(EditOf(this)) & ES_READONLY; }
// ES_READONLY of an existing edit control is changed by this message, not by writing the style.
// The control then updates the bit that ReadOnly and EditColor read.
void TEdit::SetReadOnly(bool value) { SendMessageA(EditOf(this), EM_SETREADONLY, value, 0); }

// ---- TMemo ----

namespace {

class Win32Memo : public Win32Control {
 public:
  explicit Win32Memo(TMemo* memo)
      : Win32Control(memo, {"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, true}), FMemo(memo) {
    Unlimit();
  }

  HBRUSH ControlColor(HDC dc) override { return EditColor(*this, dc); }

  // Enter stays in the memo when it wants returns, Ctrl+Enter always.
  bool WantsKey(WPARAM key) const override {
    // GetKeyState is negative while the key is down, its high bit being set.
    return key == VK_RETURN && (FMemo->WantReturns() || GetKeyState(VK_CONTROL) < 0);
  }

  // Characters pass three steps before the edit control sees them: an Enter the memo does not want
  // is dropped, OnKeyPress may change the key or set it to 0 to drop it, and the result replaces
  // wParam.
  LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_CHAR) {
      char key = static_cast<char>(wParam);
      if (key == '\r' && !WantsKey(VK_RETURN)) return 0;  // the form's
      if (FMemo->OnKeyPress) {
        vcl::Guarded([&] { FMemo->OnKeyPress(FMemo, key); });
        if (key == 0) return 0;
        // Without the unsigned step a byte above 127 would be sign-extended: 0xE9 would arrive as
        // a huge value instead of 233.
        wParam = static_cast<unsigned char>(key);
      }
    }
    return Win32Control::WindowMessage(msg, wParam, lParam);
  }

  // Styles the edit control reads only when it is made.
  void SetLayout(bool wordWrap, TScrollStyle scrollBars) {
    // Recreate takes a complete style, so it is put together here from both settings, and the
    // read-only state is read from the old window while that still exists. Word wrap has no style
    // of its own: a multi-line edit wraps when ES_AUTOHSCROLL is absent.
    DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | (StyleOf(Window()) & ES_READONLY);
    if (!wordWrap) style |= ES_AUTOHSCROLL;
    if (scrollBars == ssVertical || scrollBars == ssBoth) style |= WS_VSCROLL;
    if (scrollBars == ssHorizontal || scrollBars == ssBoth) style |= WS_HSCROLL;
    Recreate(style);
    // The text limit belongs to the window, so the new one starts with the default again.
    Unlimit();
  }

  // Counts lines without an empty last one. "a\r\nb" gives 2; "a\r\n" is two lines to the edit
  // control, the second empty, and gives 1; an empty memo, which the control counts as one line,
  // gives 0. EM_LINELENGTH wants a character position and not a line number, hence EM_LINEINDEX
  // before it.
  int LineCount() const {
    const int count = static_cast<int>(SendMessageA(Window(), EM_GETLINECOUNT, 0, 0));
    const LRESULT lastStart = SendMessageA(Window(), EM_LINEINDEX, static_cast<WPARAM>(count - 1), 0);
    return SendMessageA(Window(), EM_LINELENGTH, static_cast<WPARAM>(lastStart), 0) == 0 ? count - 1 : count;
  }

  // The buffer has room for at least a WORD even when the line is empty, because the size is
  // written into it first. That size is 16 bits, so at most 65535 bytes of a line are read.
  std::string Line(int index) const {
    const LRESULT start = SendMessageA(Window(), EM_LINEINDEX, static_cast<WPARAM>(index), 0);
    const auto length = static_cast<std::size_t>(SendMessageA(Window(), EM_LINELENGTH, static_cast<WPARAM>(start), 0));
    // EM_GETLINE takes the buffer's size in its first word.
    std::string line(std::max<std::size_t>(length, sizeof(WORD)), '\0');
    *reinterpret_cast<WORD*>(line.data()) = static_cast<WORD>(std::min<std::size_t>(line.size(), 0xFFFF));
    // EM_GETLINE adds no terminating null; its result, the number of bytes copied, sets the
    // string's length. A line past the end copies nothing and gives an empty string.
    line.resize(static_cast<std::size_t>(
        SendMessageA(Window(), EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line.data()))));
    return line;
  }

  // Appends at the end; the selection and the view stay where they were.
  void Append(const AnsiString& text) {
    // An edit control inserts only at its selection, so the selection is saved, moved to the end
    // and put back afterwards. The positions come through the pointers because the message's
    // return value has only 16 bits for each.
    DWORD start = 0, end = 0;
    SendMessageA(Window(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const int top = TopLine();
    const int length = GetWindowTextLengthA(Window());
    SendMessageA(Window(), EM_SETSEL, static_cast<WPARAM>(length), length);
    // FALSE keeps the insertion out of the control's undo.
    SendMessageA(Window(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(Window(), EM_SETSEL, start, static_cast<LPARAM>(end));
    Scroll(top - TopLine());
  }

  int TopLine() const { return static_cast<int>(SendMessageA(Window(), EM_GETFIRSTVISIBLELINE, 0, 0)); }
  // The edit control's own scrolling, not the memo's WndProc.
  void Scroll(int delta) { ClassMessage(EM_LINESCROLL, 0, delta); }

 private:
  // A memo holds whatever the program puts there, not the 30000 default.
  void Unlimit() { SendMessageA(Window(), EM_SETLIMITTEXT, 0, 0); }
  TMemo* FMemo;
};

// The cast holds because TMemo's constructor makes its widget as a Win32Memo.
Win32Memo* MemoOf(const TMemo* c) { return static_cast<Win32Memo*>(c->Widget()); }

// Presents the memo's lines as a string list. It holds no items and looks the widget up on each
// call, so the edit control's text is the only copy.
class MemoLines : public vcl::WSItems {
 public:
  explicit MemoLines(TMemo* memo) : FMemo(memo) {}
  void Add(const std::string& s) override {
    Win32Memo* memo = MemoOf(FMemo);
    const int count = static_cast<int>(SendMessageA(memo->Window(), EM_GETLINECOUNT, 0, 0));
    // LineCount leaves out an empty last line, so a smaller number than the control's own means
    // the text can start right there. Otherwise a line break goes first: adding "b" to "a" gives
    // "a\r\nb\r\n", while adding it to "a\r\n" gives the same text and no blank line between.
    const bool lastEmpty = memo->LineCount() < count;
    memo->Append((lastEmpty ? "" : "\r\n") + WithCrLf(s) + "\r\n");
  }
  void Clear() override { FMemo->Clear(); }
  int Count() const override { return FMemo->LineCount(); }
  std::string Item(int index) const override { return MemoOf(FMemo)->Line(index); }

 private:
  TMemo* FMemo;
};

}  // namespace

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewWidget<Win32Memo>(this), true),
      FLines(std::make_unique<vcl::TItemStrings>(std::make_unique<MemoLines>(this))) {
  // Makes the window anew through SetLayout, so that its styles agree with FWordWrap and
  // FScrollBars from the start.
  SetScrollBars(ssNone);
}

TMemo::~TMemo() = default;

AnsiString TMemo::Text() const { return vcl::WindowText(MemoOf(this)->Window()); }
void TMemo::SetText(const AnsiString& value) { SetWindowTextA(MemoOf(this)->Window(), WithCrLf(value).c_str()); }

void TMemo::AppendText(const AnsiString& s) {
  Win32Memo* memo = MemoOf(this);
  memo->Append(WithCrLf(s));
  memo->Scroll(-memo->TopLine());
}

int TMemo::LineCount() { return MemoOf(this)->LineCount(); }
int TMemo::TopLine() const { return MemoOf(this)->TopLine(); }
void TMemo::ScrollLines(int delta) { MemoOf(this)->Scroll(delta); }

// A scroll message sent to the memo's handle goes through ScrollLines, as a direct call does. This
// does not loop, because Scroll hands its message to the edit class's procedure and not back to
// this one.
LRESULT TMemo::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg != EM_LINESCROLL) return TWinControl::WndProc(Msg, wParam, lParam);
  ScrollLines(static_cast<int>(lParam));
  return TRUE;
}

bool TMemo::ReadOnly() const { return StyleOf(MemoOf(this)->Window()) & ES_READONLY; }
void TMemo::SetReadOnly(bool value) { SendMessageA(MemoOf(this)->Window(), EM_SETREADONLY, value, 0); }

// Both layout setters store their value first and then pass both, since SetLayout builds the whole
// style each time.
void TMemo::SetWordWrap(bool value) {
  FWordWrap = value;
  MemoOf(this)->SetLayout(FWordWrap, FScrollBars);
}

void TMemo::SetScrollBars(TScrollStyle value) {
  FScrollBars = value;
  MemoOf(this)->SetLayout(FWordWrap, FScrollBars);
}

// ---- TCheckBox ----

namespace {

// BS_AUTOCHECKBOX makes the system switch the mark before it sends BN_CLICKED, so an OnClick
// handler already reads the new Checked.
class Win32CheckBox : public Win32Control {
 public:
  explicit Win32CheckBox(TCheckBox* box)
      : Win32Control(box, {"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, true}), FBox(box) {}
  void Command(WORD code) override {
    if (code == BN_CLICKED) vcl::Fire(FBox->OnClick, FBox);
  }

 private:
  TCheckBox* FBox;
};

HWND CheckOf(const TCheckBox* c) { return vcl::WindowOf(c); }

}  // namespace

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner, vcl::NewWidget<Win32CheckBox>(this), true) {}
AnsiString TCheckBox::Caption() const { return vcl::WindowText(CheckOf(this)); }
void TCheckBox::SetCaption(const AnsiString& value) { SetWindowTextA(CheckOf(this), value.c_str()); }
bool TCheckBox::Checked() const { return SendMessageA(CheckOf(this), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool value) {
  // Setting the present value fires nothing, which also ends the recursion when an OnClick handler
  // sets the same value again.
  if (value == Checked()) return;
  SendMessageA(CheckOf(this), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  // BM_SETCHECK sends no BN_CLICKED, so the event is fired here.
  vcl::Fire(OnClick, this);
}

// ---- TCustomComboBox ----

namespace {

// Shared by the first window and those SetStyle makes, so that only the drop-down kind differs
// between them.
constexpr DWORD kComboStyle = CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;

class Win32Combo : public Win32Control {
 public:
  explicit Win32Combo(TCustomComboBox* combo)
      : Win32Control(combo, {"COMBOBOX", CBS_DROPDOWN | kComboStyle, 0, true}), FCombo(combo) {}

  // What a choice of the user does (the control's Change).
  std::function<void()> Changed;

  int Count() const { return static_cast<int>(SendMessageA(Window(), CB_GETCOUNT, 0, 0)); }
  // The index is -1 when nothing is selected, and Select(-1) clears the selection.
  int Selected() const { return static_cast<int>(SendMessageA(Window(), CB_GETCURSEL, 0, 0)); }
  void Select(int index) { SendMessageA(Window(), CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
  // The index must be that of an existing item. CB_GETLBTEXTLEN leaves out the terminating null
  // that CB_GETLBTEXT writes, hence one byte more, which the resize takes off again.
  std::string Item(int index) const {
    std::string text(static_cast<std::size_t>(SendMessageA(Window(), CB_GETLBTEXTLEN, index, 0)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        SendMessageA(Window(), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()))));
    return text;
  }
  void Add(const std::string& text) { SendMessageA(Window(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())); }

  // The window's height holds the dropped-down list; the box shows the
  // height its font gives the selection field.
  void SetBounds(const vcl::TWidgetBounds& b) override {
    // The height asked for is kept apart from the window's, so that a later change can add the
    // list's share to it afresh. With a height of 21, 8 rows and an ItemHeight of 13, the window
    // is given 21 + 8 * 13 + 2 = 127.
    FHeight = b.Height;
    Win32Control::SetBounds({b.Left, b.Top, b.Width, b.Height + FDropDownCount * FCombo->ItemHeight() + 2});
  }

  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int count) {
    FDropDownCount = count;
    const vcl::TWidgetBounds b = Bounds();
    SetBounds({b.Left, b.Top, b.Width, FHeight});
  }

  // The items, the selection and the text go over to the new window.
  void SetStyle(TComboBoxStyle style) {
    // Items and selection live in the window, so they are read before Recreate replaces it. The
    // selection is set after the items are back, as its index means nothing in an empty list; the
    // style has no CBS_SORT, so Add keeps their order.
    std::vector<std::string> items;
    for (int i = 0; i < Count(); ++i) items.push_back(Item(i));
    const int selected = Selected();
    const vcl::TWidgetBounds b = Bounds();
    Recreate((style == csDropDown ? CBS_DROPDOWN : CBS_DROPDOWNLIST) | kComboStyle);
    for (const std::string& item : items) Add(item);
    Select(selected);
    SetBounds({b.Left, b.Top, b.Width, FHeight});
  }

  // While the list is down, Enter and Escape belong to the combo box, which closes the list with
  // them; closed, it leaves them to the form. Tab is left to the form in both states.
  bool WantsKey(WPARAM key) const override { return key != VK_TAB && SendMessageA(Window(), CB_GETDROPPEDSTATE, 0, 0); }

  // A choice from the dropped-down list counts when the list closes; one
  // made with the keys in the closed box at once.
  void Command(WORD code) override {
    switch (code) {
      case CBN_DROPDOWN:
        // Taken before OnDropDown runs, so a handler that moves the selection makes closing the
        // list count as a change.
        FAtDropDown = Selected();
        vcl::Fire(FCombo->OnDropDown, FCombo);
        break;
      case CBN_CLOSEUP:
        // With item 2 selected on opening, moving to 5 is passed over by CBN_SELCHANGE, and Notify
        // runs here because 5 is not 2. Back on 2 at closing, nothing is reported. The closed
        // state is -2 because -1 already means no selection.
        if (Selected() != FAtDropDown) Notify();
        FAtDropDown = -2;
        break;
      case CBN_SELCHANGE:
        if (FAtDropDown == -2) Notify();
        break;
    }
  }

 private:
  void Notify() {
    // Changed is empty until the control's constructor sets it, and calling an empty std::function
    // throws.
    if (Changed) vcl::Guarded(Changed);
  }
  TCustomComboBox* FCombo;
  int FHeight = 21;
  int FDropDownCount = 8;
  int FAtDropDown = -2;  // the selection when the list dropped down; -2 while closed
};

Win32Combo* ComboOf(const TCustomComboBox* c) { return static_cast<Win32Combo*>(c->Widget()); }

class ComboItems : public vcl::WSItems {
 public:
  explicit ComboItems(TCustomComboBox* combo) : FCombo(combo) {}
  void Add(const std::string& s) override { ComboOf(FCombo)->Add(s); }
  void Clear() override { SendMessageA(ComboOf(FCombo)->Window(), CB_RESETCONTENT, 0, 0); }
  int Count() const override { return ComboOf(FCombo)->Count(); }
  std::string Item(int index) const override { return ComboOf(FCombo)->Item(index); }

 private:
  TCustomComboBox* FCombo;
};

}  // namespace

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewWidget<Win32Combo>(this), true),
      FItems(std::make_unique<vcl::TItemStrings>(std::make_unique<ComboItems>(this))) {
  ComboOf(this)->Changed = [this] { Change(); };
}

TCustomComboBox::~TCustomComboBox() = default;

int TCustomComboBox::ItemIndex() const { return ComboOf(this)->Selected(); }
// CB_SETCURSEL sends no CBN_SELCHANGE, so an index set by the program does not fire OnChange.
void TCustomComboBox::SetItemIndex(int value) { ComboOf(this)->Select(value); }
AnsiString TCustomComboBox::Text() const { return vcl::WindowText(ComboOf(this)->Window()); }

// With an edit field any text can be shown; the list-only style can show nothing but an item.
// There the whole text is looked up from the first item on, ignoring case, and without a match the
// selection stays as it was.
void TCustomComboBox::SetText(const AnsiString& value) {
  HWND box = ComboOf(this)->Window();
  if (FStyle == csDropDown) {
    SetWindowTextA(box, value.c_str());
    return;
  }
  const auto index =
      SendMessageA(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
  if (index != CB_ERR) ComboOf(this)->Select(static_cast<int>(index));
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  FStyle = value;
  ComboOf(this)->SetStyle(value);
}

int TCustomComboBox::DropDownCount() const { return ComboOf(this)->DropDownCount(); }
void TCustomComboBox::SetDropDownCount(int value) { ComboOf(this)->SetDropDownCount(value); }

void TCustomComboBox::Change() { vcl::Fire(OnChange, this); }

// ---- TLabel ----

namespace {

class Win32Label : public Win32Control {
 public:
  explicit Win32Label(TLabel* label) : Win32Control(label, {"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX}) {}
};

HWND LabelOf(const TLabel* c) { return vcl::WindowOf(c); }

}  // namespace

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, vcl::NewWidget<Win32Label>(this)) {}

void TLabel::SetCaption(const AnsiString& value) {
  FCaption = value;
  ShowCaption();
}

// Without a control to focus the accelerator has no use: "&" shows as it is.
void TLabel::ShowCaption() {
  // The style goes first so that the new text is drawn by the right rule, and the size last, as it
  // depends on both. AdjustSize has to make the same choice with DT_NOPREFIX: "A&B" is three
  // characters wide without a focus control and two with one.
  SetStyleBit(LabelOf(this), SS_NOPREFIX, FFocusControl == nullptr);
  SetWindowTextA(LabelOf(this), FCaption.c_str());
  AdjustSize();
}

void TLabel::SetFocusControl(TWinControl* value) {
  FFocusControl = value;
  ShowCaption();
}

// SS_LEFT is 0 and cannot be tested as a bit, so the whole type field is compared.
bool TLabel::WordWrap() const { return (StyleOf(LabelOf(this)) & SS_TYPEMASK) == SS_LEFT; }

void TLabel::SetWordWrap(bool value) {
  // The static types are numbers in one field, not flags: the old one is cleared before the new
  // one is put in.
  const DWORD style = StyleOf(LabelOf(this)) & ~DWORD{SS_TYPEMASK};
  SetWindowLongPtrA(LabelOf(this), GWL_STYLE, style | (value ? SS_LEFT : SS_LEFTNOWORDWRAP));
  InvalidateRect(LabelOf(this), nullptr, TRUE);
  AdjustSize();
}

void TLabel::SetAutoSize(bool value) {
  FAutoSize = value;
  AdjustSize();
}

// For a label that sizes itself the height given here is replaced at once, and so is the width
// unless it wraps.
void TLabel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  AdjustSize();
}

void TLabel::AdjustSize() {
  if (!FAutoSize) return;
  HWND label = LabelOf(this);
  HDC dc = GetDC(label);
  // A fresh device context has the system's default font; measuring without the label's own would
  // give the wrong size. The previous font goes back in before the context is released.
  const HGDIOBJ before = SelectObject(dc, vcl::Win32ControlOf(this)->Font());
  // Wrapped text is broken at the present width and only its height is measured; without wrapping
  // the width grows from 0 to that of the longest line.
  RECT r{0, 0, WordWrap() ? Width() : 0, 0};
  // A space stands in for an empty caption, so the label keeps one line's height instead of
  // shrinking to nothing.
  const std::string text = FCaption.empty() ? std::string(" ") : FCaption;
  DrawTextA(dc, text.c_str(), -1, &r,
            DT_CALCRECT | (WordWrap() ? DT_WORDBREAK : 0) | (FFocusControl ? 0 : DT_NOPREFIX) | DT_EXPANDTABS);
  SelectObject(dc, before);
  ReleaseDC(label, dc);
  const vcl::TWidgetBounds b = Widget()->Bounds();
  // Goes to the widget directly: the label's own SetBounds calls AdjustSize and would never end.
  Widget()->SetBounds({b.Left, b.Top, WordWrap() ? b.Width : r.right, r.bottom});
}

// ---- TGroupBox ----

namespace {

// The system's group box draws only its frame and title: its face is the
// parent's background, painted here, since the parent does not paint under
// its children.
class Win32GroupBox : public Win32Control {
 public:
  // WS_CLIPCHILDREN keeps the fill below from painting over the controls inside the box.
  explicit Win32GroupBox(TGroupBox* box) : Win32Control(box, {"BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN}) {}
  LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg != WM_ERASEBKGND) return Win32Control::WindowMessage(msg, wParam, lParam);
    RECT area;
    GetClientRect(Window(), &area);
    FillRect(reinterpret_cast<HDC>(wParam), &area, Background());
    // Tells the system that the background is done, so it is not erased again.
    return TRUE;
  }
};

}  // namespace

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner, vcl::NewWidget<Win32GroupBox>(this), false) {}
AnsiString TGroupBox::Caption() const { return vcl::WindowText(vcl::WindowOf(this)); }
void TGroupBox::SetCaption(const AnsiString& value) { SetWindowTextA(vcl::WindowOf(this), value.c_str()); }
