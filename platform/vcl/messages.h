// Window messages sent to controls.
//
// How it works: SendMessageA looks up the control behind the window handle and
// carries the message out on it. Only what the units send is understood:
// EM_LINESCROLL on a memo scrolls it by lParam display lines (wParam, the
// sideways scroll, is ignored since memos here wrap). Other messages return 0.
#pragma once

#include <cstdint>

#include "win32.h"

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT EM_LINESCROLL = 0x00B6;

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
