// The spin button on a real window: its arrows clicked with the mouse, and
// the Up and Down keys while it has the focus.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "spin.h"
#include "win32_test_support.h"

namespace {

// A click at a point of window's client area, as the mouse gives it.
void ClickAt(HWND window, POINT at) {
  // SendInput takes screen positions, so the client point is converted first.
  ClientToScreen(window, &at);
  INPUT inputs[2] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_MOUSE;
    // Absolute mouse input runs from 0 to 65535 across the primary screen, whatever its
    // resolution. Dividing by the width less one maps the last pixel exactly: on a screen 1024
    // wide, x = 1023 gives 65535.
    input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  }
  inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
  ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
}

TEST(Win32SpinButton, ArrowsAndKeysFireTheirEvents) {
  auto form = std::make_unique<TForm>(nullptr);
  auto* spin = CreateControl<TSpinButton>(form.get(), "SpinButton1", form.get(), {65, 32, 20, 21});
  int ups = 0;
  int downs = 0;
  // Only an event sent by the spin button itself counts. With another sender the count stays put
  // and the wait below runs out.
  spin->OnUpClick = [&](TObject* sender) { ups += sender == spin; };
  spin->OnDownClick = [&](TObject* sender) { downs += sender == spin; };
  // Injected keys go to the foreground window, so the form must have the keyboard before the first
  // case runs.
  ShowWithKeyboard(form.get());
  const struct {
    const char* what;
    std::function<void()> press;
    bool up;
  } cases[] = {{"a click on the upper arrow",
                [&] {
                  // The button is 21 pixels high: y = 3 falls in its upper half, y = 18 in the
                  // next case in its lower.
                  ClickAt(spin->Handle(), {10, 3});
                },
                true},
               {"a click on the lower arrow",
                [&] {
                  ClickAt(spin->Handle(), {10, 18});
                },
                false},
               {"the Up key",
                [&] {
                  spin->SetFocus();
                  PressKey(VK_UP);
                },
                true},
               {"the Down key",
                [&] {
                  spin->SetFocus();
                  PressKey(VK_DOWN);
                },
                false}};
  for (const auto& c : cases) {
    const int upsBefore = ups;
    const int downsBefore = downs;
    c.press();
    int& fired = c.up ? ups : downs;
    const int firedBefore = c.up ? upsBefore : downsBefore;
    // SendInput only queues the input; the event fires while RunUntil processes messages, so the
    // counter cannot be checked right after press().
    EXPECT_TRUE(RunUntil([&] { return fired > firedBefore; })) << c.what;
    EXPECT_EQ(c.up ? downs : ups, c.up ? downsBefore : upsBefore) << c.what << " fired the other arrow's event";
  }
}

}  // namespace
