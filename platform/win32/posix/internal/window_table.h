// The windows SendMessageA can reach: a handle for each registered window
// procedure.
//
// A window toolkit above the layer registers a procedure for each window it
// creates and gets the window's HWND (never reused, never null); it
// unregisters it when the window goes. SendMessageA looks the procedure up and
// calls it outside the table's lock, so a procedure may register, unregister or
// send messages itself. All functions are thread-safe.
#pragma once

#include <functional>
#include <memory>

#include "win32.h"

namespace win32windows {

using WindowProcedure = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

HWND Register(WindowProcedure procedure);

// False when the window was unknown.
bool Unregister(HWND window);

// Nothing when the window is unknown or unregistered.
std::shared_ptr<const WindowProcedure> ProcedureOf(HWND window);

}  // namespace win32windows
