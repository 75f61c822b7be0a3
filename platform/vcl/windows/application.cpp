// The application on the Win32 API: its window classes, the parking window
// that also wakes the GUI thread for Synchronize, and TApplication's loop.
#include <set>
#include <string>
#include <utility>

#include "forms.h"
#include "vclwin32.h"
#include "win32.h"

#include <commctrl.h>

namespace {

constexpr char kParkingClass[] = "QuorvelParking";
// Posted to the parking window: Synchronize calls are waiting.
constexpr UINT kSynchronize = WM_APP + 1;

HWND gParking = nullptr;

LRESULT CALLBACK ParkingProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kSynchronize) {
    CheckSynchronize();
    return 0;
  }
  return DefWindowProcA(window, msg, wParam, lParam);
}

void WakeGuiThread() { PostMessageA(gParking, kSynchronize, 0, 0); }

std::set<std::string>& FrameworkClasses() {
  static std::set<std::string> classes;
  return classes;
}

// Forms the application owns go when the program exits, so that what their
// components hold is given back (ports closed, their threads ended).
void FreeApplicationComponents() {
  while (Application->ComponentCount() > 0) delete Application->Components(Application->ComponentCount() - 1);
}

}  // namespace

namespace vcl {

void EnsureApplication() {
  if (gParking) return;
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSA parking{};
  parking.lpfnWndProc = &ParkingProcedure;
  parking.hInstance = GetModuleHandleA(nullptr);
  parking.lpszClassName = kParkingClass;
  RegisterClassA(&parking);
  gParking =
      CreateWindowExA(0, kParkingClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  MarkMainThread();
  WakeMainThread.store(&WakeGuiThread);
}

HWND ParkingWindow() {
  EnsureApplication();
  return gParking;
}

const char* FrameworkClass(const char* name, UINT classStyle) {
  if (FrameworkClasses().insert(name).second) {
    WNDCLASSA windowClass{};
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    // The program's icon, as the resource linked into it names it.
    windowClass.hIcon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
  }
  return name;
}

bool IsFrameworkClass(const char* name) { return FrameworkClasses().contains(name); }

}  // namespace vcl

// On Windows the MAINICON resource linked into the program is its icon.
TProgramIcon::TProgramIcon(const std::uint8_t*, std::size_t) {}

void TApplication::Initialize() { vcl::EnsureApplication(); }

void TApplication::Run() {
  Initialize();
  FTerminated = false;
  if (FMainForm) FMainForm->Show();
  MSG msg;
  while (!FTerminated && GetMessageA(&msg, nullptr, 0, 0) > 0) vcl::HandleMessage(msg);
  static bool exitHooked = false;
  if (!std::exchange(exitHooked, true)) std::atexit(&FreeApplicationComponents);
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Left for the loop that runs Run.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    vcl::HandleMessage(msg);
  }
  CheckSynchronize();
}

void TApplication::Terminate() {
  FTerminated = true;
  // Wakes the loop of Run should it wait for a message.
  PostMessageA(vcl::ParkingWindow(), WM_NULL, 0, 0);
}
