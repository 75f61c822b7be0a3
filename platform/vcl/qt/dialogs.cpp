// The toolkit's file dialog and message boxes.
#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QTreeView>

#include "ansi.h"
#include "paths.h"
#include "text.h"
#include "vclqt.h"
#include "wsdialogs.h"
#include "wsforms.h"

namespace {

// A Windows path as the host names it; one on no drive stays as written.
QString HostPathOf(const AnsiString& path) {
  const std::string utf8 = win32text::Utf8FromAnsi(path);
  return QString::fromStdString(win32paths::HostPathOf(utf8).value_or(utf8));
}

AnsiString WindowsPathOf(const QString& hostPath) {
  return win32text::AnsiFromUtf8(win32paths::WindowsPathOf(hostPath.toStdString()));
}

// The toolkit sizes the detail view's columns for its English headers: the
// German ones ("Änderungsdatum"), the file types and the dates would be cut.
// While the dialog shows, size, type and date take the width of their texts
// and the name the rest. The toolkit keeps the header's state in the user's
// settings, which all Qt programs share, when the dialog goes; by then the
// columns are plain ones again, so only their widths are kept.
class TFittedColumns {
 public:
  explicit TFittedColumns(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return;
    FHeader = view->header();
    FHeader->setSectionResizeMode(QHeaderView::ResizeToContents);
    FHeader->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  ~TFittedColumns() {
    if (FHeader) FHeader->setSectionResizeMode(QHeaderView::Interactive);
  }
  TFittedColumns(const TFittedColumns&) = delete;
  TFittedColumns& operator=(const TFittedColumns&) = delete;

 private:
  QHeaderView* FHeader = nullptr;
};

// A box of the toolkit, modal to the active window, named for the tests.
void ShowBox(QMessageBox::Icon icon, const std::string& title, const std::string& message, const QString& name) {
  vcl::EnsureApplication();
  QMessageBox box(icon, vcl::FromAnsi(title), vcl::FromAnsi(message), QMessageBox::Ok, QApplication::activeWindow());
  box.setObjectName(name);
  box.exec();
}

}  // namespace

std::optional<std::string> vcl::RunOpenDialog(const TOpenRequest& request) {
  EnsureApplication();
  QFileDialog dialog(QApplication::activeWindow(), FromAnsi(request.Title), HostPathOf(request.InitialDir));
  dialog.setObjectName(QStringLiteral("TOpenDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  const TFittedColumns fitted(dialog);
  if (!request.Filter.empty()) dialog.setNameFilter(FromAnsi(request.Filter));
  if (!request.File.empty()) dialog.selectFile(HostPathOf(request.File));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return WindowsPathOf(dialog.selectedFiles().front());
}

void vcl::ShowMessageBox(const std::string& title, const std::string& message) {
  ShowBox(QMessageBox::NoIcon, title, message, QStringLiteral("ShowMessage"));
}

// Our forms are plain windows: every dialog is the toolkit's.
void vcl::CancelToolkitDialogs() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) dialog->reject();
}

void vcl::ShowErrorBox(const std::string& title, const std::string& message) {
  ShowBox(QMessageBox::Critical, title, message, QStringLiteral("ShowException"));
}
