// The application's loop on the Win32 API: timers, Synchronize from other
// threads, menu commands and messages sent to a control's window.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "extctrls.h"
#include "forms.h"
#include "menus.h"
#include "stdctrls.h"
#include "vclwin32.h"
#include "win32_test_support.h"

namespace {

TEST(Win32Application, ATimerFiresFromTheLoopWhileEnabled) {
  auto owner = std::make_unique<TForm>(nullptr);
  auto* timer = new TTimer(owner.get());
  timer->SetInterval(15);
  int ticks = 0;
  timer->OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, timer);
    if (++ticks == 3) timer->SetEnabled(false);
  };
  ASSERT_TRUE(RunUntil([&] { return ticks == 3; }));
  // Disabled, it stays quiet.
  Sleep(60);
  Application->ProcessMessages();
  EXPECT_EQ(ticks, 3);
}

// Hands one call to the GUI thread and notes where it ran.
class TSynchronizing : public TThread {
 public:
  TSynchronizing() : TThread(true) {}
  std::atomic<DWORD> ranOn{0};
  std::function<void()> then;

 protected:
  void Execute() override {
    Synchronize([this] {
      ranOn = GetCurrentThreadId();
      if (then) then();
    });
  }
};

TForm* gMain = nullptr;

TEST(Win32Application, SynchronizeRunsTheCallOnTheMainThreadAndWakesItsLoop) {
  // Run waits in its loop for messages: only the thread's wake-up can end it.
  Application->CreateForm(gMain);
  TSynchronizing thread;
  thread.then = [] { gMain->Close(); };
  thread.Start();
  Application->Run();
  thread.WaitFor();
  EXPECT_EQ(thread.ranOn.load(), GetCurrentThreadId());
  EXPECT_FALSE(gMain->Visible());
  delete gMain;
}

TEST(Win32Application, AMenuItemsCommandClicksIt) {
  auto form = std::make_unique<TForm>(nullptr);
  auto* menu = new TMainMenu(form.get());
  auto* file = new TMenuItem(form.get());
  file->SetCaption("&Datei");
  menu->Items()->Add(file);
  auto* exit = new TMenuItem(form.get());
  exit->SetCaption("Programm &beenden");
  file->Add(exit);
  form->SetMenu(menu);
  int clicks = 0;
  exit->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, exit);
    ++clicks;
  };
  form->Show();

  HMENU bar = GetMenu(form->Handle());
  ASSERT_EQ(bar, static_cast<HMENU>(menu->Bar()));
  char caption[64] = {};
  GetMenuStringA(bar, 0, caption, sizeof caption, MF_BYPOSITION);
  EXPECT_STREQ(caption, "&Datei");
  HMENU popup = GetSubMenu(bar, 0);
  ASSERT_NE(popup, nullptr);
  GetMenuStringA(popup, 0, caption, sizeof caption, MF_BYPOSITION);
  EXPECT_STREQ(caption, "Programm &beenden");
  // What choosing the entry sends the form.
  PostMessageA(form->Handle(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(popup, 0), 0), 0);
  EXPECT_TRUE(RunUntil([&] { return clicks == 1; }));
}

// A memo whose window procedure answers one message of its own.
class TAnsweringMemo : public TMemo {
 public:
  using TMemo::TMemo;
  static constexpr UINT kQuestion = WM_APP + 42;

 protected:
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override {
    return Msg == kQuestion ? 4711 : TMemo::WndProc(Msg, wParam, lParam);
  }
};

TEST(Win32Application, MessagesSentToAControlsHandleReachItsWndProc) {
  auto form = std::make_unique<TForm>(nullptr);
  auto* memo = CreateControl<TAnsweringMemo>(form.get(), "Memo", form.get(), {8, 8, 200, 60});
  memo->SetScrollBars(ssVertical);
  for (int i = 0; i < 20; ++i) memo->Lines()->Add("Zeile");
  form->Show();
  EXPECT_TRUE(IsChild(form->Handle(), memo->Handle()));
  EXPECT_EQ(SendMessageA(memo->Handle(), TAnsweringMemo::kQuestion, 0, 0), 4711);
  // What the control leaves goes to the edit control itself.
  EXPECT_EQ(memo->LineCount(), 20);
  EXPECT_EQ(SendMessageA(memo->Handle(), WM_GETTEXTLENGTH, 0, 0), 20 * 7);
  EXPECT_EQ(memo->TopLine(), 0);
  EXPECT_EQ(SendMessageA(memo->Handle(), EM_LINESCROLL, 0, 5), TRUE);
  EXPECT_EQ(memo->TopLine(), 5);
}

// The message box this thread shows now, or none.
HWND ShownMessageBox() { return ShownWindowOfClass("#32770"); }

TEST(Win32Application, AHandlersExceptionShowsTheErrorBoxAndTheLoopGoesOn) {
  auto form = std::make_unique<TForm>(nullptr);
  Application->SetTitle("Quorvel");
  auto* button = CreateControl<TButton>(form.get(), "Fails", form.get(), {8, 8, 75, 25});
  button->OnClick = [](TObject*) { throw Exception("Schnittstelle COM2 nicht verf\xFCgbar"); };
  form->Show();
  // The box runs a loop of its own: the form's timer reads and closes it.
  std::string title, text;
  auto* timer = new TTimer(form.get());
  timer->SetInterval(20);
  timer->OnTimer = [&](TObject*) {
    HWND box = ShownMessageBox();
    if (!box) return;
    timer->SetEnabled(false);
    title = vcl::WindowText(box);
    char shown[256] = {};
    GetDlgItemTextA(box, 0xFFFF, shown, sizeof shown);  // the box's text
    text = shown;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  };
  SendMessageA(button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(title, "Quorvel");
  EXPECT_EQ(text, "Schnittstelle COM2 nicht verf\xFCgbar");
  EXPECT_EQ(ShownMessageBox(), nullptr);
  Application->SetTitle("");
}

// The tool tip shown now, or none.
HWND ShownToolTip() { return ShownWindowOfClass(TOOLTIPS_CLASSA); }

TEST(Win32Application, TheMouseOverAControlShowsItsHintWhileShowHintHolds) {
  auto form = std::make_unique<TForm>(nullptr);
  auto* button = CreateControl<TButton>(form.get(), "Flash", form.get(), {20, 20, 75, 25});
  button->SetHint("Programm in den Controller laden");
  button->SetShowHint(true);
  ASSERT_NO_FATAL_FAILURE(ShowWithKeyboard(form.get()));
  RECT r;
  GetWindowRect(button->Handle(), &r);
  for (int step = 0; step < 2; ++step) {
    // Moves in small steps, as a hand does.
    SetCursorPos(r.left + 10 + step, r.top + 10);
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    move.mi.dx = 1;
    SendInput(1, &move, sizeof move);
    Application->ProcessMessages();
  }
  ASSERT_TRUE(RunUntil([] { return ShownToolTip() != nullptr; }));
  EXPECT_EQ(vcl::WindowText(ShownToolTip()), "Programm in den Controller laden");
}

}  // namespace
