// An application started where the framework's font and Qt's German texts are
// missing, as on a desktop without fonts-liberation2 and qt6-translations-l10n:
// its folder holds a qt.conf whose translations folder is empty, and
// fontconfig knows only DejaVu. A user who started it from the desktop menu
// sees no stderr, so the window says it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "forms.h"
#include "vclqt.h"
#include "wait_until.h"

namespace {

QWidget* WindowOf(const TCustomForm* form) { return vcl::WidgetOf(form); }

// Runs the application with its main form and hands the form's warning boxes
// to look, once the event loop runs; then ends the loop.
void RunAndLook(TCustomForm* form, const std::function<void(const QList<QMessageBox*>&)>& look) {
  QTimer::singleShot(0, [&] {
    look(WindowOf(form)->findChildren<QMessageBox*>(QStringLiteral("StartupWarnings")));
    Application->Terminate();
  });
  Application->Run();
}

TEST(StartupWarnings, ShowOnceBesideTheMainFormWhatIsMissing) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetCaption("Quorvel");
  QString text;
  RunAndLook(form, [&](const QList<QMessageBox*>& boxes) {
    ASSERT_EQ(boxes.size(), 1);
    QMessageBox* box = boxes.front();
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal()) << "the window works while the warning shows";
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->windowTitle(), "Quorvel");
    text = box->text();
  });
  EXPECT_TRUE(text.contains(u"Schriftart \"Liberation Sans\" (für \"MS Sans Serif\") ist nicht installiert"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("bitte fonts-liberation2 installieren")) << text.toStdString();
  EXPECT_FALSE(text.contains("DejaVu")) << "DejaVu is there: " << text.toStdString();
  EXPECT_TRUE(text.contains(u"Qts deutsche Übersetzung (qtbase_de.qm) fehlt in " NO_TRANSLATIONS))
      << text.toStdString();

  // Shown once: the next run of the loop adds no box.
  RunAndLook(form, [](const QList<QMessageBox*>& boxes) { EXPECT_EQ(boxes.size(), 1); });
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("FONTCONFIG_FILE", FONTS_CONF, 1);
  Application->Initialize();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
