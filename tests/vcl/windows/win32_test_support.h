// Driving the framework's Win32 windows in tests: running the message loop
// until something holds, and real keyboard input.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "extctrls.h"
#include "forms.h"
#include "win32.h"

// The visible top-level window of this thread whose class is className (a
// message box's or the file dialog's "#32770", a tool tip's), or none.
inline HWND ShownWindowOfClass(const std::string& className) {
  struct Search {
    const std::string& className;
    HWND found;
  } search{className, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        char name[64] = {};
        GetClassNameA(window, name, sizeof name);
        if (name != s->className || !IsWindowVisible(window)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Runs the application's messages until done() holds, for up to 10 s.
inline bool RunUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Application->ProcessMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// Presses and releases key while the modifiers are held, as the keyboard does.
inline void PressKey(WORD key, std::initializer_list<WORD> modifiers = {}) {
  std::vector<INPUT> inputs;
  auto add = [&](WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  for (WORD modifier : modifiers) add(modifier, false);
  add(key, false);
  add(key, true);
  for (WORD modifier : modifiers) add(modifier, true);
  ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
}

// Whether form's window is the one the keyboard's input goes to.
inline bool HasKeyboard(TCustomForm* form) {
  return GetForegroundWindow() == form->Handle() && GetActiveWindow() == form->Handle();
}

// Shows form and waits until it has the keyboard.
inline void ShowWithKeyboard(TCustomForm* form) {
  form->Show();
  SetForegroundWindow(form->Handle());
  ASSERT_TRUE(RunUntil([&] { return HasKeyboard(form); })) << "the form never became the active window";
}

// Runs action once while form is shown modally and has the keyboard; a
// timer of the form's fires it from inside the modal loop.
inline void OnceModal(TCustomForm* form, std::function<void()> action) {
  auto* timer = new TTimer(form);
  timer->SetInterval(20);
  timer->OnTimer = [form, timer, action = std::move(action)](TObject*) {
    if (!form->Visible()) return;
    if (!HasKeyboard(form)) {
      SetForegroundWindow(form->Handle());
      return;
    }
    timer->SetEnabled(false);
    action();
  };
}
