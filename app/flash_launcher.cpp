// The flash launcher's buttons: "h" picks a hex file, "tools..." opens the
// tools folder, "flash" runs avrdude in a command window. Their behaviour
// comes with the launcher; until then the buttons do nothing.
#include "Unit1.h"

void TForm1::Button_hexClick(TObject*) {}

void TForm1::Button1Click(TObject*) {}

void TForm1::Btn_flashClick(TObject*) {}
