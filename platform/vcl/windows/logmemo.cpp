// The log memo's window: a class of our own that draws only the display
// lines in view, in a grid of character cells of the memo's font.
#include "logmemo.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "logview.h"
#include "vclwin32.h"
#include "wslogmemo.h"

namespace {

// Space between the frame and the text, as an edit control leaves.
constexpr int kMargin = 2;

// Bytes with every LF as CR LF, as text on the clipboard has its line breaks.
std::string ClipboardText(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

bool KeyHeld(int key) { return GetKeyState(key) < 0; }

// The font asked for, made fixed-pitch: where its face is missing (Wine has
// no "Fixedsys") the mapper gives a monospace face of the same height in its
// place instead of a proportional one. Made once for each font asked for.
HFONT FixedPitchFont(HFONT font) {
  static std::map<HFONT, HFONT> fixed;
  HFONT& made = fixed[font];
  if (!made) {
    LOGFONTA logical{};
    GetObjectA(font, sizeof logical, &logical);
    logical.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    made = CreateFontIndirectA(&logical);
  }
  return made;
}

// Draws the memo's view and hands it input; the memo owns the view, made
// after this widget: the view is reached only once the memo is built.
class LogPane : public vcl::Win32Control, public vcl::WSLogMemo, public vcl::WSLogView {
 public:
  explicit LogPane(TLogMemo* memo)
      : Win32Control(memo, {vcl::FrameworkClass("QuorvelLogMemo"), WS_VSCROLL, WS_EX_CLIENTEDGE, true}), FMemo(memo) {
    Measure();
  }

  // ---- WSLogMemo ----

  void FitToPane() override {
    RECT client{};
    GetClientRect(Window(), &client);
    View().FitColumns((client.right - 2 * kMargin) / FCharWidth);
    View().SetVisibleRows((client.bottom - kMargin) / FLineHeight);
  }

  void SetVerticalScrollBar(bool shown) override {
    FScrollBar = shown;
    ShowScrollBar(Window(), SB_VERT, shown);
    ScrollChanged();
  }

  // ---- WSLogView ----
  // The scroll bar shows the view's top line; the last line can reach the
  // top, so the range holds a page more than the lines.
  void ScrollChanged() override {
    if (FScrollBar) {
      const int page = View().VisibleRows();
      const auto last = static_cast<int>(std::min<std::int64_t>(View().Text().RowCount() - 1, INT_MAX - page));
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
      info.nMax = last + page - 1;
      info.nPage = static_cast<UINT>(page);
      info.nPos = static_cast<int>(std::min<std::int64_t>(View().Top(), last));
      SetScrollInfo(Window(), SB_VERT, &info, TRUE);
    }
    Invalidate();
  }

  void Invalidate() override { InvalidateRect(Window(), nullptr, FALSE); }

  void CopyToClipboard(const std::string& bytes) override {
    const std::string text = ClipboardText(bytes);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!memory) return;
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    if (OpenClipboard(Window())) {
      EmptyClipboard();
      if (SetClipboardData(CF_TEXT, memory)) memory = nullptr;  // the clipboard's now
      CloseClipboard();
    }
    if (memory) GlobalFree(memory);
  }

  // Windows has no primary selection.
  void SelectionChanged(const std::string&) override {}

  // ---- the window ----
  LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_PAINT: Paint(); return 0;
      case WM_ERASEBKGND: return 1;  // the paint fills every pixel
      case WM_SIZE: FitToPane(); break;
      case WM_SETFONT:
        FFont = FixedPitchFont(reinterpret_cast<HFONT>(wParam));
        Measure();
        FitToPane();
        Invalidate();
        return 0;
      case WM_GETFONT: return reinterpret_cast<LRESULT>(FFont);
      case WM_SETFOCUS:
      case WM_KILLFOCUS: Invalidate(); break;  // the caret shows with the focus only
      case WM_SETCURSOR:
        if (LOWORD(lParam) != HTCLIENT) break;
        SetCursor(LoadCursor(nullptr, IDC_IBEAM));
        return TRUE;
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_VSCROLL:
        if (lParam != 0) break;  // a child's, handed back to it
        Scroll(LOWORD(wParam));
        return 0;
      case WM_MOUSEWHEEL: Wheel(GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        ::SetFocus(Window());
        SetCapture(Window());
        View().MoveCaret(OffsetAt(lParam), wParam & MK_SHIFT);
        return 0;
      case WM_MOUSEMOVE:
        if (GetCapture() == Window() && (wParam & MK_LBUTTON)) Drag(lParam);
        return 0;
      case WM_LBUTTONUP:
        if (GetCapture() == Window()) ReleaseCapture();
        return 0;
      case WM_KEYDOWN:
        if (KeyDown(wParam)) return 0;
        break;
      case WM_CONTEXTMENU: ContextMenu(lParam); return 0;
    }
    return Win32Control::WindowMessage(msg, wParam, lParam);
  }

