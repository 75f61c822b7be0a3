#include "errors.h"
#include "win32.h"
#include "window_table.h"

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const auto procedure = win32windows::ProcedureOf(hWnd);
  if (!procedure) return FailWith<LRESULT>(ERROR_INVALID_WINDOW_HANDLE, 0);
  return (*procedure)(hWnd, Msg, wParam, lParam);
}
