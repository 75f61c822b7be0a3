/*
 * Runs Qt's file and message dialogs modally for callers that use ANSI strings, converting texts
 * on the way in and out. Both entry points call EnsureApplication first, as Qt widgets need a
 * QApplication to exist. Paths pass through two replaceable function pointers, which leave them
 * unchanged until set.
 */
#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "ansi.h"
#include "forms.h"
#include "vclqt.h"

namespace {
AnsiString SamePath(const AnsiString& path) { return path; }
}  // namespace

AnsiString (*WindowsPathToHost)(const AnsiString& path) = SamePath;
AnsiString (*HostPathToWindows)(const AnsiString& path) = SamePath;

bool TOpenDialog::Execute() {
  vcl::EnsureApplication();
  QFileDialog dialog(QApplication::activeWindow(), vcl::FromAnsi(Title), vcl::FromAnsi(WindowsPathToHost(InitialDir)));
  dialog.setObjectName(QStringLiteral("TOpenDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  const QString name = vcl::FromAnsi(FileName);
  if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) dialog.setNameFilter(name);
  else if (!name.isEmpty()) dialog.selectFile(vcl::FromAnsi(WindowsPathToHost(FileName)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  // FileName is written only on acceptance, so a cancelled dialog leaves the caller's value,
  // wildcards included, as it was.
  FileName = HostPathToWindows(vcl::ToAnsi(dialog.selectedFiles().front()));
  return true;
}

void ShowMessage(const AnsiString& Msg) {
  vcl::EnsureApplication();
  QMessageBox box(QMessageBox::NoIcon, vcl::FromAnsi(Application->Title()), vcl::FromAnsi(Msg), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName(QStringLiteral("ShowMessage"));
  box.exec();
}
