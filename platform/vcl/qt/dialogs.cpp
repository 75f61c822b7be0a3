#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QTreeView>

#include "ansi.h"
#include "forms.h"
#include "paths.h"
#include "text.h"
#include "vclqt.h"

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

}  // namespace

bool TOpenDialog::Execute() {
  vcl::EnsureApplication();
  QFileDialog dialog(QApplication::activeWindow(), vcl::FromAnsi(Title), HostPathOf(InitialDir));
  dialog.setObjectName(QStringLiteral("TOpenDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  const TFittedColumns fitted(dialog);
  const QString name = vcl::FromAnsi(FileName);
  if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')))
    dialog.setNameFilter(name);
  else if (!name.isEmpty())
    dialog.selectFile(HostPathOf(FileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = WindowsPathOf(dialog.selectedFiles().front());
  return true;
}

void ShowMessage(const AnsiString& Msg) {
  vcl::EnsureApplication();
  QMessageBox box(QMessageBox::NoIcon, vcl::FromAnsi(Application->Title()), vcl::FromAnsi(Msg), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName(QStringLiteral("ShowMessage"));
  box.exec();
}
