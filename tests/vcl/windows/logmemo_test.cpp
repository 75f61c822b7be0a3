// The log memo's pane on a real window: what its core promises (the checks
// the Qt backend's tests run as well), what it draws, and the mouse, the
// keyboard and the clipboard on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../support/logmemo_checks.h"
#include "../../support/pane_on_form.h"
#include "logmemo.h"
#include "win32_test_support.h"

namespace {

// The clipboard's CF_TEXT, or "<none>".
std::string ClipboardText() {
  std::string text = "<none>";
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

void ClearClipboard() {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
}

// Mouse input at a point of window's client area, as the mouse gives it.
void MouseInput(HWND window, POINT at, DWORD buttons) {
  ClientToScreen(window, &at);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
  ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
}

// The bands of pixel rows that hold anything but the background, from their
// first row to their last: the text lines the window shows, as they are on
// the screen.
std::vector<std::pair<int, int>> InkBands(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT client;
  GetClientRect(window, &client);
  HDC screen = GetDC(window);
  const COLORREF background = GetSysColor(COLOR_WINDOW);
  std::vector<std::pair<int, int>> bands;
  bool inBand = false;
  for (int y = 0; y < client.bottom; ++y) {
    bool ink = false;
    for (int x = 0; x < client.right && !ink; ++x) ink = GetPixel(screen, x, y) != background;
    if (ink && !inBand) bands.emplace_back(y, y);
    if (ink) bands.back().second = y;
    inBand = ink;
  }
  ReleaseDC(window, screen);
  return bands;
}

int DrawnLines(HWND window) { return static_cast<int>(InkBands(window).size()); }

// The darkest gray (0 black, 255 white) in a band of window's pixel rows.
int Darkest(HWND window, std::pair<int, int> band) {
  RECT client;
  GetClientRect(window, &client);
  HDC screen = GetDC(window);
  int gray = 255;
  for (int y = band.first; y <= band.second; ++y)
    for (int x = 0; x < client.right; ++x) {
      const COLORREF c = GetPixel(screen, x, y);
      gray = std::min(gray, (GetRValue(c) * 11 + GetGValue(c) * 16 + GetBValue(c) * 5) / 32);
    }
  ReleaseDC(window, screen);
  return gray;
}

class Win32LogMemo : public ::testing::Test {
 protected:
  void SetUp() override {
    memo = PaneOnForm<TLogMemo>(form.get());
    ShowWithKeyboard(form.get());
  }

  TScrollBarProbe BarState() const {
    return [this] {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_ALL;
      GetScrollInfo(memo->Handle(), SB_VERT, &info);
      return TScrollBarState{info.nPos, info.nMax - static_cast<int>(info.nPage) + 1};
    };
  }

  // Ctrl+C typed; true once the clipboard holds expected.
  bool CopiesAs(const std::string& expected) {
    ClearClipboard();
    PressKey('C', {VK_CONTROL});
    return RunUntil([&] { return ClipboardText() == expected; });
  }

  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TLogMemo* memo = nullptr;
};

// The pane asks for "Fixedsys", which Wine lacks: a proportional face in
// the cells would draw "Zähler" unevenly.
TEST_F(Win32LogMemo, ThePaneDrawsWithAFixedPitchFontOfTheHeightItAskedFor) {
  const auto font = reinterpret_cast<HFONT>(SendMessageA(memo->Handle(), WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTA logical{};
  ASSERT_NE(GetObjectA(font, sizeof logical, &logical), 0);
  EXPECT_STREQ(logical.lfFaceName, "Fixedsys");
  EXPECT_EQ(logical.lfHeight, -12);
  HDC dc = GetDC(memo->Handle());
  const HGDIOBJ before = SelectObject(dc, font);
  TEXTMETRICA metrics{};
  ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
  SIZE narrow{}, wide{};
  GetTextExtentPoint32A(dc, "l", 1, &narrow);
  GetTextExtentPoint32A(dc, "W", 1, &wide);
  SelectObject(dc, before);
  ReleaseDC(memo->Handle(), dc);
  // The bit set means a variable pitch.
  EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
  EXPECT_EQ(narrow.cx, wide.cx);
}

TEST_F(Win32LogMemo, LineCountCountsDisplayLinesLessAnEmptyLastOne) { CheckLineCounts(memo); }

TEST_F(Win32LogMemo, LongLinesWrapAtThePanesWidthAndRewrapWhenItChanges) {
  CheckWrapping(
      memo, [] { Application->ProcessMessages(); }, BarState());
}

TEST_F(Win32LogMemo, AppendLeavesTheFirstLineOnTopAndLineScrollPutsTheLastLineThere) {
  CheckAppendAndLineScroll(memo, BarState());
}

TEST_F(Win32LogMemo, AppendedLinesShowAndScrollOutOfView) {
  SetFocus(form->Handle());  // no caret: only text draws
  EXPECT_EQ(DrawnLines(memo->Handle()), 0);
  AnsiString lines;
  for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + "\r\n";
  memo->AppendText(lines);
  const int shown = DrawnLines(memo->Handle());
  EXPECT_GE(shown, 5) << "a pane 120 pixels high shows several lines";
  EXPECT_LT(shown, 40) << "only the lines in view are drawn";
  // The last line with text on top, then two lines back.
  const struct {
    int scroll;
    int drawn;
  } steps[] = {{39, 1}, {-2, 3}, {-37, shown}};
  for (const auto& step : steps) {
    SendMessageA(memo->Handle(), EM_LINESCROLL, 0, step.scroll);
    EXPECT_EQ(DrawnLines(memo->Handle()), step.drawn) << "after scrolling by " << step.scroll;
  }
}

// Past the ceiling the first line is the notice, drawn in the gray of text
// that was not received; received lines keep the text's color.
TEST_F(Win32LogMemo, PastItsCeilingTheNoticeIsTheFirstLineAndGray) {
  SetFocus(form->Handle());  // no caret: only text draws
  CheckPastTheCeiling(memo, BarState());
  memo->ScrollLines(-memo->TopLine());
  const std::vector<std::pair<int, int>> bands = InkBands(memo->Handle());
  ASSERT_GE(bands.size(), 2u);
  EXPECT_LT(Darkest(memo->Handle(), bands[1]), 60) << "a received line";
  EXPECT_GT(Darkest(memo->Handle(), bands[0]), Darkest(memo->Handle(), bands[1]) + 60) << "the notice";
}

TEST_F(Win32LogMemo, MouseAndKeysSelectAndCtrlCCopiesTheCodePageBytes) {
  memo->SetText("\x80 first\r\nsecond \xE4\r\nthird");
  HWND pane = memo->Handle();
  // A click left of the first line's text, then Shift+End and Shift+Down.
  MouseInput(pane, {1, 6}, MOUSEEVENTF_LEFTDOWN);
  MouseInput(pane, {1, 6}, MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(RunUntil([&] { return GetFocus() == pane; })) << "a click focuses the pane";
  PressKey(VK_END, {VK_SHIFT});
  EXPECT_TRUE(CopiesAs("\x80 first")) << ClipboardText();
  PressKey(VK_DOWN, {VK_SHIFT});  // keeps the column
  EXPECT_TRUE(CopiesAs("\x80 first\r\nsecond ")) << ClipboardText();
  PressKey(VK_END, {VK_SHIFT});
  EXPECT_TRUE(CopiesAs("\x80 first\r\nsecond \xE4")) << ClipboardText();
  // Dragging from the start to below the text selects it all.
  RECT client;
  GetClientRect(pane, &client);
  MouseInput(pane, {1, 6}, MOUSEEVENTF_LEFTDOWN);
  MouseInput(pane, {client.right - 2, client.bottom - 2}, 0);
  MouseInput(pane, {client.right - 2, client.bottom - 2}, MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(CopiesAs("\x80 first\r\nsecond \xE4\r\nthird")) << ClipboardText();
  // Ctrl+Home ends the selection; Ctrl+A selects all of it again.
  PressKey(VK_HOME, {VK_CONTROL});
  PressKey('A', {VK_CONTROL});
  EXPECT_TRUE(CopiesAs("\x80 first\r\nsecond \xE4\r\nthird")) << ClipboardText();
}

}  // namespace
