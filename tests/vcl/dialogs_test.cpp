/*
 * Drives the error box, the message box and the file dialog through real Qt modal loops. Since
 * opening a box blocks the test, each one first hands WhenModal an action, which runs inside the
 * box's loop, checks it and closes it; only then does the opening call return. The file tests link
 * drive C: to a temporary folder and compare Windows paths with host paths.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "dialogs.h"
#include "forms.h"
#include "paths.h"
#include "stdctrls.h"
#include "temp_prefix.h"
#include "vcl_test_support.h"

namespace {

// Waits (inside the modal loop that called it) for a modal widget of type T
// and hands it to act.
template <class T>
void WhenModal(std::function<void(T*)> act) {
  // The action is captured by value, because this function has returned long before it runs.
  Later([act] {
    T* modal = nullptr;
    // The cast gives null for a modal widget of another type, so the wait goes on until one of
    // type T is active.
    WaitFor([&] { return (modal = qobject_cast<T*>(QApplication::activeModalWidget())) != nullptr; }, "the modal box");
    act(modal);
  });
}

TEST(Dialogs, AnExceptionFromAHandlerShowsTheErrorBoxAndStaysThere) {
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->OnClick = [](TObject*) { throw Exception("Ung\xFCltiger Datentyp f\xFCr 'File1'"); };
  form.Show();
  QString shown;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    shown = box->text();
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    box->button(QMessageBox::Ok)->click();
  });
  // Returns only after the box was closed from its own loop, so shown is filled by the next line.
  // It stays empty if no box came up.
  QTest::mouseClick(W(button), Qt::LeftButton);
  EXPECT_EQ(shown, QString::fromUtf8("Ungültiger Datentyp für 'File1'"));
}

TEST(Dialogs, ShowMessageHasOneOkButton) {
  WhenModal<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->text(), "err 2: bitte Ordner tools erstellen");
    ASSERT_EQ(box->buttons().size(), 1);
    box->buttons().front()->click();
  });
  ShowMessage("err 2: bitte Ordner tools erstellen");
}

TEST(Dialogs, OpenDialogSpeaksWindowsPathsThroughThePrefixDrives) {
  QTemporaryDir host;
  ASSERT_TRUE(host.isValid());
  const AnsiString root = host.path().toStdString();
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // dialog opens.
  std::ofstream(root + "/main.hex") << ":00000001FF\n";
  TempPrefix prefix;
  prefix.Link("c:", root);  // C:\ is the temporary folder
  TOpenDialog dialog(nullptr);
  dialog.Title = "Hex File ausw\xE4hlen";
  dialog.InitialDir = "C:\\";
  dialog.FileName = "*.hex";
  WhenModal<QFileDialog>([&](QFileDialog* box) {
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Hex File auswählen"));
    EXPECT_EQ(box->directory().absolutePath(), host.path());
    EXPECT_EQ(box->nameFilters(), QStringList{"*.hex"});
    box->selectFile(host.path() + "/main.hex");
    // QFileDialog makes accept() protected; through the base class it is public and still reaches
    // the override.
    static_cast<QDialog*>(box)->accept();
  });
  EXPECT_TRUE(dialog.Execute());
  // The chosen file replaces the pattern "*.hex" that FileName held as a filter.
  EXPECT_EQ(dialog.FileName, "C:\\main.hex");
  WhenModal<QFileDialog>([](QFileDialog* box) { static_cast<QDialog*>(box)->reject(); });
  EXPECT_FALSE(dialog.Execute());
}

// A picked file whose host name Windows could not hold comes back under the
// short name the layer shows for it, which leads back to exactly that file.
TEST(Dialogs, OpenDialogGivesTheShortNameOfAHostNameThatWindowsCannotHold) {
  QTemporaryDir host;
  ASSERT_TRUE(host.isValid());
  // On the host a backslash is an ordinary character, so this is one file directly in the folder,
  // though its name reads like a Windows path.
  const std::string hostile = host.path().toStdString() + "/x\\Z:\\tmp\\evil.hex";
  std::ofstream(hostile) << ":00000001FF\n";
  TempPrefix prefix;
  prefix.Link("c:", host.path().toStdString());
  TOpenDialog dialog(nullptr);
  dialog.InitialDir = "C:\\";
  WhenModal<QFileDialog>([&](QFileDialog* box) {
    box->selectFile(QString::fromStdString(hostile));
    static_cast<QDialog*>(box)->accept();
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, "C:\\" + win32paths::WindowsName("x\\Z:\\tmp\\evil.hex"));
  EXPECT_EQ(win32paths::HostPathOf(dialog.FileName), hostile);
}

}  // namespace
