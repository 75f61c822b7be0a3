// The message boxes: the system's, modal to the active window.
#include "dialogs.h"
#include "forms.h"
#include "vclwin32.h"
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

void ShowMessage(const AnsiString& Msg) { ShowBox(Application->Title(), Msg, 0); }
