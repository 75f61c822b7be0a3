// SendMessageA over the layer's window table.
#include <gtest/gtest.h>

#include <vector>

#include "win32.h"
#include "window_table.h"

namespace {

struct Message {
  HWND window;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

TEST(WindowMessages, SendMessageACallsTheWindowsProcedureAndReturnsItsResult) {
  std::vector<Message> received;
  const HWND window = win32windows::Register([&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    received.push_back({h, msg, w, l});
    return 42;
  });
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageA(window, EM_LINESCROLL, 0, -3), 42);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].window, window);
  EXPECT_EQ(received[0].msg, 0x00B6u);
  EXPECT_EQ(received[0].wParam, 0u);
  EXPECT_EQ(received[0].lParam, -3);
  EXPECT_TRUE(win32windows::Unregister(window));
}

TEST(WindowMessages, AWindowThatIsGoneOrNeverWasFailsWithInvalidWindowHandle) {
  int calls = 0;
  const HWND gone = win32windows::Register([&](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return ++calls; });
  ASSERT_TRUE(win32windows::Unregister(gone));
  EXPECT_FALSE(win32windows::Unregister(gone));
  const HWND next = win32windows::Register([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
  EXPECT_NE(next, gone) << "handles are never reused";
  for (HWND window : {gone, static_cast<HWND>(nullptr), reinterpret_cast<HWND>(0x1234)}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(SendMessageA(window, EM_LINESCROLL, 0, 1), 0);
    EXPECT_EQ(GetLastError(), 1400u);
  }
  EXPECT_EQ(calls, 0);
  win32windows::Unregister(next);
}

TEST(WindowMessages, AProcedureMayUnregisterItsOwnWindow) {
  HWND window = nullptr;
  window = win32windows::Register(
      [&](HWND h, UINT, WPARAM, LPARAM) -> LRESULT { return win32windows::Unregister(h) ? 7 : -1; });
  EXPECT_EQ(SendMessageA(window, EM_LINESCROLL, 0, 0), 7);
  EXPECT_EQ(SendMessageA(window, EM_LINESCROLL, 0, 0), 0);
}

}  // namespace
