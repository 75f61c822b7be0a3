// Driving the program's windows from outside on the Win32 backend (under Wine
// in tests/wine/under-wine): the message loop run while waiting on a
// condition, real keyboard input through SendInput, the window behind a
// control, and program strings written in UTF-8 here. The Windows build's
// counterpart of ../window_driver.h, for the tests that both builds share.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "forms.h"
#include "stdctrls.h"
#include "wait_until.h"
#include "win32.h"

// A program string: the Windows-1252 bytes of a UTF-8 literal.
inline AnsiString Ansi(const char* utf8) {
  const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), wide);
  const int narrow = WideCharToMultiByte(1252, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(narrow), '\0');
  WideCharToMultiByte(1252, 0, text.c_str(), -1, ansi.data(), narrow, nullptr, nullptr);
  ansi.pop_back();  // the terminating NUL
  return ansi;
}

// True once pred holds; false after a generous deadline. The message loop
// runs meanwhile, so timers fire and the window works as it would for a user.
template <class Pred>
bool Eventually(Pred pred) {
  return WaitUntil(pred, [] {
    Application->ProcessMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  });
}

// Makes the control's form the active window and the control the focus, as
// a click would, and waits until the keyboard's input goes there.
inline void GiveKeyboard(TWinControl* control) {
  const HWND form = GetAncestor(control->Handle(), GA_ROOT);
  SetForegroundWindow(form);
  control->SetFocus();
  ASSERT_TRUE(Eventually([&] { return GetForegroundWindow() == form && GetFocus() == control->Handle(); }))
      << "the control never got the keyboard";
}

// One key stroke of the keyboard: a virtual key, with Ctrl held or not.
struct KeyStroke {
  WORD key;
  bool ctrl = false;
};

// Presses and releases each key in the control through the keyboard's input
// queue (SendInput), then runs the messages they made.
inline void PressKeys(TWinControl* control, const std::vector<KeyStroke>& strokes) {
  GiveKeyboard(control);
  std::vector<INPUT> inputs;
  auto add = [&](WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  for (const KeyStroke& stroke : strokes) {
    if (stroke.ctrl) add(VK_CONTROL, false);
    add(stroke.key, false);
    add(stroke.key, true);
    if (stroke.ctrl) add(VK_CONTROL, true);
  }
  ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
  // SendInput only queues: the keys are handled once their messages ran.
  Application->ProcessMessages();
}

// Types ASCII letters into the control, key by key, as the keyboard would.
inline void TypeLetters(TWinControl* control, const char* letters) {
  std::vector<KeyStroke> strokes;
  for (const char* c = letters; *c; ++c)
    strokes.push_back({static_cast<WORD>(std::toupper(static_cast<unsigned char>(*c)))});
  PressKeys(control, strokes);
}

// A character as the keyboard layout gives it, sent to the control as the
// message loop turns a key into one (WM_CHAR): for characters that have no
// key of their own on the test machine's layout (ä, €).
inline void TypeCharacter(TWinControl* control, char ansi) {
  SendMessageA(control->Handle(), WM_CHAR, static_cast<unsigned char>(ansi), 1);
}

// Runs action once inside the modal loop of the form that find() returns,
// once that form shows; a thread timer fires it, as the modal loop dispatches
// timers. A form that never shows fails the test; one that the action leaves
// open is closed, so the modal showing cannot block the test.
inline void WhenShown(std::function<TCustomForm*()> find, std::function<void(TCustomForm&)> action) {
  struct Pending {
    std::function<TCustomForm*()> find;
    std::function<void(TCustomForm&)> action;
    std::chrono::steady_clock::time_point deadline;
  };
  static Pending pending;
  pending = {std::move(find), std::move(action), std::chrono::steady_clock::now() + WaitDeadline};
  SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR timer, DWORD) CALLBACK {
    TCustomForm* form = pending.find();
    const bool late = std::chrono::steady_clock::now() > pending.deadline;
    if ((!form || !form->Visible()) && !late) return;
    KillTimer(nullptr, timer);
    if (!form || !form->Visible()) {
      ADD_FAILURE() << "the form never showed";
      return;
    }
    SetForegroundWindow(form->Handle());
    pending.action(*form);
    if (form->Visible() && form->ModalResult() == mrNone) {
      ADD_FAILURE() << "the action left the form open";
      form->SetModalResult(mrCancel);
    }
  });
}

// ---- what the user does, through the controls' own messages ----

// Chooses the entry of this text, which the box tells its parent as a
// user's choice does.
inline void Pick(TWinControl* box, const char* text) {
  const HWND window = box->Handle();
  const LRESULT index =
      SendMessageA(window, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  ASSERT_NE(index, CB_ERR) << text;
  SendMessageA(window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(window));
}

inline void Click(TWinControl* button) { SendMessageA(button->Handle(), BM_CLICK, 0, 0); }
