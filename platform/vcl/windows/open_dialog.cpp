// The file-open dialog: the system's (comdlg32).
#include <vector>

// clang-format off
#include "vclwin32.h"
#include "wsdialogs.h"
#include <commdlg.h>
// clang-format on

std::optional<std::string> vcl::RunOpenDialog(const TOpenRequest& request) {
  EnsureApplication();
  const std::string filter = request.Filter + '\0' + request.Filter + '\0';  // c_str() ends the list
  std::vector<char> file(32768, '\0');
  request.File.copy(file.data(), file.size() - 1);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetActiveWindow();
  dialog.lpstrFilter = request.Filter.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = request.InitialDir.empty() ? nullptr : request.InitialDir.c_str();
  dialog.lpstrTitle = request.Title.empty() ? nullptr : request.Title.c_str();
  // The process's current folder stays, as in the program's other builds.
  dialog.Flags =
      OFN_EXPLORER | OFN_ENABLESIZING | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameA(&dialog)) return std::nullopt;
  return std::string(file.data());
}
