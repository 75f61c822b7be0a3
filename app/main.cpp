// The program's main block.
#include "Unit1.h"
#include "Unit2.h"

int main() {
  Application->Initialize();
  Application->SetTitle("");
  // By VCL convention the form created first becomes the main form.
  Application->CreateForm(Form1);
  Application->CreateForm(FormAbout);
  Application->Run();
  return 0;
}
