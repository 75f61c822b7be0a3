// Hints: one tool tip for the application. A window becomes one of its tools
// when the mouse first moves over it; the tool tip then asks the window
// (TTN_GETDISPINFO) for the text, which is empty unless the control shows
// its hint, so that changes of Hint and ShowHint apply at once.
#include "vclwin32.h"

namespace {

HWND HintWindow() {
  static HWND tip = [] {
    HWND window = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, vcl::ParkingWindow(),
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(window, TTM_SETMAXTIPWIDTH, 0, 400);
    return window;
  }();
  return tip;
}

TTTOOLINFOA ToolOf(HWND window) {
  TTTOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = window;
  tool.uId = reinterpret_cast<UINT_PTR>(window);
  tool.lpszText = LPSTR_TEXTCALLBACKA;
  return tool;
}

}  // namespace

void vcl::RelayToHints(const MSG& msg) {
  Win32Control* widget = Win32ControlOf(msg.hwnd);
  if (!widget) return;
  if (!widget->FHintTool) {
    TTTOOLINFOA tool = ToolOf(widget->Window());
    widget->FHintTool = SendMessageA(HintWindow(), TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
  SendMessageA(HintWindow(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

void vcl::Win32Control::GiveHint(NMTTDISPINFOA& info) {
  FHintShown = FControl->ShowHint() ? FControl->Hint() : std::string();
  info.lpszText = FHintShown.data();
}

void vcl::Win32Control::DropHintTool() {
  if (!std::exchange(FHintTool, false)) return;
  TTTOOLINFOA tool = ToolOf(FWindow);
  SendMessageA(HintWindow(), TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}
