// Forms on real Win32 windows: what they show, the keys their form takes
// (Enter, Escape, Tab) and how a modal showing ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "forms.h"
#include "stdctrls.h"
#include "vclwin32.h"
#include "win32_test_support.h"

namespace {

// The font a window draws its text with.
LOGFONTA FontOf(HWND window) {
  LOGFONTA font{};
  // WM_GETFONT answers null for a window still using the system font; the check then fails and the
  // caller gets the zeroed LOGFONTA.
  const auto handle = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
  EXPECT_NE(handle, nullptr);
  GetObjectA(handle, sizeof font, &font);
  return font;
}

RECT ClientRectOf(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return r;
}

// Where window lies in its parent's client area.
RECT PlaceOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  // With a count of 2 the RECT is mapped as two points, its top left and bottom right corners,
  // from screen to parent coordinates.
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A dialog as the units describe theirs: an edit, a combo box, an OK button
// that is the default and a Cancel button.
struct TDialog : TForm {
  explicit TDialog(TComponent* owner) : TForm(owner) {
    // The literal is split because a hex escape takes in each hex digit that follows: unsplit, the
    // b of "ber" would join \xFC.
    SetCaption(
        "Schnittstelle \xFC"
        "ber COM2");  // Windows-1252: "über"
    SetBorderStyle(bsDialog);
    SetClientWidth(256);
    SetClientHeight(120);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    Edit = CreateControl<TEdit>(this, "Edit", this, {8, 8, 120, 21});
    Combo = CreateControl<TComboBox>(this, "Combo", this, {8, 40, 120, 21});
    Combo->SetStyle(csDropDownList);
    for (const char* item : {"COM1", "COM2", "COM3"}) Combo->Items()->Add(item);
    Combo->SetItemIndex(1);
    Ok = CreateControl<TButton>(this, "Ok", this, {8, 80, 75, 25});
    Ok->SetCaption("OK");
    Ok->SetDefault(true);
    Ok->SetModalResult(mrOk);
    Cancel = CreateControl<TButton>(this, "Cancel", this, {96, 80, 75, 25});
    Cancel->SetCaption("Abbrechen");
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);
    Bold = CreateControl<TLabel>(this, "Bold", this, {140, 8, 100, 13});
    Bold->SetCaption("Port");
    Bold->Font()->SetStyle(fsBold);
    DoCreate();
  }
  TEdit* Edit;
  TComboBox* Combo;
  TButton* Ok;
  TButton* Cancel;
  TLabel* Bold;
};

