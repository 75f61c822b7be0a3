// flash_probe [tools]: the main window created as the program creates it, for
// tests that need the program file in a folder of their own making (what lies
// next to it decides the discovery and "tools..."). Prints, in UTF-8,
// "ExeDir=", "AvrdudeCmd=" and a "line=" for each line of the receive pane;
// with "tools" it then presses "tools..." and prints "message=" for each
// message box shown (closing it), then "done".
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Unit1.h"
#include "ansi.h"

namespace {

void Print(const char* key, const AnsiString& value) {
  std::printf("%s=%s\n", key, vcl::FromAnsi(value).toUtf8().constData());
}

// Reports and closes each message box as soon as it is shown.
void AnswerMessageBoxes(QTimer& timer) {
  QObject::connect(&timer, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      std::printf("message=%s\n", box->text().toUtf8().constData());
      box->accept();
    }
  });
  timer.start(10);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize();
  QTimer boxes;
  AnswerMessageBoxes(boxes);
  Application->CreateForm(Form1);
  Print("ExeDir", ExeDir);
  Print("AvrdudeCmd", AvrdudeCmd);
  for (int i = 0; i < Form1->MemoRec->Lines()->Count(); ++i) Print("line", Form1->MemoRec->Lines()->Strings(i));
  if (argc > 1 && std::string(argv[1]) == "tools") Form1->Button1->Click();
  std::printf("done\n");
  return 0;
}
