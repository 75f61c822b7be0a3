// The standard controls on the system's window classes: BUTTON (buttons,
// check boxes, group boxes), EDIT (edits, memos), COMBOBOX and STATIC.
#include "stdctrls.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "forms.h"
#include "vclwin32.h"
#include "wsforms.h"
#include "wsstdctrls.h"

using vcl::Win32Control;

namespace {

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)); }

// An edit field's colours: the font's on the window's, greyed when read-only.
HBRUSH EditColor(const Win32Control& edit, HDC dc) {
  const bool grey = (StyleOf(edit.Window()) & ES_READONLY) || !IsWindowEnabled(edit.Window());
  SetTextColor(dc, IsWindowEnabled(edit.Window()) ? edit.TextColor() : GetSysColor(COLOR_GRAYTEXT));
  SetBkColor(dc, GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
  return GetSysColorBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW);
}

// The clipboard's text in the code page, or nothing.
std::string ClipboardText() {
  std::string text;
  if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT))
    if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) {
      text.assign(bytes, strnlen(bytes, GlobalSize(data)));
      GlobalUnlock(data);
    }
  CloseClipboard();
  return text;
}

}  // namespace

// ---- TButton ----

namespace {

class Win32Button : public Win32Control, public vcl::WSButton {
 public:
  explicit Win32Button(TButton* button)
      : Win32Control(button, {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, true}), FButton(button) {}
  std::string Caption() const override { return vcl::WindowText(Window()); }
  void SetCaption(const std::string& caption) override { SetWindowTextA(Window(), caption.c_str()); }
  void SetDefault(bool isDefault) override {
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

class Win32Edit : public Win32Control, public vcl::WSEdit {
 public:
  explicit Win32Edit(TEdit* edit) : Win32Control(edit, {"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, true}) {}
  HBRUSH ControlColor(HDC dc) override { return EditColor(*this, dc); }
  std::string Text() const override { return vcl::WindowText(Window()); }
  void SetText(const std::string& text) override { SetWindowTextA(Window(), text.c_str()); }
  void SetReadOnly(bool readOnly) override { SendMessageA(Window(), EM_SETREADONLY, readOnly, 0); }
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewEditWidget(TEdit* edit) { return NewWidget<Win32Edit>(edit); }

// ---- TMemo ----

namespace {

class Win32Memo : public Win32Control, public vcl::WSMemo {
 public:
  explicit Win32Memo(TMemo* memo)
      : Win32Control(memo, {"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, true}), FMemo(memo) {
    Unlimit();
  }

  HBRUSH ControlColor(HDC dc) override { return EditColor(*this, dc); }

  bool WantsKey(WPARAM key) const override {
    return key == VK_RETURN && FMemo->TakesEnter(GetKeyState(VK_CONTROL) < 0);
  }

  LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_PASTE && !(StyleOf(Window()) & ES_READONLY)) return Paste();
    if (msg == WM_CHAR) {
      char key = static_cast<char>(wParam);
      if (key == '\r' && !WantsKey(VK_RETURN)) return 0;  // the form's
      FMemo->KeyPress(key);
      if (key == 0) return 0;
      wParam = static_cast<unsigned char>(key);
    }
    return Win32Control::WindowMessage(msg, wParam, lParam);
  }

  std::string Text() const override { return vcl::WindowText(Window()); }
  void SetText(const std::string& text) override { SetWindowTextA(Window(), text.c_str()); }

  // Ctrl+V, Shift+Insert and the context menu paste here. The edit control
  // lays a line out in time quadratic in its length (a pasted megabyte held
  // the window for minutes): it gets the text with long lines cut.
  LRESULT Paste() {
    const std::string text = ClipboardText();
    const AnsiString pasted = TMemo::PastedText(text);
    if (pasted.size() == text.size()) return Win32Control::WindowMessage(WM_PASTE, 0, 0);
    SendMessageA(Window(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
    return 0;
  }

  void Append(const std::string& text) override {
    DWORD start = 0, end = 0;
    SendMessageA(Window(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const int top = TopLine();
    const int length = GetWindowTextLengthA(Window());
    SendMessageA(Window(), EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessageA(Window(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(Window(), EM_SETSEL, start, static_cast<LPARAM>(end));
    ScrollLines(top - TopLine());
  }

  int DisplayLineCount() override { return static_cast<int>(SendMessageA(Window(), EM_GETLINECOUNT, 0, 0)); }

  std::string DisplayLine(int index) override {
    const LRESULT start = SendMessageA(Window(), EM_LINEINDEX, static_cast<WPARAM>(index), 0);
    const auto length = static_cast<std::size_t>(SendMessageA(Window(), EM_LINELENGTH, static_cast<WPARAM>(start), 0));
    // EM_GETLINE takes the buffer's size in its first word.
    std::string line(std::max<std::size_t>(length, sizeof(WORD)), '\0');
    *reinterpret_cast<WORD*>(line.data()) = static_cast<WORD>(std::min<std::size_t>(line.size(), 0xFFFF));
    line.resize(static_cast<std::size_t>(
        SendMessageA(Window(), EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line.data()))));
    return line;
  }

  int TopLine() const override { return static_cast<int>(SendMessageA(Window(), EM_GETFIRSTVISIBLELINE, 0, 0)); }
  // The edit control's own scrolling, not the memo's WndProc.
  void ScrollLines(int delta) override { ClassMessage(EM_LINESCROLL, 0, delta); }
  void SetReadOnly(bool readOnly) override { SendMessageA(Window(), EM_SETREADONLY, readOnly, 0); }

  // Styles the edit control reads only when it is made.
  void SetLayout(bool wordWrap, TScrollStyle scrollBars) override {
    DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | (StyleOf(Window()) & ES_READONLY);
    if (!wordWrap) style |= ES_AUTOHSCROLL;
    if (scrollBars == ssVertical || scrollBars == ssBoth) style |= WS_VSCROLL;
    if (scrollBars == ssHorizontal || scrollBars == ssBoth) style |= WS_HSCROLL;
    Recreate(style);
    Unlimit();
  }

 private:
  // A memo holds whatever the program puts there, not the 30000 default.
  void Unlimit() { SendMessageA(Window(), EM_SETLIMITTEXT, 0, 0); }
  TMemo* FMemo;
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewMemoWidget(TMemo* memo) { return NewWidget<Win32Memo>(memo); }

// ---- TCheckBox ----

namespace {

class Win32CheckBox : public Win32Control, public vcl::WSCheckBox {
 public:
  explicit Win32CheckBox(TCheckBox* box)
      : Win32Control(box, {"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, true}), FBox(box) {}
  void Command(WORD code) override {
    if (code == BN_CLICKED) FBox->Click();
  }
  void SetCaption(const std::string& caption) override { SetWindowTextA(Window(), caption.c_str()); }
  bool Checked() const override { return SendMessageA(Window(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void SetChecked(bool checked) override {
    SendMessageA(Window(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }

 private:
  TCheckBox* FBox;
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewCheckBoxWidget(TCheckBox* box) { return NewWidget<Win32CheckBox>(box); }

// ---- TCustomComboBox ----

namespace {

constexpr DWORD kComboStyle = CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;

class Win32Combo : public Win32Control, public vcl::WSComboBox {
 public:
  explicit Win32Combo(TCustomComboBox* combo)
      : Win32Control(combo, {"COMBOBOX", CBS_DROPDOWN | kComboStyle, 0, true}), FCombo(combo) {}

  int Count() const override { return static_cast<int>(SendMessageA(Window(), CB_GETCOUNT, 0, 0)); }
  std::string Item(int index) const override {
    std::string text(static_cast<std::size_t>(SendMessageA(Window(), CB_GETLBTEXTLEN, index, 0)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        SendMessageA(Window(), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()))));
    return text;
  }
  void Add(const std::string& text) override {
    SendMessageA(Window(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  void Clear() override { SendMessageA(Window(), CB_RESETCONTENT, 0, 0); }
  int Selected() const override { return static_cast<int>(SendMessageA(Window(), CB_GETCURSEL, 0, 0)); }
  void Select(int index) override { SendMessageA(Window(), CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
  std::string Text() const override { return vcl::WindowText(Window()); }
  void SetEditText(const std::string& text) override { SetWindowTextA(Window(), text.c_str()); }

  // The window's height holds the dropped-down list; the box shows the
  // height its font gives the selection field.
  void SetBounds(const vcl::TWidgetBounds& b) override {
    FHeight = b.Height;
    Win32Control::SetBounds({b.Left, b.Top, b.Width, b.Height + FDropDownCount * FCombo->ItemHeight() + 2});
  }

  void SetDropDownCount(int count) override {
    FDropDownCount = count;
    const vcl::TWidgetBounds b = Bounds();
    SetBounds({b.Left, b.Top, b.Width, FHeight});
  }

  // The items, the selection and the text go over to the new window.
  void SetStyle(TComboBoxStyle style) override {
    std::vector<std::string> items;
    for (int i = 0; i < Count(); ++i) items.push_back(Item(i));
    const int selected = Selected();
    const vcl::TWidgetBounds b = Bounds();
    Recreate((style == csDropDown ? CBS_DROPDOWN : CBS_DROPDOWNLIST) | kComboStyle);
    for (const std::string& item : items) Add(item);
    Select(selected);
    SetBounds({b.Left, b.Top, b.Width, FHeight});
  }

  bool WantsKey(WPARAM key) const override { return key != VK_TAB && SendMessageA(Window(), CB_GETDROPPEDSTATE, 0, 0); }

  // A choice from the dropped-down list counts when the list closes; one
  // made with the keys in the closed box at once.
  void Command(WORD code) override {
    switch (code) {
      case CBN_DROPDOWN:
        FAtDropDown = Selected();
        FCombo->DropDown();
        break;
      case CBN_CLOSEUP:
        if (Selected() != FAtDropDown) FCombo->UserChanged();
        FAtDropDown = -2;
        break;
      case CBN_SELCHANGE:
        if (FAtDropDown == -2) FCombo->UserChanged();
        break;
    }
  }

 private:
  TCustomComboBox* FCombo;
  int FHeight = 21;
  int FDropDownCount = 8;
  int FAtDropDown = -2;  // the selection when the list dropped down; -2 while closed
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewComboBoxWidget(TCustomComboBox* combo) { return NewWidget<Win32Combo>(combo); }

// ---- TLabel ----

namespace {

// The message loop carries the accelerator out (forms.cpp), so the target
// is not kept here.
class Win32Label : public Win32Control, public vcl::WSLabel {
 public:
  explicit Win32Label(TLabel* label) : Win32Control(label, {"STATIC", SS_LEFTNOWORDWRAP}) {}
  void SetCaption(const std::string& caption, vcl::WSControl*) override {
    FCaption = caption;
    SetWindowTextA(Window(), caption.c_str());
  }
  void SetWordWrap(bool wordWrap) override {
    const DWORD style = StyleOf(Window()) & ~DWORD{SS_TYPEMASK};
    SetWindowLongPtrA(Window(), GWL_STYLE, style | (wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP));
    InvalidateRect(Window(), nullptr, TRUE);
  }
  vcl::TTextSize CaptionSize(int width) const override {
    const bool wraps = (StyleOf(Window()) & SS_TYPEMASK) == SS_LEFT;
    HDC dc = GetDC(Window());
    const HGDIOBJ before = SelectObject(dc, Font());
    RECT r{0, 0, wraps ? width : 0, 0};
    const std::string text = FCaption.empty() ? std::string(" ") : FCaption;
    DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | (wraps ? DT_WORDBREAK : 0) | DT_EXPANDTABS);
    SelectObject(dc, before);
    ReleaseDC(Window(), dc);
    return {r.right, r.bottom};
  }

 private:
  std::string FCaption;
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewLabelWidget(TLabel* label) { return NewWidget<Win32Label>(label); }

// ---- TGroupBox ----

namespace {

// The system's group box draws only its frame and title: its face is the
// parent's background, painted here, since the parent does not paint under
// its children.
class Win32GroupBox : public Win32Control, public vcl::WSGroupBox {
 public:
  explicit Win32GroupBox(TGroupBox* box) : Win32Control(box, {"BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN}) {}
  LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg != WM_ERASEBKGND) return Win32Control::WindowMessage(msg, wParam, lParam);
    RECT area;
    GetClientRect(Window(), &area);
    FillRect(reinterpret_cast<HDC>(wParam), &area, Background());
    return TRUE;
  }
  void SetCaption(const std::string& caption) override { SetWindowTextA(Window(), caption.c_str()); }
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewGroupBoxWidget(TGroupBox* box) { return NewWidget<Win32GroupBox>(box); }
