// TCustomForm and TButton: which button a dialog key presses, modal results
// and placement, on the backend contract of wsforms.h.
#include "forms.h"

#include <algorithm>

#include "stdctrls.h"
#include "wsdialogs.h"
#include "wsforms.h"

namespace {

// The first enabled, shown button in container with Default (or Cancel) set;
// a disabled or hidden container's buttons do not count.
TButton* FindButton(const TWinControl* container, TDialogKey key) {
  // Depth first, in the order the children were added: a button inside an earlier panel wins over
  // a later one beside that panel.
  for (int i = 0; i < container->ControlCount(); ++i) {
    TControl* control = container->Controls(i);
    if (!control->Enabled() || !control->Widget()->Showing()) continue;
    // Tested before the container case, because a TButton is itself a TWinControl.
    if (auto* button = dynamic_cast<TButton*>(control)) {
      if (key == TDialogKey::Enter ? button->Default() : button->Cancel()) return button;
    } else if (auto* inner = dynamic_cast<TWinControl*>(control)) {
      if (TButton* found = FindButton(inner, key)) return found;
    }
  }
  return nullptr;
}

// Where a window of the given size is centred on area, as the toolkit
// rounds a rectangle's centre.
vcl::TWidgetBounds CentredOn(const vcl::TWidgetBounds& area, int width, int height) {
  // The right and bottom edges are inclusive, hence the - 1: an area from 0 with width 1920 has
  // its centre at 1919 / 2 = 959, and a window 400 wide goes to 959 - 200 = 759.
  const int centreX = (2 * area.Left + area.Width - 1) / 2;
  const int centreY = (2 * area.Top + area.Height - 1) / 2;
  return {centreX - width / 2, centreY - height / 2, width, height};
}

}  // namespace

// ---- TCustomForm ----

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewFormWidget(this), false), FForm(dynamic_cast<vcl::WSForm*>(Widget())) {
  // The qualified call gets past the form's own SetVisible, which does nothing when the widget
  // already has the wanted state.
  TControl::SetVisible(false);
}

TCustomForm::~TCustomForm() {
  // Without this, MainForm() would go on returning the deleted form.
  if (Application->FMainForm == this) Application->FMainForm = nullptr;
  if (FModalLoopRuns) FForm->QuitModalLoop();
}

void TCustomForm::DoCreate() { vcl::Fire(OnCreate, this); }

AnsiString TCustomForm::Caption() const { return FForm->Caption(); }
void TCustomForm::SetCaption(const AnsiString& value) { FForm->SetCaption(value); }

void TCustomForm::SetPosition(TPosition value) {
  FPosition = value;
  // Only marks the placing as due. Place carries it out at the next showing and clears the mark,
  // so later showings leave the window where it is.
  FPlacePending = true;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  FBorderStyle = value;
  FForm->SetDialogFrame(value == bsDialog);
}

int TCustomForm::ClientWidth() const { return Widget()->ClientWidth(); }
int TCustomForm::ClientHeight() const { return Widget()->ClientHeight(); }
void TCustomForm::SetClientWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
// Height() - ClientHeight() is the part the menu bar takes: with 320 and 300, a value of 400 sets
// a height of 420.
void TCustomForm::SetClientHeight(int value) { SetBounds(Left(), Top(), Width(), value + Height() - ClientHeight()); }

void TCustomForm::SetColor(TColor value) {
  FColor = value;
  FForm->SetColor(value);
}

void TCustomForm::SetMenu(TMainMenu* value) {
  // Must be read before the menu changes, since the bar takes its height out of the client area.
  const int clientHeight = ClientHeight();
  FMenu = value;
  FForm->SetMenu(value);
  SetClientHeight(clientHeight);
}

void TCustomForm::SetActiveControl(TWinControl* value) {
  FActiveControl = value;
  // On a hidden form the control is only remembered; SetVisible focuses it once the window is
  // shown.
  if (value && Visible()) value->SetFocus();
}

void TCustomForm::SetModalResult(TModalResult value) {
  FModalResult = value;
  if (value != mrNone && FModalLoopRuns) FForm->QuitModalLoop();
}

