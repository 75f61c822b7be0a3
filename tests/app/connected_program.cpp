// connected_program: the program as its main block runs it, with the port that
// is selected at start already connected ("&Verbinden" pressed), for tests
// that end it from outside. Prints "connected" (or "not connected: <status>")
// once its event loop runs, and runs until the program ends.
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "Unit1.h"
#include "Unit2.h"
#include "ansi.h"

int main() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize();
  Application->SetTitle("");
  Application->CreateForm(Form1);
  Application->CreateForm(FormAbout);
  Form1->ButtonConnect->Click();
  QTimer::singleShot(0, [] {
    if (Form1->Serial1->Active())
      std::printf("connected\n");
    else
      std::printf("not connected: %s\n", vcl::FromAnsi(Form1->StatusBar1->SimpleText()).toUtf8().constData());
    std::fflush(stdout);
  });
  Application->Run();
  return 0;
}