 private:
  enum TMenuCommand : UINT { kCopy = 1, kSelectAll };

  void Measure() {
    HDC dc = GetDC(Window());
    const HGDIOBJ old = SelectObject(dc, FFont);
    SIZE zero{};
    GetTextExtentPoint32A(dc, "0", 1, &zero);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(Window(), dc);
    FCharWidth = std::max<int>(1, zero.cx);
    FLineHeight = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
  }

  // Drawn off the screen first, so that a pane that is written to quickly
  // does not flicker.
  void Paint() {
    PAINTSTRUCT paint{};
    HDC screen = BeginPaint(Window(), &paint);
    RECT client{};
    GetClientRect(Window(), &client);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const HGDIOBJ oldFont = SelectObject(dc, FFont);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    DrawRows(dc);
    if (GetFocus() == Window()) DrawCaret(dc);
    BitBlt(screen, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EndPaint(Window(), &paint);
  }

  // The lines in view and one that shows in part, each selected part on
  // the highlight.
  void DrawRows(HDC dc) {
    const vcl::LogText& text = View().Text();
    const std::int64_t rows = text.RowCount();
    for (int r = 0; r <= View().VisibleRows() && View().Top() + r < rows; ++r) {
      const vcl::LogText::Row row = text.RowAt(View().Top() + r);
      const int y = kMargin + r * FLineHeight;
      const std::string line = text.Bytes(row.Start, row.Length);
      // The notice is ours, not received: it shows so.
      DrawCells(dc, y, 0, line, GetSysColor(View().Top() + r < text.NoticeRows() ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
      const vcl::LogView::TCells selected = View().SelectedCells(View().Top() + r);
      if (selected.Count == 0) continue;
      const auto first = static_cast<int>(selected.First);
      const RECT cells{kMargin + first * FCharWidth, y,
                       kMargin + (first + static_cast<int>(selected.Count)) * FCharWidth, y + FLineHeight};
      FillRect(dc, &cells, GetSysColorBrush(COLOR_HIGHLIGHT));
      DrawCells(dc, y, first, line.substr(selected.First, selected.Count), GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
  }

  // Each character in a cell of its own, whatever the font's widths.
  void DrawCells(HDC dc, int y, int column, const std::string& bytes, COLORREF color) {
    FCellWidths.assign(bytes.size(), FCharWidth);
    SetTextColor(dc, color);
    ExtTextOutA(dc, kMargin + column * FCharWidth, y, 0, nullptr, bytes.data(), static_cast<UINT>(bytes.size()),
                FCellWidths.data());
  }

  void DrawCaret(HDC dc) {
    const vcl::LogText& text = View().Text();
    const std::int64_t row = text.RowOf(View().Caret());
    const std::int64_t inView = row - View().Top();
    if (inView < 0 || inView > View().VisibleRows()) return;
    const auto column = static_cast<int>(View().Caret() - text.RowAt(row).Start);
    const int x = kMargin + column * FCharWidth;
    const int y = kMargin + static_cast<int>(inView) * FLineHeight;
    const RECT caret{x, y, x + 1, y + FLineHeight};
    FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
  }

  // The offset shown at a point of the client area (LPARAM of a mouse message).
  std::uint64_t OffsetAt(LPARAM point) const {
    const int x = GET_X_LPARAM(point);
    const int y = GET_Y_LPARAM(point);
    const auto row =
        View().Top() + static_cast<std::int64_t>(std::floor(static_cast<double>(y - kMargin) / FLineHeight));
    const double column = std::max(0.0, std::round(static_cast<double>(x - kMargin) / FCharWidth));
    return View().OffsetInRow(row, static_cast<std::uint64_t>(column));
  }

  // Dragging past the top or the bottom edge scrolls.
  void Drag(LPARAM point) {
    RECT client{};
    GetClientRect(Window(), &client);
    if (GET_Y_LPARAM(point) < 0) View().ScrollTo(View().Top() - 1);
    if (GET_Y_LPARAM(point) > client.bottom) View().ScrollTo(View().Top() + 1);
    View().MoveCaret(OffsetAt(point), true);
  }

  void Scroll(WORD code) {
    const std::int64_t top = View().Top();
    const int page = View().VisibleRows();
    switch (code) {
      case SB_LINEUP: View().ScrollTo(top - 1); break;
      case SB_LINEDOWN: View().ScrollTo(top + 1); break;
      case SB_PAGEUP: View().ScrollTo(top - page); break;
      case SB_PAGEDOWN: View().ScrollTo(top + page); break;
      case SB_TOP: View().ScrollTo(0); break;
      case SB_BOTTOM: View().ScrollTo(View().Text().RowCount() - 1); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        // The 32-bit position; the message carries 16 bits of it.
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(Window(), SB_VERT, &info)) View().ScrollTo(info.nTrackPos);
        break;
      }
    }
  }

  // The user's lines a notch; a finer wheel adds up to notches.
  void Wheel(int delta) {
    UINT lines = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    if (lines == WHEEL_PAGESCROLL) lines = static_cast<UINT>(View().VisibleRows());
    FWheel += delta;
    const int notches = FWheel / WHEEL_DELTA;
    FWheel -= notches * WHEEL_DELTA;
    View().ScrollTo(View().Top() - static_cast<std::int64_t>(notches) * lines);
  }

  // Carries out a key the pane handles; false for the others.
  bool KeyDown(WPARAM key) {
    const bool ctrl = KeyHeld(VK_CONTROL);
    if (ctrl && (key == 'C' || key == VK_INSERT)) {
      View().Copy();
      return true;
    }
    if (ctrl && key == 'A') {
      View().SelectAll();
      return true;
    }
    static constexpr std::pair<WPARAM, vcl::TLogKey> kKeys[] = {
        {VK_LEFT, vcl::TLogKey::Left}, {VK_RIGHT, vcl::TLogKey::Right},  {VK_UP, vcl::TLogKey::Up},
        {VK_DOWN, vcl::TLogKey::Down}, {VK_PRIOR, vcl::TLogKey::PageUp}, {VK_NEXT, vcl::TLogKey::PageDown},
        {VK_HOME, vcl::TLogKey::Home}, {VK_END, vcl::TLogKey::End}};
    for (const auto& [virtualKey, logKey] : kKeys)
      if (key == virtualKey) {
        View().KeyDown(logKey, KeyHeld(VK_SHIFT), ctrl);
        return true;
      }
    return false;
  }

  // At the mouse, or at the pane's corner when a key asked for it.
  void ContextMenu(LPARAM at) {
    POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (point.x == -1 && point.y == -1) {
      point = {0, 0};
      ClientToScreen(Window(), &point);
    }
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING | (View().HasSelection() ? 0 : MF_GRAYED), kCopy, "&Kopieren\tStrg+C");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | (View().Text().Size() > 0 ? 0 : MF_GRAYED), kSelectAll, "Alles &markieren\tStrg+A");
    const auto chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, Window(), nullptr));
    DestroyMenu(menu);
    if (chosen == kCopy) View().Copy();
    if (chosen == kSelectAll) View().SelectAll();
  }

  vcl::LogView& View() const { return FMemo->View(); }

  TLogMemo* FMemo;
  // What WM_SETFONT gave, fixed-pitch: the control's font once the control sets it.
  HFONT FFont = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
  bool FScrollBar = true;
  int FCharWidth = 8;
  int FLineHeight = 16;
  int FWheel = 0;                // wheel movement short of a notch
  std::vector<INT> FCellWidths;  // kept, so that drawing a line allocates nothing
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewLogMemoWidget(TLogMemo* memo) { return NewWidget<LogPane>(memo); }
