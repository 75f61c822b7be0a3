// Shared by the flash launcher's tests: a prefix holding an AVR Studio project
// on drive C:, environment variables set for one test, the message boxes and
// file dialogs that the window opens, and the main window over it all.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "env_var.h"
#include "flash_launcher.h"
#include "program_files.h"

namespace fs = std::filesystem;

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The registry value File1 as a line of user.reg, e.g. "\"File1\"=\"C:\\\\p\\\\p.aps\"".
inline std::string UserReg(const std::string& valueLine) {
  return "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n\n"
         "[Software\\\\Atmel\\\\AVRTools\\\\AvrStudio4\\\\AVRStudio\\\\RecentProjects] "
         "1797330030\n#time=1dd8c7de997343e\n" +
         valueLine + "\n";
}

// A prefix with drives C: and D: whose user.reg names C:\proj\proj.aps, as
// AVR Studio 4 leaves it; the test adds files and changes the value.
class Project {
 public:
  Project() {
    Prefix.Link("c:", "../drive_c");
    Prefix.Link("d:", "../drive_d");
    fs::create_directories(Host("drive_c/proj/default"));
    fs::create_directories(Host("drive_d"));
    SetFile1("\"File1\"=\"C:\\\\proj\\\\proj.aps\"");
  }
  std::string Host(const std::string& rel) const { return Prefix.Dir() + "/" + rel; }
  std::string Write(const std::string& rel, const std::string& content = ":00000001FF\n") const {
    return Prefix.WriteFile(rel, content);
  }
  void SetFile1(const std::string& valueLine) const { Write("user.reg", UserReg(valueLine)); }
  // A program that writes its arguments, one a line, to <its path>.argv.
  std::string Recorder(const std::string& rel) const { return WriteArgvRecorder(Host(rel)); }

  TempPrefix Prefix;
};

// Waits (running the event loop) for a file that a started program writes.
inline std::string WaitForFile(const std::string& path) {
  EXPECT_TRUE(Eventually([&] { return fs::exists(path); })) << path << " never appeared";
  return ReadText(path);
}

// Answers the modal boxes the window opens: message boxes are recorded and
// closed, file dialogs handed to the test's action.
class ModalBoxes {
 public:
  ModalBoxes() {
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Answer(); });
    FTimer.start(10);
  }
  std::function<void(QFileDialog*)> OnFileDialog;
  std::vector<QString> Messages;
  std::vector<QMessageBox::Icon> Icons;

 private:
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      Messages.push_back(box->text());
      Icons.push_back(box->icon());
      box->accept();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      if (OnFileDialog) return OnFileDialog(dialog);
      ADD_FAILURE() << "a file dialog the test did not expect";
      dialog->reject();
    }
  }
  QTimer FTimer;
};

// The program's variables as a fresh start finds them.
inline void ForgetDiscovery() { ProjectDir = ProjectDrive = HexDirRel = AvrdudeCmd = ExeDir = ""; }

// The main window in the project's prefix, shown as the program shows it; the
// listed ports are boards (pseudo-terminals) linked as COM ports.
class FlashWindow {
 public:
  explicit FlashWindow(const std::vector<int>& ports = {3}) {
    for (int port : ports) {
      FBoards.push_back(std::make_unique<PtyPort>());
      project.Prefix.Link("com" + std::to_string(port), FBoards.back()->SlavePath());
    }
  }
  // Creates the window after the test has laid out the prefix.
  TForm1& Open() {
    ProbePorts();
    ForgetDiscovery();
    FForm = std::make_unique<TForm1>(nullptr);
    FForm->Show();
    Application->ProcessMessages();
    return *FForm;
  }
  TForm1* operator->() const { return FForm.get(); }
  TForm1& Form() const { return *FForm; }

  Project project;
  ModalBoxes boxes;

 private:
  std::vector<std::unique_ptr<PtyPort>> FBoards;
  std::unique_ptr<TForm1> FForm;
};