TEST(Win32Form, ShowsItsCaptionBoundsControlsAndFontsAsDescribed) {
  auto dialog = std::make_unique<TDialog>(nullptr);
  dialog->Show();
  HWND window = dialog->Handle();
  ASSERT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(vcl::WindowText(window),
            "Schnittstelle \xFC"
            "ber COM2");
  EXPECT_EQ(ClientRectOf(window).right, 256);
  EXPECT_EQ(ClientRectOf(window).bottom, 120);
  EXPECT_FALSE(GetWindowLongPtrA(window, GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX)) << "a dialog frame";

  // Places hold edges, not sizes: the edit created at 8, 8 with 120 x 21 must end at 8 + 120 = 128
  // and 8 + 21 = 29.
  struct {
    TWinControl* control;
    RECT place;
  } const controls[] = {
      {dialog->Edit, {8, 8, 128, 29}}, {dialog->Ok, {8, 80, 83, 105}}, {dialog->Cancel, {96, 80, 171, 105}}};
  for (const auto& c : controls) {
    SCOPED_TRACE(c.control->Name);
    EXPECT_EQ(GetParent(c.control->Handle()), window);
    EXPECT_TRUE(IsWindowVisible(c.control->Handle()));
    const RECT place = PlaceOf(c.control->Handle());
    EXPECT_EQ(place.left, c.place.left);
    EXPECT_EQ(place.top, c.place.top);
    EXPECT_EQ(place.right, c.place.right);
    EXPECT_EQ(place.bottom, c.place.bottom);
    EXPECT_STREQ(FontOf(c.control->Handle()).lfFaceName, "MS Sans Serif");
    EXPECT_EQ(FontOf(c.control->Handle()).lfHeight, -11);
    EXPECT_EQ(FontOf(c.control->Handle()).lfWeight, FW_NORMAL);
  }
  EXPECT_EQ(vcl::WindowText(dialog->Ok->Handle()), "OK");
  // The button type is a number in the masked bits, not a flag, so it is compared whole; testing
  // one bit would match other types too.
  EXPECT_TRUE((GetWindowLongPtrA(dialog->Ok->Handle(), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON);

  // The combo box made anew for its style keeps its items and selection.
  HWND combo = dialog->Combo->Handle();
  EXPECT_TRUE(IsChild(window, combo));
  // CBS_SIMPLE, CBS_DROPDOWN and CBS_DROPDOWNLIST are 1, 2 and 3, so both low bits are needed to
  // tell them apart.
  EXPECT_EQ(GetWindowLongPtrA(combo, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(dialog->Combo->Text(), "COM2");
  // The height is not compared: a combo box window takes it from its font, not from the 21 asked
  // for.
  EXPECT_EQ(PlaceOf(combo).left, 8);
  EXPECT_EQ(PlaceOf(combo).top, 40);

  // The label's own bold over the form's font name and height; it takes the
  // size of its text in that font.
  HWND label = vcl::WindowOf(dialog->Bold);
  EXPECT_STREQ(FontOf(label).lfFaceName, "MS Sans Serif");
  EXPECT_EQ(FontOf(label).lfHeight, -11);
  EXPECT_EQ(FontOf(label).lfWeight, FW_BOLD);
  // The extent measured below is that of a single line, so it can equal the label's size only
  // without word wrap.
  EXPECT_FALSE(dialog->Bold->WordWrap());
  HDC dc = GetDC(label);
  // GetDC hands out a context with the system font selected, so the label's own font must go in
  // before measuring.
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)));
  SIZE text;
  GetTextExtentPoint32A(dc, "Port", 4, &text);
  ReleaseDC(label, dc);
  EXPECT_EQ(dialog->Bold->Width(), text.cx);
  EXPECT_EQ(dialog->Bold->Height(), text.cy);
}

TEST(Win32Form, EnterAndEscapePressTheDefaultAndTheCancelButton) {
  struct {
    WORD key;
    TModalResult result;
  } const cases[] = {{VK_RETURN, mrOk}, {VK_ESCAPE, mrCancel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto dialog = std::make_unique<TDialog>(nullptr);
    // The focus starts on the edit, so the key can press a button only through its Default or
    // Cancel role, not because that button has the focus.
    dialog->SetActiveControl(dialog->Edit);
    int okClicks = 0, cancelClicks = 0;
    dialog->Ok->OnClick = [&](TObject*) { ++okClicks; };
    dialog->Cancel->OnClick = [&](TObject*) { ++cancelClicks; };
    // ShowModal returns only once the dialog has ended, so the key press has to be arranged before
    // the call.
    OnceModal(dialog.get(), [&] { PressKey(c.key); });
    EXPECT_EQ(dialog->ShowModal(), c.result);
    EXPECT_EQ(okClicks, c.result == mrOk ? 1 : 0);
    EXPECT_EQ(cancelClicks, c.result == mrCancel ? 1 : 0);
    EXPECT_FALSE(IsWindowVisible(dialog->Handle()));
  }
}

TEST(Win32Form, AModalShowingEndsWithTheResultThatEndedIt) {
  // Three ways out: OK's click brings its own ModalResult, closing by the system menu command
  // gives mrCancel without the Cancel button, and 7, which no button here carries, must come back
  // unchanged.
  struct {
    const char* how;
    std::function<void(TDialog*)> end;
    TModalResult result;
  } const cases[] = {
      {"a click on OK", [](TDialog* d) { SendMessageA(d->Ok->Handle(), BM_CLICK, 0, 0); }, mrOk},
      {"the close box", [](TDialog* d) { PostMessageA(d->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }, mrCancel},
      {"a handler's result", [](TDialog* d) { d->SetModalResult(7); }, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    auto dialog = std::make_unique<TDialog>(nullptr);
    TDialog* d = dialog.get();
    OnceModal(d, [&] { c.end(d); });
    EXPECT_EQ(dialog->ShowModal(), c.result);
  }
}

TEST(Win32Form, TheOtherWindowsTakeNoInputWhileAFormIsModal) {
  auto main = std::make_unique<TDialog>(nullptr);
  main->Show();
  auto dialog = std::make_unique<TDialog>(nullptr);
  // Starts as true so that the test fails if the callback does not run. The state has to be read
  // inside the modal loop, since main is enabled again once ShowModal returns.
  bool mainEnabledInside = true;
  OnceModal(dialog.get(), [&] {
    mainEnabledInside = IsWindowEnabled(main->Handle());
    dialog->SetModalResult(mrOk);
  });
  dialog->ShowModal();
  EXPECT_FALSE(mainEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(main->Handle()));
}

TEST(Win32Form, TabWalksTheControlsInTabOrderAndShiftTabBack) {
  auto form = std::make_unique<TForm>(nullptr);
  TEdit* edits[3];
  for (int i = 0; i < 3; ++i) edits[i] = CreateControl<TEdit>(form.get(), "Edit", form.get(), {8, 8 + 30 * i, 100, 21});
  // Last first: the order of TabOrder, not of creation, counts.
  edits[2]->SetTabOrder(0);
  // Moving edits[2] to the front gives the order 2, 0, 1, and without its tab stop edits[1] drops
  // out. Tab from 2 thus reaches 0, then wraps past 1 to 2; Shift+Tab wraps back to 0, then
  // returns to 2.
  edits[1]->SetTabStop(false);
  // A fatal failure inside the helper returns only from the helper; this wrapper ends the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(ShowWithKeyboard(form.get()));
  edits[2]->SetFocus();
  ASSERT_TRUE(edits[2]->Focused());

  struct {
    std::initializer_list<WORD> modifiers;
    TEdit* focused;
  } const steps[] = {{{}, edits[0]}, {{}, edits[2]}, {{VK_SHIFT}, edits[0]}, {{VK_SHIFT}, edits[2]}};
  for (const auto& step : steps) {
    PressKey(VK_TAB, step.modifiers);
    EXPECT_TRUE(RunUntil([&] { return step.focused->Focused(); }));
  }
}

TEST(Win32Form, AltAndAnAcceleratorPressTheButtonOrFocusTheLabelsControl) {
  auto form = std::make_unique<TForm>(nullptr);
  auto* button = CreateControl<TButton>(form.get(), "Connect", form.get(), {8, 8, 75, 25});
  button->SetCaption("&Verbinden");
  auto* label = CreateControl<TLabel>(form.get(), "PortLabel", form.get(), {8, 40, 40, 13});
  label->SetCaption("&Port:");
  auto* edit = CreateControl<TEdit>(form.get(), "Port", form.get(), {60, 40, 60, 21});
  label->SetFocusControl(edit);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  ASSERT_NO_FATAL_FAILURE(ShowWithKeyboard(form.get()));
  button->SetFocus();

  // The button has the focus first, so Alt+P must really move it to the edit. Alt+V then clicks
  // the button while the focus is elsewhere. Virtual key codes of letters equal their capitals,
  // hence 'P' and 'V'.
  PressKey('P', {VK_MENU});
  EXPECT_TRUE(RunUntil([&] { return edit->Focused(); }));
  PressKey('V', {VK_MENU});
  EXPECT_TRUE(RunUntil([&] { return clicks == 1; }));
}

// As Windows' static text does: "&Foo" shows "Foo" with the F underlined,
// whether or not a control takes the focus.
TEST(Win32Form, ALabelWithoutAFocusControlShowsItsAccelerator) {
  auto form = std::make_unique<TForm>(nullptr);
  auto* marked = CreateControl<TLabel>(form.get(), "Marked", form.get(), {8, 8, 0, 0});
  marked->SetCaption("&Foo");
  auto* plain = CreateControl<TLabel>(form.get(), "Plain", form.get(), {8, 30, 0, 0});
  plain->SetCaption("Foo");
  // With SS_NOPREFIX the static control would draw the ampersand as a character, making "&Foo"
  // wider than "Foo"; equal widths show it is not counted, though the window text keeps it.
  EXPECT_FALSE(GetWindowLongPtrA(vcl::WindowOf(marked), GWL_STYLE) & SS_NOPREFIX);
  EXPECT_EQ(marked->Width(), plain->Width());
  EXPECT_EQ(vcl::WindowText(vcl::WindowOf(marked)), "&Foo");
}

TEST(Win32Form, GroupBoxesAndLabelsShowTheFormsColour) {
  constexpr TColor kPaleGreen = 0x00C0FFC0;
  auto form = std::make_unique<TForm>(nullptr);
  form->SetColor(kPaleGreen);
  auto* group = CreateControl<TGroupBox>(form.get(), "Group", form.get(), {8, 8, 150, 100});
  group->SetCaption("Handshake");
  auto* label = CreateControl<TLabel>(form.get(), "Label", group, {10, 30, 80, 13});
  // AutoSize goes off first: a label shrunk to its text could end left of the pixel sampled at x =
  // 78, which needs the full width of 80.
  label->SetAutoSize(false);
  label->SetBounds(10, 30, 80, 13);
  label->SetCaption("Baudrate");
  form->Show();
  UpdateWindow(form->Handle());

  // Points are in each window's own client area and avoid its children and captions: the form's
  // 200, 150 lies beyond the group box, which ends at 158, 108, and the group's 70, 80 lies below
  // the label, which ends at y = 30 + 13 = 43.
  struct {
    HWND window;
    POINT at;
  } const faces[] = {{form->Handle(), {200, 150}}, {group->Handle(), {70, 80}}, {vcl::WindowOf(label), {78, 6}}};
  for (const auto& face : faces) {
    SCOPED_TRACE(vcl::WindowText(face.window));
    HDC dc = GetDC(face.window);
    EXPECT_EQ(GetPixel(dc, face.at.x, face.at.y), vcl::ColorRef(kPaleGreen));
    ReleaseDC(face.window, dc);
  }
}

}  // namespace
