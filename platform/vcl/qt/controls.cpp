#include "controls.h"

#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "ansi.h"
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
      if (container && watched == ClientAreaOf(container))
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

QtControl::QtControl(TControl* control, QWidget* widget) : FWidget(widget), FClient(widget) {
  widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(control)));
  widget->installEventFilter(new ControlHook(control, widget));
}

QtControl::~QtControl() {
  SetWindowProcedure(nullptr);
  delete FWidget;
}

void QtControl::SetClientArea(TWinControl* control, QWidget* area) {
  FClient = area;
  area->installEventFilter(new ControlHook(control, area));
}

void QtControl::SetParent(WSControl* parent) {
  FWidget->setParent(parent ? static_cast<QtControl*>(parent)->FClient : nullptr);
}

// A window's x and y are those of its frame, as move takes them.
TWidgetBounds QtControl::Bounds() const { return {FWidget->x(), FWidget->y(), FWidget->width(), FWidget->height()}; }

void QtControl::SetBounds(const TWidgetBounds& b) {
  FWidget->move(b.Left, b.Top);
  FWidget->resize(b.Width, b.Height);
}

int QtControl::ClientWidth() const { return FClient->width(); }
int QtControl::ClientHeight() const { return FClient->height(); }
void QtControl::SetVisible(bool visible) { FWidget->setVisible(visible); }
bool QtControl::Showing() const { return FWidget->isVisible(); }
bool QtControl::Enabled() const { return !FWidget->testAttribute(Qt::WA_ForceDisabled); }
void QtControl::SetEnabled(bool enabled) { FWidget->setEnabled(enabled); }

void QtControl::ApplyFont(const TFont& f) {
  // Only what was written is set, so the rest follows the parent's font.
  QFont font;
  if (f.Assigned(TFont::fpName)) {
    if (const TFontMapping* mapping = FontMappingOf(f.Name())) {
      font.setFamily(QString::fromLatin1(mapping->Family));
      font.setStyleHint(mapping->Hint);
      font.setFixedPitch(mapping->Hint == QFont::TypeWriter);
    } else {
      font.setFamily(FromAnsi(f.Name()));
    }
  }
  if (f.Assigned(TFont::fpHeight) && f.Height() != 0) font.setPixelSize(f.Height() < 0 ? -f.Height() : f.Height());
  if (f.Assigned(TFont::fpStyle)) font.setBold(f.Style() & fsBold);
  FWidget->setFont(font);
  const TColor c = f.Color();
  if (f.Assigned(TFont::fpColor) && (static_cast<std::uint32_t>(c) >> 24) != 0x80) {
    const QColor color(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    QPalette palette = FWidget->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) palette.setColor(role, color);
    FWidget->setPalette(palette);
  }
}

bool QtControl::TakesFocus() const { return FWidget->focusPolicy() != Qt::NoFocus; }
void QtControl::SetTabStop(bool tabStop) { FWidget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus); }
void QtControl::SetFocus() { FWidget->setFocus(Qt::OtherFocusReason); }
bool QtControl::Focused() const { return FWidget->hasFocus(); }

void QtControl::SetTabSequence(const std::vector<WSControl*>& sequence) {
  for (std::size_t i = 1; i < sequence.size(); ++i)
    QWidget::setTabOrder(static_cast<QtControl*>(sequence[i - 1])->FWidget,
                         static_cast<QtControl*>(sequence[i])->FWidget);
}

void QtControl::SetWindowProcedure(TWindowProcedure procedure) {
  if (FHandle) win32windows::Unregister(std::exchange(FHandle, nullptr));
  if (procedure)
    FHandle = win32windows::Register(
        [procedure = std::move(procedure)](HWND, UINT msg, WPARAM w, LPARAM l) { return procedure(msg, w, l); });
}

TControl* ControlOf(const QWidget* widget) {
  return widget ? static_cast<TControl*>(widget->property(kControlProperty).value<void*>()) : nullptr;
}

}  // namespace vcl
