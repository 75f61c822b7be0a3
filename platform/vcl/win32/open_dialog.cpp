// TOpenDialog: the system's file-open dialog (comdlg32).
#include "dialogs.h"

#include <vector>

// clang-format off
#include "vclwin32.h"
#include <commdlg.h>
// clang-format on

bool TOpenDialog::Execute() {
  vcl::EnsureApplication();
  // A FileName with a wildcard is the filter ("*.hex"), any other the file offered.
  const bool pattern = FileName.find_first_of("*?") != AnsiString::npos;
  const std::string filter = FileName + '\0' + FileName + '\0';  // c_str() ends the list
  std::vector<char> file(32768, '\0');
  if (!pattern) FileName.copy(file.data(), file.size() - 1);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetActiveWindow();
  dialog.lpstrFilter = pattern ? filter.c_str() : nullptr;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = InitialDir.empty() ? nullptr : InitialDir.c_str();
  dialog.lpstrTitle = Title.empty() ? nullptr : Title.c_str();
  // The process's current folder stays, as in the program's other builds.
  dialog.Flags =
      OFN_EXPLORER | OFN_ENABLESIZING | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameA(&dialog)) return false;
  FileName = file.data();
  return true;
}