bool TCustomForm::Visible() const { return Widget()->Showing(); }

void TCustomForm::SetVisible(bool value) {
  if (value == Visible()) return;
  if (!value) {
    Widget()->SetVisible(false);
    return;
  }
  // Runs while the window is still hidden, so it appears in its final place, and an active control
  // chosen in OnShow is focused by the last line below.
  DoShow();
  Widget()->SetVisible(true);
  if (FActiveControl) FActiveControl->SetFocus();
}

void TCustomForm::DoShow() {
  Place();
  vcl::ApplyTabSequence(this);
  vcl::Fire(OnShow, this);
}

void TCustomForm::Place() {
  if (!FPlacePending) return;
  FPlacePending = false;
  vcl::TWidgetBounds area = FForm->ScreenArea();
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter: break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      // Falls back in steps: the owner if it is a form, else the main form, and the screen area if
      // that one is missing, hidden or this form itself.
      TCustomForm* over = FPosition == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
      if (!over) over = Application->MainForm();
      if (over && over != this && over->Visible()) area = over->FForm->FrameBounds();
      break;
    }
    default: return;
  }
  Widget()->SetBounds(CentredOn(area, Width(), Height()));
}

TModalResult TCustomForm::ShowModal() {
  FModalResult = mrNone;
  FForm->SetModal(true);
  FModalLoopRuns = true;
  Application->FModalForms.push_back(this);
  SetVisible(true);
  if (FModalResult == mrNone) FForm->RunModalLoop();
  std::erase(Application->FModalForms, this);
  FModalLoopRuns = false;
  Widget()->SetVisible(false);
  FForm->SetModal(false);
  return FModalResult;
}

void TCustomForm::Close() { FForm->Close(); }

bool TCustomForm::CloseRequested() {
  TCloseAction action = caHide;
  if (OnClose) vcl::Guarded([&] { OnClose(this, action); });
  if (action == caNone) return false;
  if (FModalLoopRuns && FModalResult == mrNone) SetModalResult(mrCancel);
  if (Application->MainForm() == this) Application->MainFormClosed();
  return true;
}

bool TCustomForm::DialogKey(TDialogKey key, TControl* focused) {
  // For Enter a focused button goes before the default button. Escape ignores the focus and
  // searches for a cancel button.
  auto* button = key == TDialogKey::Enter ? dynamic_cast<TButton*>(focused) : nullptr;
  if (!button) button = FindButton(this, key);
  if (button) button->Click();
  return button != nullptr;
}

// ---- TApplication: what is not the event loop ----

// Never destroyed: at exit the framework frees what it owns itself, while the
// toolkit is still intact; static destructors run too late for widgets.
TApplication* Application = new TApplication;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::ShowException(const std::exception& E) { vcl::ShowErrorBox(FTitle, E.what()); }

// The main window can go while a modal one is open (closed from outside:
// another X client, WM_CLOSE from taskkill); the program then ends as a
// normal close does instead of running on with the modal window orphaned.
void TApplication::MainFormClosed() {
  for (TCustomForm* form : FModalForms)
    if (form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
  vcl::CancelToolkitDialogs();
  Terminate();
}

TCustomForm* vcl::ParentForm(TControl* control) {
  while (control && control->Parent()) control = control->Parent();
  return dynamic_cast<TCustomForm*>(control);
}

// ---- TButton ----

TButton::TButton(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewButtonWidget(this), true), FButton(dynamic_cast<vcl::WSButton*>(Widget())) {}

AnsiString TButton::Caption() const { return FButton->Caption(); }
void TButton::SetCaption(const AnsiString& value) { FButton->SetCaption(value); }

void TButton::SetDefault(bool value) {
  FDefault = value;
  FButton->SetDefault(value);
}

void TButton::Click() {
  // The result is stored before OnClick fires, so the handler already finds it in ModalResult. A
  // button with mrNone resets the result but ends no modal loop.
  if (TCustomForm* form = vcl::ParentForm(this)) form->SetModalResult(FModalResult);
  vcl::Fire(OnClick, this);
}
