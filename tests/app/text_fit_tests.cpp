// Every text of the program's windows shows whole at the stored sizes: no
// caption, label, list entry or edit text is wider than the room its control
// gives it, and no label runs out of its parent or under a neighbour.
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <functional>
#include <sstream>

#include "Unit2.h"
#include "app_fixture.h"
#include "dialog_user.h"

namespace {

// What a caption shows: "&Verbinden" shows "Verbinden", "&&" shows "&".
QString Shown(QString caption) { return caption.replace(QRegularExpression(QStringLiteral("&(.)")), "\\1"); }

// Pixels left for the text inside each kind of control, as the style lays it out.
int ButtonRoom(QPushButton* b) {
  QStyleOptionButton option;
  option.initFrom(b);
  if (b->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
  return b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).width();
}

int CheckBoxRoom(QCheckBox* c) {
  QStyleOptionButton option;
  option.initFrom(c);
  return c->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, c).width();
}

// An edit keeps a margin of 2 pixels on each side inside its frame.
constexpr int kEditMargins = 4;

int EditRoom(QLineEdit* e) {
  QStyleOptionFrame option;
  option.initFrom(e);
  option.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
  return e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e).width() - kEditMargins;
}

// The edit field beside the arrow; an editable box puts a frameless edit
// there, a list box draws its entry 1 pixel in from each side.
int ComboRoom(QComboBox* box) {
  QStyleOptionComboBox option;
  option.initFrom(box);
  option.editable = box->isEditable();
  option.frame = box->hasFrame();
  const int field =
      box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
  return field - (box->isEditable() ? kEditMargins : 2);
}

int LabelRoom(QLabel* l) { return l->contentsRect().width() - std::max(l->indent(), 0); }

// A word-wrapped label breaks between words; a word it cannot break is clipped.
QStringList Lines(QLabel* l) {
  return l->wordWrap() ? l->text().split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList{l->text()};
}

class FitChecker {
 public:
  // Walks the controls of form, each in its own font.
  void Check(TWinControl* container) {
    for (int i = 0; i < container->ControlCount(); ++i) {
      TControl* control = container->Controls(i);
      if (!control->Visible()) continue;
      CheckControl(control);
      if (auto* inner = dynamic_cast<TWinControl*>(control)) Check(inner);
    }
  }
  std::string Faults() const { return FFaults.str(); }

 private:
  void Fits(const TControl* control, const QString& text, int room) {
    const int needed = QFontMetrics(WidgetOf(control)->font()).horizontalAdvance(text);
    if (needed > room)
      FFaults << control->Name << " \"" << text.toStdString() << "\" needs " << needed << " px, has " << room << "\n";
  }

  void CheckControl(TControl* control) {
    QWidget* w = WidgetOf(control);
    if (auto* b = qobject_cast<QPushButton*>(w)) {
      Fits(control, Shown(b->text()), ButtonRoom(b));
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
      Fits(control, Shown(c->text()), CheckBoxRoom(c));
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      Fits(control, e->text(), EditRoom(e));
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < box->count(); ++i) Fits(control, box->itemText(i), ComboRoom(box));
      if (box->isEditable()) Fits(control, box->currentText(), ComboRoom(box));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      CheckGroupTitle(control, g);
    } else if (auto* l = qobject_cast<QLabel*>(w); l && l->pixmap().isNull()) {
      for (const QString& line : Lines(l)) Fits(control, Shown(line), LabelRoom(l));
      CheckPlace(control);
    }
  }

  void CheckGroupTitle(const TControl* control, QGroupBox* g) {
    QStyleOptionGroupBox option;
    option.initFrom(g);
    option.text = g->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = g->alignment();
    const QRect title = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
    if (!g->rect().contains(title))
      FFaults << control->Name << " title \"" << g->title().toStdString() << "\" leaves its box\n";
  }

  // A label sizes itself to its text: it must stay inside its parent and off
  // the other controls there.
  void CheckPlace(const TControl* label) {
    const QRect at = WidgetOf(label)->geometry();
    const QWidget* area = vcl::ClientAreaOf(label->Parent());
    if (!area->rect().contains(at)) FFaults << label->Name << " runs out of " << label->Parent()->Name << "\n";
    const TWinControl* parent = label->Parent();
    for (int i = 0; i < parent->ControlCount(); ++i) {
      const TControl* other = parent->Controls(i);
      if (other != label && other->Visible() && WidgetOf(other)->geometry().intersects(at))
        FFaults << label->Name << " runs under " << other->Name << "\n";
    }
  }

  std::ostringstream FFaults;
};

std::string ClippedTexts(TWinControl* form) {
  FitChecker checker;
  checker.Check(form);
  return checker.Faults();
}

struct WindowCase {
  const char* name;
  // Shows the window as the user sees it and returns what does not fit.
  std::function<std::string()> clipped;
};

std::string MainWindow(bool connected) {
  Window w({2});
  if (connected) w.Connect();
  return ClippedTexts(&w.Form());
}

std::string SettingsDialog() {
  Window w({1, 2, 3, 4, 5, 6});
  std::string clipped = "the dialog never showed";
  WhenDialogShows([&](TFormCOMSetup& d) {
    clipped = ClippedTexts(&d);
    Click(d.ButtonAbort);
  });
  w->Menu_ExtParameter->Click();
  return clipped;
}

std::string AboutBox() {
  TFormAbout box(nullptr);
  box.Show();
  Application->ProcessMessages();
  return ClippedTexts(&box);
}

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class TextsFit : public ::testing::TestWithParam<WindowCase> {};

TEST_P(TextsFit, EveryTextShowsWholeAtTheStoredSizes) { EXPECT_EQ(GetParam().clipped(), ""); }

INSTANTIATE_TEST_SUITE_P(Windows, TextsFit,
                         ::testing::Values(WindowCase{"MainWindow", [] { return MainWindow(false); }},
                                           WindowCase{"MainWindowConnected", [] { return MainWindow(true); }},
                                           WindowCase{"SettingsDialog", SettingsDialog},
                                           WindowCase{"AboutBox", AboutBox}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
