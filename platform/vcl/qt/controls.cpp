#include "controls.h"

#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

#include "ansi.h"
#include "forms.h"
#include "vclqt.h"
#include "window_table.h"

namespace vcl {
namespace {

constexpr char kControlProperty[] = "vclControl";

// Watches a control's widgets: tool tips follow the hint settings, and a
// container's resize moves its anchored children.
class ControlHook : public QObject {
 public:
  ControlHook(TControl* control, QWidget* widget) : QObject(widget), FControl(control) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ToolTip && watched == WidgetOf(FControl)) {
      if (FControl->ShowHint() && !FControl->Hint().empty())
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), FromAnsi(FControl->Hint()),
                           WidgetOf(FControl));
      return true;
    }
    if (event->type() == QEvent::Resize) {
      auto* container = dynamic_cast<TWinControl*>(FControl);
      if (container && watched == static_cast<QObject*>(container->ClientArea()))
        for (int i = 0; i < container->ControlCount(); ++i) container->Controls(i)->ParentResized();
    }
    return false;
  }

 private:
  TControl* FControl;
};

}  // namespace

namespace {

// "MS Sans Serif" 8 pt is the Windows system font the forms were laid out in;
// its outline successor, Microsoft Sans Serif, has Arial's character widths,
// and Liberation Sans is made to Arial's widths exactly (DejaVu Sans, the usual
// default, runs about a tenth wider and clips the stored sizes). "Fixedsys"
// only fills the panes, whose width does not depend on it.
constexpr TFontMapping kFontMappings[] = {
    {"MS Sans Serif", "Liberation Sans", QFont::SansSerif, "fonts-liberation2"},
    {"Fixedsys", "DejaVu Sans Mono", QFont::TypeWriter, "fonts-dejavu-core"},
};

}  // namespace

std::span<const TFontMapping> FontMappings() { return kFontMappings; }

const TFontMapping* FontMappingOf(const AnsiString& name) {
  for (const TFontMapping& mapping : kFontMappings)
    if (name == mapping.Stored) return &mapping;
  return nullptr;
}

void WatchClientArea(TWinControl* control, QWidget* area) { area->installEventFilter(new ControlHook(control, area)); }

TControl* ControlOf(const QWidget* widget) {
  return widget ? static_cast<TControl*>(widget->property(kControlProperty).value<void*>()) : nullptr;
}

void Guarded(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Application->ShowException(e);
  }
}

TCustomForm* ParentForm(TControl* control) {
  while (control && control->Parent()) control = control->Parent();
  return dynamic_cast<TCustomForm*>(control);
}

void ApplyTabSequence(TWinControl* root) {
  std::vector<const TWinControl*> sequence;
  root->CollectTabSequence(sequence);
  for (std::size_t i = 1; i < sequence.size(); ++i)
    QWidget::setTabOrder(WidgetOf(sequence[i - 1]), WidgetOf(sequence[i]));
}

}  // namespace vcl

using vcl::WidgetOf;

// ---- TFont ----

namespace {
enum FontPart : unsigned { kName = 1, kHeight = 2, kStyle = 4, kColor = 8 };
}

void TFont::SetName(const AnsiString& name) {
  FName = name;
  FAssigned |= kName;
  Apply();
}
void TFont::SetHeight(int height) {
  FHeight = height;
  FAssigned |= kHeight;
  Apply();
}
void TFont::SetStyle(TFontStyles style) {
  FStyle = style;
  FAssigned |= kStyle;
  Apply();
}
void TFont::SetColor(TColor color) {
  FColor = color;
  FAssigned |= kColor;
  Apply();
}

void TFont::Apply() {
  QWidget* widget = WidgetOf(FControl);
  // Only what was written is set, so the rest follows the parent's font.
  QFont font;
  if (FAssigned & kName) {
    if (const vcl::TFontMapping* mapping = vcl::FontMappingOf(FName)) {
      font.setFamily(QString::fromLatin1(mapping->Family));
      font.setStyleHint(mapping->Hint);
      font.setFixedPitch(mapping->Hint == QFont::TypeWriter);
    } else {
      font.setFamily(vcl::FromAnsi(FName));
    }
  }
  if ((FAssigned & kHeight) && FHeight != 0) font.setPixelSize(FHeight < 0 ? -FHeight : FHeight);
  if (FAssigned & kStyle) font.setBold(FStyle & fsBold);
  widget->setFont(font);
  if ((FAssigned & kColor) && (static_cast<std::uint32_t>(FColor) >> 24) != 0x80) {
    const QColor color(FColor & 0xFF, (FColor >> 8) & 0xFF, (FColor >> 16) & 0xFF);
    QPalette palette = widget->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) palette.setColor(role, color);
    widget->setPalette(palette);
  }
  FControl->FontChanged();
}

