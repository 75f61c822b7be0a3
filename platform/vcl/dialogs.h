// Common dialogs and message boxes.
//
// How it works: TOpenDialog runs the toolkit's file-open dialog modally. The
// units speak Windows paths; the dialog resolves InitialDir through the
// prefix's drives and gives the chosen file back in its Windows form. A
// FileName holding a wildcard ("*.hex") filters the listed files, as on Windows.
// ShowMessage shows a plain modal message box with one OK button.
#pragma once

#include "classes.h"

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
