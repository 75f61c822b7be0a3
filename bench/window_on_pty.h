// The main window as the program makes it, in a prefix of its own whose COM2
// is a pseudo-terminal: the benchmark plays the board on its master side.
#pragma once

#include "Serial.h"
#include "Unit1.h"
#include "pty_port.h"
#include "temp_prefix.h"

class WindowOnPty {
 public:
  WindowOnPty() { form.Show(); }

  TempPrefix prefix;
  PtyPort board;

 private:
  // The port table and the application come before the window, as at start.
  bool FStarted = [this] {
    prefix.Link("com2", board.SlavePath());
    ProbePorts();
    Application->Initialize();
    return true;
  }();

 public:
  TForm1 form{nullptr};
};
