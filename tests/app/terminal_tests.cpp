// Terminal traffic: typed keys out on the port, and what the pane copies of
// received bytes (what it shows: receive_pane_tests.cpp).
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "app_fixture.h"

namespace {

class Terminal : public ::testing::Test {
 protected:
  void SetUp() override { w.Connect(); }
  Window w{{2}};
};

struct KeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  const char* text;  // UTF-8, as the keyboard gives it
  std::string sent;
};

TEST_F(Terminal, TypedKeysGoOutAtOnceAsCodePageBytes) {
  const KeyCase cases[] = {
      {"letter", Qt::Key_A, Qt::NoModifier, "a", "a"},
      {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", "\r\n"},
      {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, "", "\n"},
      {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", "\b"},
      {"a-umlaut", Qt::Key_Adiaeresis, Qt::NoModifier, "ä", "\xE4"},
      {"euro", Qt::Key_unknown, Qt::NoModifier, "€", "\x80"},
  };
  std::int32_t total = 0;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    PressKey(WidgetOf(w->MemoTrm), c.key, c.modifiers, QString::fromUtf8(c.text));
    EXPECT_EQ(w.Board(2).Receive(c.sent.size()), c.sent);
    total += static_cast<std::int32_t>(c.sent.size());
    EXPECT_EQ(w->SentCount(), total);
    EXPECT_EQ(w->StatusBar1->SimpleText(), std::to_string(total) + " Zeichen gesendet");
  }
  // The pane handled each key as usual: Enter and Ctrl+Enter began lines,
  // Backspace took the second line break back.
  EXPECT_EQ(w->MemoTrm->Text(), "a\r\n" + Ansi("ä€"));
}

TEST_F(Terminal, HighBytesShowAsTheirCodePageCharactersAndCopyAsThem) {
  ASSERT_TRUE(w.Receive(2, "\x80\xE4\xDF\r\nok"));
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(WidgetOf(w->MemoRec), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(WidgetOf(w->MemoRec), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("€äß\nok"));
}

}  // namespace
