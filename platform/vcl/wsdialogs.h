// The backend contract of the common dialogs: what TOpenDialog and
// ShowMessage (dialogs.h) ask of the toolkit.
//
// How it works: the core turns TOpenDialog's properties into one request
// (which file to offer, which files to list) and takes the answer back into
// FileName; the backend only runs the toolkit's dialog, modally, and speaks
// Windows paths to the core whatever the host names them.
#pragma once

#include <optional>
#include <string>

namespace vcl {

struct TOpenRequest {
  std::string Title;       // empty: the toolkit's own
  std::string InitialDir;  // a Windows path; empty: the toolkit's choice
  std::string Filter;      // a wildcard pattern ("*.hex"); empty: every file
  std::string File;        // the file offered, a Windows path; empty: none
};

// Provided by the linked backend. The chosen file's full Windows path, or
// nothing when the user cancelled.
std::optional<std::string> RunOpenDialog(const TOpenRequest& request);
// A plain modal message box with one OK button.
void ShowMessageBox(const std::string& title, const std::string& message);
// Cancels the toolkit's dialogs that are open (file dialogs, message boxes),
// as their close boxes would.
void CancelToolkitDialogs();

}  // namespace vcl
