// The message boxes: the system's, modal to the active window.
#include <cstring>

#include "vclwin32.h"
#include "wsdialogs.h"
#include "wsforms.h"

namespace {

void ShowBox(const std::string& title, const std::string& message, UINT icon) {
  vcl::EnsureApplication();
  HWND owner = GetActiveWindow();
  // Without an owner the box still blocks the application's windows.
  MessageBoxA(owner, message.c_str(), title.c_str(), MB_OK | icon | (owner ? 0 : MB_TASKMODAL));
}

}  // namespace

void vcl::ShowErrorBox(const std::string& title, const std::string& message) { ShowBox(title, message, MB_ICONERROR); }

// The system's file dialogs and message boxes are of the dialog class, our
// forms are not.
void vcl::CancelToolkitDialogs() {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM) CALLBACK -> BOOL {
        char name[8] = {};
        if (IsWindowVisible(window) && GetClassNameA(window, name, sizeof name) && std::strcmp(name, "#32770") == 0)
          PostMessageA(window, WM_CLOSE, 0, 0);
        return TRUE;
      },
      0);
}

void vcl::ShowMessageBox(const std::string& title, const std::string& message) { ShowBox(title, message, 0); }
