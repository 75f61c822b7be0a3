#include "comctrls.h"

#include <QLabel>

#include "ansi.h"
#include "vclqt.h"

using vcl::WidgetOf;

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner, vcl::NewWidget<QLabel>(this), false) {
  auto* label = static_cast<QLabel*>(WidgetOf(this));
  label->setTextFormat(Qt::PlainText);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setIndent(2);
  label->resize(label->width(), 19);
}

void TStatusBar::SetSimplePanel(bool value) {
  FSimplePanel = value;
  ShowText();
}

void TStatusBar::SetSimpleText(const AnsiString& value) {
  FSimpleText = value;
  ShowText();
}

void TStatusBar::ShowText() {
  static_cast<QLabel*>(WidgetOf(this))->setText(FSimplePanel ? vcl::FromAnsi(FSimpleText) : QString());
}

void TStatusBar::SetParent(TWinControl* AParent) {
  TWinControl::SetParent(AParent);
  ParentResized();
}

// Docked: only the height counts.
void TStatusBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  ParentResized();
}

void TStatusBar::ParentResized() {
  if (!Parent()) return;
  const QWidget* area = vcl::ClientAreaOf(Parent());
  QWidget* bar = WidgetOf(this);
  bar->setGeometry(0, area->height() - bar->height(), area->width(), bar->height());
}
