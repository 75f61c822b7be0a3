// The file-open dialog as the units run it: the system's dialog with their
// title, initial folder and "*.hex" filter, closed by the user's choice.
#include <gtest/gtest.h>

#include "win32.h"

#include <commctrl.h>
#include <dlgs.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "dialogs.h"
#include "win32_test_support.h"

namespace {

// The file dialog this thread shows, or none.
HWND ShownFileDialog() { return ShownWindowOfClass("#32770"); }

// The number of entries the dialog's file list shows.
int ListedFiles(HWND dialog) {
  HWND view = FindWindowExA(dialog, nullptr, "SHELLDLL_DefView", nullptr);
  HWND list = view ? FindWindowExA(view, nullptr, "SysListView32", nullptr) : nullptr;
  return list ? static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : -1;
}

// What the dialog showed when it opened.
struct TShownDialog {
  std::string Title, Filter, Folder;
  int Files = -1;
};

class Win32OpenDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("quorvel-open-dialog-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    for (const char* name : {"main.hex", "boot.hex", "notes.txt"}) std::ofstream(folder / name) << ":00000001FF\n";
    dialog = new TOpenDialog(form.get());
    dialog->Title = "Hex File ausw\xE4hlen";
    dialog->InitialDir = folder.string() + "\\";
    dialog->FileName = "*.hex";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Executes the dialog; once it shows, notes what it shows and answers it.
  bool ExecuteAnswering(const std::function<void(HWND)>& answer) {
    auto* timer = new TTimer(form.get());
    timer->SetInterval(50);
    timer->OnTimer = [this, timer, answer](TObject*) {
      HWND shown = ShownFileDialog();
      if (!shown || ListedFiles(shown) < 0) return;
      timer->SetEnabled(false);
      char text[MAX_PATH] = {};
      GetWindowTextA(shown, text, sizeof text);
      seen.Title = text;
      HWND filter = GetDlgItem(shown, cmb1);
      SendMessageA(filter, CB_GETLBTEXT, SendMessageA(filter, CB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
      seen.Filter = text;
      SendMessageA(shown, CDM_GETFOLDERPATH, sizeof text, reinterpret_cast<LPARAM>(text));
      seen.Folder = text;
      seen.Files = ListedFiles(shown);
      answer(shown);
    };
    return dialog->Execute();
  }

  void ExpectShownAsTheUnitsSetItUp() const {
    EXPECT_EQ(seen.Title, "Hex File ausw\xE4hlen");
    EXPECT_EQ(seen.Filter, "*.hex");
    EXPECT_EQ(std::filesystem::path(seen.Folder), folder);
    EXPECT_EQ(seen.Files, 2) << "the two .hex files, not notes.txt";
  }

  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  std::filesystem::path folder;
  TOpenDialog* dialog = nullptr;
  TShownDialog seen;
};

TEST_F(Win32OpenDialog, CancelLeavesTheFileNameAsItWas) {
  EXPECT_FALSE(ExecuteAnswering([](HWND shown) { PostMessageA(shown, WM_COMMAND, IDCANCEL, 0); }));
  ExpectShownAsTheUnitsSetItUp();
  EXPECT_EQ(dialog->FileName, "*.hex");
}

TEST_F(Win32OpenDialog, ChosenFileComesBackWithItsFullPath) {
  EXPECT_TRUE(ExecuteAnswering([](HWND shown) {
    // The name field: a combo box on newer systems, an edit on older ones.
    const int field = GetDlgItem(shown, cmb13) ? cmb13 : edt1;
    SetDlgItemTextA(shown, field, "boot.hex");
    PostMessageA(shown, WM_COMMAND, IDOK, 0);
  }));
  ExpectShownAsTheUnitsSetItUp();
  EXPECT_EQ(std::filesystem::path(dialog->FileName), folder / "boot.hex");
}

}  // namespace
