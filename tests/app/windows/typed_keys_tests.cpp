// Typed keys on the Windows build: keys from the keyboard's input queue
// (SendInput) in the send pane go out on the port at once, as code-page bytes.
#include "app_fixture.h"

namespace {

class TypedKeys : public ::testing::Test {
 protected:
  void SetUp() override { w.Connect(); }
  Window w{BoardOnCom2};
};

TEST_F(TypedKeys, GoOutAtOnceAsCodePageBytes) {
  const struct {
    const char* name;
    std::vector<KeyStroke> keys;  // from the keyboard
    char character;               // else a character without a key of its own
    std::string sent;
  } cases[] = {
      {"letters and Enter", {{'A'}, {'B'}, {VK_RETURN}}, 0, "ab\r\n"},
      {"Ctrl+Enter", {{VK_RETURN, true}}, 0, "\n"},
      {"Backspace", {{VK_BACK}}, 0, "\b"},
      {"a-umlaut", {}, '\xE4', "\xE4"},
      {"euro", {}, '\x80', "\x80"},
  };
  std::int32_t total = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.keys.empty())
      TypeCharacter(w->MemoTrm, c.character);
    else
      PressKeys(w->MemoTrm, c.keys);
    EXPECT_EQ(w.Board(2).Receive(c.sent.size()), c.sent);
    total += static_cast<std::int32_t>(c.sent.size());
    EXPECT_TRUE(Eventually([&] { return w->SentCount() == total; })) << w->SentCount();
    EXPECT_EQ(w->StatusBar1->SimpleText(), std::to_string(total) + " Zeichen gesendet");
  }
}

}  // namespace
