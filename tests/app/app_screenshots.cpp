// app_screenshots DIR: renders the main window, connected to the board
// emulator (its greeting and the echo of a typed line in the receive pane),
// and the About box into DIR/main-window.png and DIR/about.png.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Serial.h"
#include "Unit1.h"
#include "Unit2.h"
#include "board_emulator.h"
#include "temp_prefix.h"
#include "window_driver.h"

namespace {

void Type(TMemo* memo, const QString& text) {
  for (QChar ch : text) {
    const int key = ch == QLatin1Char('\r') ? int{Qt::Key_Return} : int{ch.toUpper().unicode()};
    PressKey(WidgetOf(memo), key, Qt::NoModifier, QString(ch));
  }
}

bool Save(const TControl* window, const std::filesystem::path& file) {
  const bool saved = WidgetOf(window)->grab().save(QString::fromStdString(file.string()));
  std::printf("%s %s\n", saved ? "wrote" : "could not write", file.c_str());
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: app_screenshots DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TempPrefix prefix;
  const std::string link = prefix.Dir() + "/dosdevices/com2";
  BoardEmulator emulator(link);
  Application->Initialize();
  if (!Eventually([&] { return std::filesystem::is_symlink(link); })) return 1;
  ProbePorts();

  Application->CreateForm(Form1);
  Application->CreateForm(FormAbout);
  Form1->Show();
  Form1->ButtonConnect->Click();
  const bool greeted = Eventually([] { return Form1->MemoRec->Text().find("ready") != AnsiString::npos; });
  Type(Form1->MemoTrm, "hallo board\r");
  const bool echoed = Eventually([] { return Form1->MemoRec->Text().find("hallo board") != AnsiString::npos; });
  if (!greeted || !echoed) std::fprintf(stderr, "no greeting or echo from the emulator\n");

  FormAbout->Show();
  Application->ProcessMessages();
  const bool saved = Save(Form1, dir / "main-window.png") && Save(FormAbout, dir / "about.png");
  return greeted && echoed && saved ? 0 : 1;
}
