// app_screenshots DIR: renders the program's windows into DIR as the README
// shows them, in a prefix holding the demo project (C:\work\blink) with the
// board emulator on COM2:
//   flash-discovery.png  the main window right after the start's discovery
//   main-window.png      connected, with the board's greeting and the echo of
//                        a typed line in the receive pane
//   settings-dialog.png  "Einstellungen", opened from the menu
//   file-dialog.png      the file dialog of "h"
//   about.png            the About box
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "Serial.h"
#include "Unit1.h"
#include "Unit2.h"
#include "board_emulator.h"
#include "temp_prefix.h"
#include "window_driver.h"

namespace fs = std::filesystem;

namespace {

void Type(TMemo* memo, const QString& text) {
  for (QChar ch : text) {
    const int key = ch == QLatin1Char('\r') ? int{Qt::Key_Return} : int{ch.toUpper().unicode()};
    PressKey(WidgetOf(memo), key, Qt::NoModifier, QString(ch));
  }
}

bool Save(QWidget* window, const fs::path& file) {
  const bool saved = window->grab().save(QString::fromStdString(file.string()));
  std::printf("%s %s\n", saved ? "wrote" : "could not write", file.c_str());
  return saved;
}

// Runs open, which shows a modal window, saves that window once it shows and
// closes it again, as its close box would.
bool SaveModal(const std::function<void()>& open, const fs::path& file) {
  bool saved = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    poll.stop();
    QApplication::processEvents();
    saved = Save(modal, file);
    modal->close();
  });
  poll.start(20);
  open();
  return saved;
}

// The demo project of the run command, on drive C: of the prefix.
void AddDemoProject(const TempPrefix& prefix) {
  const fs::path demo = DEMO_DIR;
  const fs::path project = fs::path(prefix.Dir()) / "drive_c/work/blink";
  fs::create_directories(project / "default");
  fs::copy_file(demo / "blink.hex", project / "default/blink.hex");
  fs::copy_file(demo / "blink.aps", project / "blink.aps");
  fs::copy_file(demo / "user.reg", fs::path(prefix.Dir()) / "user.reg");
  prefix.Link("c:", "../drive_c");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: app_screenshots DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TempPrefix prefix;
  AddDemoProject(prefix);
  BoardEmulator emulator(prefix.Dir() + "/dosdevices/com2");
  Application->Initialize();
  if (!emulator.Linked()) return 1;
  ProbePorts();

  Application->CreateForm(Form1);
  Application->CreateForm(FormAbout);
  Form1->Show();
  Application->ProcessMessages();
  bool saved = Save(WidgetOf(Form1), dir / "flash-discovery.png");

  Form1->ButtonConnect->Click();
  const bool greeted = Eventually([] { return Form1->MemoRec->Text().find("ready") != AnsiString::npos; });
  Type(Form1->MemoTrm, "hallo board\r");
  const bool echoed = Eventually([] { return Form1->MemoRec->Text().find("hallo board") != AnsiString::npos; });
  if (!greeted || !echoed) std::fprintf(stderr, "no greeting or echo from the emulator\n");
  saved = Save(WidgetOf(Form1), dir / "main-window.png") && saved;

  saved = SaveModal([] { Form1->Menu_ExtParameter->Click(); }, dir / "settings-dialog.png") && saved;
  saved = SaveModal([] { Form1->Button_hex->Click(); }, dir / "file-dialog.png") && saved;
  saved = SaveModal([] { FormAbout->ShowModal(); }, dir / "about.png") && saved;
  return greeted && echoed && saved ? 0 : 1;
}
