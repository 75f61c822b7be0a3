/*
 * Backs TStatusBar with a label whose text is converted from the ANSI code page.
 */
#include "comctrls.h"

#include <QLabel>

#include "ansi.h"
#include "vclqt.h"
#include "wscomctrls.h"

namespace {

// A sunken label.
class QtStatusBar : public vcl::QtControl, public vcl::WSStatusBar {
 public:
  explicit QtStatusBar(TStatusBar* bar) : QtControl(bar, new QLabel) {
    // Left to itself the label guesses the format, and text that looks like HTML would be rendered
    // as markup.
    Label()->setTextFormat(Qt::PlainText);
    Label()->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label()->setIndent(2);
  }
  void SetText(const std::string& text) override { Label()->setText(vcl::FromAnsi(text)); }

 private:
  QLabel* Label() const { return static_cast<QLabel*>(Widget()); }
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewStatusBarWidget(TStatusBar* bar) { return NewControlWidget<QtStatusBar>(bar); }