// ---- TControl ----

TControl::TControl(TComponent* AOwner, void* AWidget) : TComponent(AOwner), FWidget(AWidget) {
  QWidget* widget = WidgetOf(this);
  widget->setProperty(vcl::kControlProperty, QVariant::fromValue(static_cast<void*>(this)));
  widget->installEventFilter(new vcl::ControlHook(this, widget));
}

TControl::~TControl() {
  SetParent(nullptr);
  delete WidgetOf(this);
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  auto* self = dynamic_cast<TWinControl*>(this);
  if (FParent) {
    std::erase(FParent->FControls, this);
    std::erase(FParent->FTabList, self);
  }
  FParent = AParent;
  QWidget* widget = WidgetOf(this);
  widget->setParent(AParent ? static_cast<QWidget*>(AParent->ClientArea()) : nullptr);
  if (!AParent) return;
  AParent->FControls.push_back(this);
  if (self) AParent->FTabList.push_back(self);
  widget->setVisible(FVisible);
  RememberAnchorDistances();
}

int TControl::Left() const { return WidgetOf(this)->x(); }
int TControl::Top() const { return WidgetOf(this)->y(); }
int TControl::Width() const { return WidgetOf(this)->width(); }
int TControl::Height() const { return WidgetOf(this)->height(); }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  QWidget* widget = WidgetOf(this);
  widget->move(ALeft, ATop);
  widget->resize(AWidth, AHeight);
  RememberAnchorDistances();
}

void TControl::RememberAnchorDistances() {
  if (!FParent) return;
  const QWidget* area = static_cast<QWidget*>(FParent->ClientArea());
  const QRect r = WidgetOf(this)->geometry();
  FRightDistance = area->width() - (r.x() + r.width());
  FBottomDistance = area->height() - (r.y() + r.height());
}

void TControl::ParentResized() {
  if (!FParent || !(FAnchors & (akRight | akBottom))) return;
  const QWidget* area = static_cast<QWidget*>(FParent->ClientArea());
  QRect r = WidgetOf(this)->geometry();
  if (FAnchors & akRight) {
    if (FAnchors & akLeft)
      r.setWidth(area->width() - FRightDistance - r.x());
    else
      r.moveLeft(area->width() - FRightDistance - r.width());
  }
  if (FAnchors & akBottom) {
    if (FAnchors & akTop)
      r.setHeight(area->height() - FBottomDistance - r.y());
    else
      r.moveTop(area->height() - FBottomDistance - r.height());
  }
  WidgetOf(this)->setGeometry(r);
}

void TControl::SetAnchors(TAnchors value) {
  FAnchors = value;
  RememberAnchorDistances();
}

bool TControl::Enabled() const { return !WidgetOf(this)->testAttribute(Qt::WA_ForceDisabled); }
void TControl::SetEnabled(bool value) { WidgetOf(this)->setEnabled(value); }

void TControl::SetVisible(bool value) {
  FVisible = value;
  if (FParent) WidgetOf(this)->setVisible(value);
}

bool TControl::ShowHint() const { return (FParentShowHint && FParent) ? FParent->ShowHint() : FShowHint; }

void TControl::SetShowHint(bool value) {
  FShowHint = value;
  FParentShowHint = false;
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* AOwner, void* AWidget, bool ATabStop)
    : TControl(AOwner, AWidget),
      FTabStop(ATabStop),
      FFocusable(WidgetOf(this)->focusPolicy() != Qt::NoFocus),
      FHandle(win32windows::Register([this](HWND, UINT msg, WPARAM w, LPARAM l) { return WndProc(msg, w, l); })) {
  SetTabStop(ATabStop);
}

TWinControl::~TWinControl() {
  win32windows::Unregister(FHandle);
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
  const auto at = static_cast<std::size_t>(std::clamp(value, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
  if (TCustomForm* form = vcl::ParentForm(this); form && form->Visible()) vcl::ApplyTabSequence(form);
}

void TWinControl::SetTabStop(bool value) {
  FTabStop = value;
  if (FFocusable) WidgetOf(this)->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TWinControl::SetFocus() { WidgetOf(this)->setFocus(Qt::OtherFocusReason); }
bool TWinControl::Focused() const { return WidgetOf(this)->hasFocus(); }

LRESULT TWinControl::WndProc(UINT, WPARAM, LPARAM) { return 0; }

void TWinControl::CollectTabSequence(std::vector<const TWinControl*>& sequence) const {
  for (const TWinControl* child : FTabList) {
    if (child->FFocusable && child->FTabStop) sequence.push_back(child);
    child->CollectTabSequence(sequence);
  }
}
