// The main window closed from outside by WM_CLOSE, as taskkill without /F
// sends it, while a modal window is open (the settings dialog, the system's
// file dialog, a message box): Run ends as after a normal close, the modal window with it,
// and the port is free once the program frees its forms.
#include <memory>

#include "app_fixture.h"

namespace {

// A visible top-level window of the thread other than skip, or none.
HWND OtherShownWindow(HWND skip) {
  struct Search {
    HWND skip, found;
  } search{skip, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (window == s->skip || !IsWindowVisible(window)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct ModalCase {
  const char* name;
  bool connect;  // "&Verbinden" first ("h" works only while closed)
  void (*open)(TForm1& form);
};

void PrintTo(const ModalCase& c, std::ostream* os) { *os << c.name; }

// What the thread timer does from inside the loops: opens the modal window
// (whose loop it then fires in), closes the main window once that shows, and
// closes a modal window that outlived the main one, so that the test ends.
struct Closing {
  TForm1* form;
  const ModalCase* modal;
  enum { Opening, Showing, Closed, Cleared } phase = Opening;
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + WaitDeadline;
  bool modalShowed = false, modalOutlived = false;
};
Closing gClosing{};

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD) {
  Closing& c = gClosing;
  const HWND main = c.form->Handle();
  const bool late = std::chrono::steady_clock::now() > c.deadline;
  switch (c.phase) {
    case Closing::Opening:
      c.phase = Closing::Showing;
      c.modal->open(*c.form);  // returns once the modal window went
      return;
    case Closing::Showing:
      if (OtherShownWindow(main)) {
        c.modalShowed = true;
        c.phase = Closing::Closed;
        c.deadline = std::chrono::steady_clock::now() + WaitDeadline;
        PostMessageA(main, WM_CLOSE, 0, 0);
      } else if (late) {
        c.phase = Closing::Cleared;
        Application->Terminate();
      }
      return;
    case Closing::Closed:
      if (HWND modal = OtherShownWindow(main); modal && late) {
        c.modalOutlived = true;
        c.phase = Closing::Cleared;
        PostMessageA(modal, WM_CLOSE, 0, 0);
      }
      return;
    case Closing::Cleared: return;
  }
}

class ClosedWhileModal : public ::testing::TestWithParam<ModalCase> {};

TEST_P(ClosedWhileModal, RunEndsWithTheModalWindowAndThePortIsFree) {
  MappedPorts boards(BoardOnCom2);
  TForm1* form = nullptr;
  Application->CreateForm(form);
  std::unique_ptr<TForm1> owned(form);
  if (GetParam().connect) {
    form->ButtonConnect->Click();
    ASSERT_TRUE(form->Serial1->Active()) << form->StatusBar1->SimpleText();
  }
  gClosing = {form, &GetParam()};
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, &Watch);
  Application->Run();
  KillTimer(nullptr, timer);

  EXPECT_TRUE(gClosing.modalShowed) << "the modal window never showed";
  EXPECT_FALSE(gClosing.modalOutlived) << "the modal window stayed open after the main window closed";
  EXPECT_FALSE(form->Visible());
  owned.reset();  // as the program's end frees its forms
  const HANDLE port = CreateFileA("COM2", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(port, INVALID_HANDLE_VALUE) << "the port stayed held: " << GetLastError();
  if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
}

INSTANTIATE_TEST_SUITE_P(
    OutsideClose, ClosedWhileModal,
    ::testing::Values(ModalCase{"SettingsDialog", true, [](TForm1& f) { f.Menu_ExtParameter->Click(); }},
                      ModalCase{"FileDialog", false, [](TForm1& f) { f.Button_hex->Click(); }},
                      // As "tools..." shows it when the folder is missing.
                      ModalCase{"MessageBox", false,
                                [](TForm1&) { ShowMessage("err 2: bitte Ordner tools erstellen"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
