// Common dialogs and message boxes.
//
// How it works: TOpenDialog runs the toolkit's file-open dialog modally. The
// units speak Windows paths; the dialog converts InitialDir with
// WindowsPathToHost and the chosen file with HostPathToWindows, two hooks that
// the program sets (both are the identity until then). A FileName holding a
// wildcard ("*.hex") filters the listed files, as on Windows.
// ShowMessage shows a plain modal message box with one OK button.
#pragma once

#include "classes.h"

extern AnsiString (*WindowsPathToHost)(const AnsiString& path);
extern AnsiString (*HostPathToWindows)(const AnsiString& path);

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}
  AnsiString Title;
  AnsiString InitialDir;
  AnsiString FileName;  // on success: the chosen file's full Windows path
  // True when the user chose a file.
  bool Execute();
};

void ShowMessage(const AnsiString& Msg);
