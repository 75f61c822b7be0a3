#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <fstream>
#include <memory>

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
  Later([act] {
    T* modal = nullptr;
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
    static_cast<QDialog*>(box)->accept();
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, "C:\\main.hex");
  WhenModal<QFileDialog>([](QFileDialog* box) { static_cast<QDialog*>(box)->reject(); });
  EXPECT_FALSE(dialog.Execute());
}

// The detail view's headers and the entries of a file (its size, type and
// date) show whole, in German, each as wide as its text needs. The result
// names what is cut, or is empty.
std::string CutText(QTreeView* view, const QModelIndex& file) {
  QHeaderView* header = view->header();
  const int headerMargin = view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  const int cellMargin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  for (int column = 0; column < header->count(); ++column) {
    const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
    const int titleWidth = header->fontMetrics().horizontalAdvance(title) + 2 * headerMargin;
    const int width = header->sectionSize(column);
    if (width < titleWidth)
      return title.toStdString() + ": " + std::to_string(width) + " < " + std::to_string(titleWidth);
    if (column == 0) continue;  // the name takes what is left
    const QString entry = file.siblingAtColumn(column).data().toString();
    const int entryWidth = view->fontMetrics().horizontalAdvance(entry) + 2 * cellMargin;
    if (entry.isEmpty() || width < entryWidth)
      return "\"" + entry.toStdString() + "\": " + std::to_string(width) + " < " + std::to_string(entryWidth);
  }
  return "";
}

// What Qt's file dialogs keep of their header in the settings that all Qt
// programs of the user share (written when such a dialog goes).
const QString kSavedHeader = QStringLiteral("FileDialog/treeViewHeader");

QSettings SharedQtSettings() { return QSettings(QSettings::UserScope, QStringLiteral("QtProject")); }

TEST(Dialogs, OpenDialogColumnsFitTheirGermanHeadersAndEntries) {
  SharedQtSettings().remove(kSavedHeader);  // the toolkit's own widths, not ones kept from before
  QTemporaryDir host;
  ASSERT_TRUE(host.isValid());
  std::ofstream(host.path().toStdString() + "/blink.hex") << ":00000001FF\n";
  TempPrefix prefix;
  prefix.Link("c:", host.path().toStdString());
  TOpenDialog dialog(nullptr);
  dialog.InitialDir = "C:\\";
  dialog.FileName = "*.hex";
  std::string why = "the file never showed";
  WhenModal<QFileDialog>([&](QFileDialog* box) {
    auto* view = box->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    box->setViewMode(QFileDialog::Detail);
    WaitUntil(
        [&] {
          const QModelIndex file = view->model()->index(0, 0, view->rootIndex());
          why = file.isValid() ? CutText(view, file) : "the file never showed";
          return why.empty();
        },
        [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
    static_cast<QDialog*>(box)->reject();
  });
  dialog.Execute();
  EXPECT_EQ(why, "");
}

// Other programs' file dialogs get back plain columns that the user can drag.
TEST(Dialogs, OpenDialogLeavesPlainColumnsInTheSharedSettings) {
  TOpenDialog dialog(nullptr);
  WhenModal<QFileDialog>([](QFileDialog* box) { static_cast<QDialog*>(box)->reject(); });
  dialog.Execute();
  const QByteArray saved = SharedQtSettings().value(kSavedHeader).toByteArray();
  ASSERT_FALSE(saved.isEmpty());
  QStandardItemModel columns(0, 4);
  QHeaderView header(Qt::Horizontal);
  header.setModel(&columns);
  ASSERT_TRUE(header.restoreState(saved));
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(header.sectionResizeMode(column), QHeaderView::Interactive) << column;
}

// A picked file whose host name Windows could not hold comes back under the
// short name the layer shows for it, which leads back to exactly that file.
TEST(Dialogs, OpenDialogGivesTheShortNameOfAHostNameThatWindowsCannotHold) {
  QTemporaryDir host;
  ASSERT_TRUE(host.isValid());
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

// The program speaks German whatever the user's locale; so do the toolkit's own
// dialogs and menus.
std::vector<std::string> Texts(const QList<QWidget*>& widgets) {
  std::vector<std::string> texts;
  for (QWidget* w : widgets) {
    if (auto* label = qobject_cast<QLabel*>(w)) texts.push_back(label->text().toStdString());
    if (auto* button = qobject_cast<QPushButton*>(w)) texts.push_back(button->text().toStdString());
  }
  return texts;
}

std::vector<std::string> MenuTexts(QWidget* edit) {
  std::unique_ptr<QMenu> menu;
  if (auto* line = qobject_cast<QLineEdit*>(edit)) menu.reset(line->createStandardContextMenu());
  if (auto* pane = qobject_cast<QPlainTextEdit*>(edit)) menu.reset(pane->createStandardContextMenu());
  std::vector<std::string> texts;
  if (!menu) return texts;
  for (QAction* action : menu->actions())  // each text without its shortcut
    texts.push_back(action->text().section(QLatin1Char('\t'), 0, 0).toStdString());
  return texts;
}

TEST(German, TheFileDialogSpeaksGerman) {
  TOpenDialog dialog(nullptr);
  std::vector<std::string> texts;
  WhenModal<QFileDialog>([&](QFileDialog* box) {
    texts = Texts(box->findChildren<QWidget*>());
    static_cast<QDialog*>(box)->reject();
  });
  dialog.Execute();
  using ::testing::Contains;
  EXPECT_THAT(texts, Contains("Suchen in:"));
  EXPECT_THAT(texts, Contains("Datei&name:"));
  EXPECT_THAT(texts, Contains("&Öffnen"));
  EXPECT_THAT(texts, Contains("Abbrechen"));
}

TEST(German, TheContextMenusOfEditsAndPanesSpeakGerman) {
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  auto* memo = new TMemo(&form);
  for (QWidget* w : {W(edit), W(memo)}) {
    const std::vector<std::string> texts = MenuTexts(w);
    EXPECT_THAT(texts, ::testing::Contains("&Kopieren"));
    EXPECT_THAT(texts, ::testing::Contains("Alles auswählen"));
  }
}

}  // namespace
