// TFont, TControl and TWinControl: their logic, on the backend contract of
// wscontrols.h.
#include <algorithm>

#include "controls.h"
#include "forms.h"
#include "wscontrols.h"

// ---- TFont ----

void TFont::SetName(const AnsiString& name) {
  FName = name;
  // Records that the name was set explicitly, even if the value is the same as before.
  FAssigned |= fpName;
  Apply();
}
void TFont::SetHeight(int height) {
  FHeight = height;
  FAssigned |= fpHeight;
  Apply();
}
void TFont::SetStyle(TFontStyles style) {
  FStyle = style;
  FAssigned |= fpStyle;
  Apply();
}
void TFont::SetColor(TColor color) {
  FColor = color;
  FAssigned |= fpColor;
  Apply();
}

void TFont::Apply() {
  FControl->Widget()->ApplyFont(*this);
  FControl->FontChanged();
}

// ---- TControl ----

TControl::TControl(TComponent* AOwner, std::unique_ptr<vcl::WSControl> AWidget)
    : TComponent(AOwner), FWidget(std::move(AWidget)) {
  FWidget->ControlBuilt();
}

TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* AParent) {
  // Setting the same parent again returns early, so the control keeps its place in the tab order.
  if (AParent == FParent) return;
  auto* self = dynamic_cast<TWinControl*>(this);
  if (FParent) {
    std::erase(FParent->FControls, this);
    std::erase(FParent->FTabList, self);
  }
  FParent = AParent;
  FWidget->SetParent(AParent ? AParent->Widget() : nullptr);
  if (!AParent) return;
  AParent->FControls.push_back(this);
  if (self) AParent->FTabList.push_back(self);
  // SetVisible only stores its value while there is no parent, so the stored value reaches the
  // widget here.
  FWidget->SetVisible(FVisible);
  RememberAnchorDistances();
}

int TControl::Left() const { return FWidget->Bounds().Left; }
int TControl::Top() const { return FWidget->Bounds().Top; }
int TControl::Width() const { return FWidget->Bounds().Width; }
int TControl::Height() const { return FWidget->Bounds().Height; }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FWidget->SetBounds({ALeft, ATop, AWidth, AHeight});
  RememberAnchorDistances();
}

// Measures the gaps that ParentResized later preserves. In a parent 400 wide, a control at left
// 300 with width 80 has a right distance of 20.
void TControl::RememberAnchorDistances() {
  if (!FParent) return;
  const vcl::TWidgetBounds r = FWidget->Bounds();
  FRightDistance = FParent->FWidget->ClientWidth() - (r.Left + r.Width);
  FBottomDistance = FParent->FWidget->ClientHeight() - (r.Top + r.Height);
}

void TControl::ParentResized() {
  if (!FParent || !(FAnchors & (akRight | akBottom))) return;
  const int areaWidth = FParent->FWidget->ClientWidth();
  const int areaHeight = FParent->FWidget->ClientHeight();
  vcl::TWidgetBounds r = FWidget->Bounds();
  // If that parent grows to 500, a control anchored left and right stretches to width 180 (500 -
  // 20 - 300). Anchored right only, it keeps width 80 and moves to left 400.
  if (FAnchors & akRight) {
    if (FAnchors & akLeft)
      r.Width = areaWidth - FRightDistance - r.Left;
    else
      r.Left = areaWidth - FRightDistance - r.Width;
  }
  if (FAnchors & akBottom) {
    if (FAnchors & akTop)
      r.Height = areaHeight - FBottomDistance - r.Top;
    else
      r.Top = areaHeight - FBottomDistance - r.Height;
  }
  // Goes straight to the widget, not through SetBounds, so the remembered distances stay as they
  // were.
  FWidget->SetBounds(r);
}

void TControl::SetAnchors(TAnchors value) {
  FAnchors = value;
  // Measured afresh so that a newly anchored edge keeps its present gap, not one from an earlier
  // parent size.
  RememberAnchorDistances();
}

bool TControl::Enabled() const { return FWidget->Enabled(); }
void TControl::SetEnabled(bool value) { FWidget->SetEnabled(value); }

void TControl::SetVisible(bool value) {
  FVisible = value;
  if (FParent) FWidget->SetVisible(value);
}

// Climbs through the parents until one has its own setting or has no parent. SetShowHint ends the
// inheritance for this control.
bool TControl::ShowHint() const { return (FParentShowHint && FParent) ? FParent->ShowHint() : FShowHint; }

void TControl::SetShowHint(bool value) {
  FShowHint = value;
  FParentShowHint = false;
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* AOwner, std::unique_ptr<vcl::WSControl> AWidget, bool ATabStop)
    : TControl(AOwner, std::move(AWidget)), FTabStop(ATabStop), FFocusable(Widget()->TakesFocus()) {
  Widget()->SetWindowProcedure([this](UINT msg, WPARAM w, LPARAM l) { return WndProc(msg, w, l); });
  SetTabStop(ATabStop);
}

TWinControl::~TWinControl() {
  // The installed procedure captures this, so it is removed before the object goes away.
  Widget()->SetWindowProcedure(nullptr);
  // Must happen here: in ~TControl the cast to TWinControl yields null, and the parent's FTabList
  // would keep a dangling pointer. The later call there finds no parent and returns.
  SetParent(nullptr);
  // The children's widgets belong to their controls, which the owner frees.
  while (!FControls.empty()) FControls.back()->SetParent(nullptr);
}

int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& list = Parent()->FTabList;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int value) {
  if (!Parent()) return;
  auto& list = Parent()->FTabList;
  std::erase(list, this);
  // Clamped after the control is taken out, so the largest index means last: in a list of four, a
  // value of 9 becomes 3.
  const auto at = static_cast<std::size_t>(std::clamp(value, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
  // A shown window takes the new order at once; others when they are shown.
  TWinControl* window = Parent();
  while (window->Parent()) window = window->Parent();
  if (window->Widget()->Showing()) vcl::ApplyTabSequence(window);
}

void TWinControl::SetTabStop(bool value) {
  FTabStop = value;
  // A widget that takes no focus is not told, though FTabStop still records the value.
  if (FFocusable) Widget()->SetTabStop(value);
}

HWND TWinControl::Handle() const { return Widget()->Handle(); }

void TWinControl::SetFocus() { Widget()->SetFocus(); }
bool TWinControl::Focused() const { return Widget()->Focused(); }

LRESULT TWinControl::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  return Widget()->DefaultMessage(Msg, wParam, lParam);
}

// Walks depth first in tab order: a control comes before its children. A control that is no tab
// stop is left out, but its children are still visited.
void TWinControl::CollectTabSequence(std::vector<vcl::WSControl*>& sequence) const {
  for (const TWinControl* child : FTabList) {
    if (child->FFocusable && child->FTabStop) sequence.push_back(child->Widget());
    child->CollectTabSequence(sequence);
  }
}

void vcl::ApplyTabSequence(TWinControl* root) {
  std::vector<WSControl*> sequence;
  root->CollectTabSequence(sequence);
  root->Widget()->SetTabSequence(sequence);
}

// Shows a std::exception to the user instead of letting it reach the caller; anything else thrown
// passes through.
void vcl::Guarded(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Application->ShowException(e);
  }
}
