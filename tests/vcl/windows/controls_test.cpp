// Standard controls on real Win32 windows, driven by the keyboard: what a
// memo hands OnKeyPress and what a combo box reports as the user's choice.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "counting_combo.h"
#include "forms.h"
#include "pane_on_form.h"
#include "stdctrls.h"
#include "wait_until.h"
#include "win32_test_support.h"

namespace {

TEST(Win32Memo, KeyPressGetsTheFrameworksCharacterThenTheMemoHandlesTheKey) {
  auto form = std::make_unique<TForm>(nullptr);
  auto* memo = CreateControl<TMemo>(form.get(), "Memo", form.get(), {8, 8, 200, 100});
  std::vector<int> keys;
  memo->OnKeyPress = [&](TObject* sender, char& key) {
    EXPECT_EQ(sender, memo);
    keys.push_back(static_cast<unsigned char>(key));
    if (key == 'x') key = 0;  // swallowed
  };
  ASSERT_NO_FATAL_FAILURE(ShowWithKeyboard(form.get()));
  memo->SetFocus();

  struct {
    WORD key;
    std::initializer_list<WORD> modifiers;
    int character;
  } const presses[] = {
      {'A', {}, 'a'}, {'B', {VK_SHIFT}, 'B'}, {'X', {}, 'x'}, {VK_RETURN, {}, 13},
      {'C', {}, 'c'}, {VK_BACK, {}, 8},       {'D', {}, 'd'}, {VK_RETURN, {VK_CONTROL}, 10},
  };
  std::vector<int> expected;
  for (const auto& press : presses) {
    PressKey(press.key, press.modifiers);
    expected.push_back(press.character);
    EXPECT_TRUE(RunUntil([&] { return keys.size() == expected.size(); }));
  }
  EXPECT_EQ(keys, expected);
  // x swallowed, Backspace took c back, Ctrl+Enter broke the line as well.
  EXPECT_EQ(memo->Text(), "aB\r\nd\r\n");
}

TEST(Win32Memo, WithoutWantReturnsEnterPressesTheFormsDefaultButton) {
  auto form = std::make_unique<TForm>(nullptr);
  auto* memo = CreateControl<TMemo>(form.get(), "Memo", form.get(), {8, 8, 200, 100});
  memo->SetWantReturns(false);
  auto* button = CreateControl<TButton>(form.get(), "Send", form.get(), {8, 120, 75, 25});
  button->SetDefault(true);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  ASSERT_NO_FATAL_FAILURE(ShowWithKeyboard(form.get()));
  memo->SetFocus();
  PressKey(VK_RETURN);
  EXPECT_TRUE(RunUntil([&] { return clicks == 1; }));
  EXPECT_EQ(memo->Text(), "");
}

void PutOnClipboard(const std::string& text, HWND owner) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
  GlobalUnlock(memory);
  EXPECT_NE(SetClipboardData(CF_TEXT, memory), nullptr);
  CloseClipboard();
}

// A megabyte of one word (a hex dump without spaces, say) pasted into the
// pane: the paste, a key typed after it and clearing the pane end long before
// the deadline. The edit control lays a line out in time quadratic in its
// length, so the pane takes the pasted line's first kLongestPastedLine
// characters.
TEST(Win32Memo, PastingAMegabyteWordLeavesTheWindowAnswering) {
  constexpr std::size_t kSize = 1 << 20;
  auto form = std::make_unique<TForm>(nullptr);
  auto* memo = PaneOnForm<TMemo>(form.get());
  std::vector<int> keys;
  memo->OnKeyPress = [&](TObject*, char& key) { keys.push_back(static_cast<unsigned char>(key)); };
  ASSERT_NO_FATAL_FAILURE(ShowWithKeyboard(form.get()));
  memo->SetFocus();
  ASSERT_NO_FATAL_FAILURE(PutOnClipboard(std::string(kSize, 'x'), form->Handle()));
  std::atomic<bool> answered{false};
  bool inTime = false;
  std::thread watchdog([&] { inTime = WaitUntil([&] { return answered.load(); }); });
  SendMessageA(memo->Handle(), WM_PASTE, 0, 0);
  PressKey('A');
  const bool typed = RunUntil([&] { return !keys.empty(); });
  const std::string held = memo->Text();
  memo->Clear();  // as connecting does
  answered = true;
  watchdog.join();
  EXPECT_TRUE(inTime) << "the window did not answer before the deadline";
  EXPECT_TRUE(typed);
  EXPECT_EQ(keys, std::vector<int>{'a'});
  EXPECT_EQ(held, std::string(TMemo::kLongestPastedLine, 'x') + "a");
  EXPECT_EQ(memo->Text(), "");
}

TEST(Win32ComboBox, TheUsersChoiceCallsChangeOnceAndTheProgramsNever) {
  struct {
    const char* how;
    std::vector<std::pair<WORD, std::initializer_list<WORD>>> keys;
    int index;
  } const choices[] = {
      {"Down in the closed box", {{VK_DOWN, {}}}, 2},
      {"from the dropped-down list", {{VK_F4, {}}, {VK_DOWN, {}}, {VK_RETURN, {}}}, 2},
  };
  for (const auto& choice : choices) {
    SCOPED_TRACE(choice.how);
    auto form = std::make_unique<TForm>(nullptr);
    auto* combo = CreateControl<TCountingCombo>(form.get(), "Combo", form.get(), {8, 8, 120, 21});
    combo->SetStyle(csDropDownList);
    for (const char* item : {"COM1", "COM2", "COM3"}) combo->Items()->Add(item);
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->changes, 0);
    int drops = 0;
    combo->OnDropDown = [&](TObject*) { ++drops; };
    ASSERT_NO_FATAL_FAILURE(ShowWithKeyboard(form.get()));
    combo->SetFocus();
    for (const auto& [key, modifiers] : choice.keys) PressKey(key, modifiers);
    EXPECT_TRUE(RunUntil([&] { return combo->changes > 0; }));
    // Whatever else is still queued runs too.
    RunUntil([&] { return !SendMessageA(combo->Handle(), CB_GETDROPPEDSTATE, 0, 0); });
    Application->ProcessMessages();
    EXPECT_EQ(combo->changes, 1);
    EXPECT_EQ(combo->ItemIndex(), choice.index);
    EXPECT_EQ(combo->Text(), "COM3");
    EXPECT_EQ(drops, choice.keys.size() > 1 ? 1 : 0);
  }
}

}  // namespace
