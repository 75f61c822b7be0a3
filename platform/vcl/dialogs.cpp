// TOpenDialog and ShowMessage: what the dialog is asked and what its answer
// does, on the backend contract of wsdialogs.h.
#include "dialogs.h"

#include "forms.h"
#include "wsdialogs.h"

// A FileName holding a wildcard is the filter, any other the file offered.
bool TOpenDialog::Execute() {
  const bool pattern = FileName.find_first_of("*?") != AnsiString::npos;
  const std::optional<std::string> chosen =
      vcl::RunOpenDialog({Title, InitialDir, pattern ? FileName : AnsiString(), pattern ? AnsiString() : FileName});
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

void ShowMessage(const AnsiString& Msg) { vcl::ShowMessageBox(Application->Title(), Msg); }
