// The status bar on a real window: docked along its form's bottom edge,
// showing its simple text.
#include <gtest/gtest.h>

#include "win32.h"

#include <commctrl.h>

#include <memory>
#include <string>

#include "comctrls.h"
#include "win32_test_support.h"

namespace {

// A bar in simple mode gives its one text as its first pane.
std::string SimpleText(HWND bar) {
  EXPECT_TRUE(SendMessageA(bar, SB_ISSIMPLE, 0, 0));
  char text[256] = {};
  SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  return text;
}

TEST(Win32StatusBar, DocksAlongTheBottomAndShowsTheSimpleTextInSimpleMode) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetClientWidth(400);
  form->SetClientHeight(300);
  auto* bar = CreateControl<TStatusBar>(form.get(), "StatusBar1", form.get(), {0, 281, 400, 19});
  form->Show();
  const struct {
    bool simple;
    AnsiString text;
    int width, height;  // the form's client area
    std::string shown;
  } cases[] = {{true,
                "Schnittstelle ge\xF6"
                "ffnet",
                500, 260,
                "Schnittstelle ge\xF6"
                "ffnet"},
               {false, "Schnittstelle geschlossen", 320, 200, ""},
               {true, "Bereit", 400, 300, "Bereit"}};
  for (const auto& c : cases) {
    bar->SetSimplePanel(c.simple);
    bar->SetSimpleText(c.text);
    form->SetClientWidth(c.width);
    form->SetClientHeight(c.height);
    EXPECT_TRUE(RunUntil([&] { return bar->Width() == c.width; })) << bar->Width();
    EXPECT_EQ(bar->Left(), 0);
    EXPECT_EQ(bar->Top() + bar->Height(), c.height);
    EXPECT_EQ(bar->Height(), 19);
    EXPECT_EQ(SimpleText(bar->Handle()), c.shown);
  }
}

}  // namespace
