/*
 * Carries out EM_LINESCROLL by trying the window's control as a TMemo, then as a TLogMemo; other
 * messages and other controls get 0.
 */
#include "messages.h"

#include "logmemo.h"
#include "stdctrls.h"
#include "vclqt.h"

namespace {

// Carries out an EM_LINESCROLL on a memo of either kind.
template <class Memo>
bool ScrollLines(TControl* control, LPARAM lines) {
  // A null control fails the cast too and gives false.
  auto* memo = dynamic_cast<Memo*>(control);
  if (memo) memo->ScrollLines(static_cast<int>(lines));
  return memo != nullptr;
}

}  // namespace

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM, LPARAM lParam) {
  TControl* control = vcl::ControlOf(static_cast<QWidget*>(hWnd));
  if (Msg == EM_LINESCROLL && (ScrollLines<TMemo>(control, lParam) || ScrollLines<TLogMemo>(control, lParam)))
    return TRUE;
  return 0;
}
