/*
 * The handle must be a QWidget pointer; EM_LINESCROLL to a control other than a memo returns 0.
 */
#include "messages.h"

#include "stdctrls.h"
#include "vclqt.h"

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM, LPARAM lParam) {
  auto* memo = dynamic_cast<TMemo*>(vcl::ControlOf(static_cast<QWidget*>(hWnd)));
  if (Msg == EM_LINESCROLL && memo) {
    memo->ScrollLines(static_cast<int>(lParam));
    return TRUE;
  }
  return 0;
}
