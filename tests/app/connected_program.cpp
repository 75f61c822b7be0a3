// connected_program [TEXT]: the program as its main block runs it, with the
// port that is selected at start already connected ("&Verbinden" pressed),
// for tests that end it from outside or watch it on a platform of their
// choice. Prints "connected" (or "not connected: <status>") once its event
// loop runs. Given TEXT, it then types it into the send pane, key by key,
// and prints "echoed on <Qt platform>" once the receive pane shows it back
// (the board echoes), or "no echo: <pane>" after a generous deadline. Runs
// until the program ends. Qt chooses its platform as for the program itself:
// the caller says which (QT_QPA_PLATFORM, or a desktop's variables).
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>

#include "Unit1.h"
#include "Unit2.h"
#include "ansi.h"
#include "window_driver.h"

namespace {

void Say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

void TypeAndWatchTheEcho(const QString& text) {
  for (const QChar c : text) PressKey(WidgetOf(Form1->MemoTrm), Qt::Key_unknown, Qt::NoModifier, QString(c));
  const bool echoed = Eventually([&] { return vcl::FromAnsi(Form1->MemoRec->Text()).contains(text); });
  Say(echoed ? "echoed on " + QGuiApplication::platformName() : "no echo: " + vcl::FromAnsi(Form1->MemoRec->Text()));
}

}  // namespace

int main(int argc, char** argv) {
  Application->Initialize();
  Application->SetTitle("");
  Application->CreateForm(Form1);
  Application->CreateForm(FormAbout);
  Form1->ButtonConnect->Click();
  const QString text = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
  QTimer::singleShot(0, [text] {
    if (!Form1->Serial1->Active()) {
      Say("not connected: " + vcl::FromAnsi(Form1->StatusBar1->SimpleText()));
      return;
    }
    Say("connected");
    if (!text.isEmpty()) TypeAndWatchTheEcho(text);
  });
  Application->Run();
  return 0;
}
