// Received bytes in the receive pane: how they show and where the pane
// scrolls to (EM_LINESCROLL sent to the pane's window). Backend-neutral: built
// by both builds, over the Wine harness's cables on Windows.
#include "app_fixture.h"

namespace {

class ReceivePane : public ::testing::Test {
 protected:
  void SetUp() override { w.Connect(); }
  Window w{BoardOnCom2};
};

struct ReceiveCase {
  const char* name;
  std::vector<std::string> reads;  // each sent once the previous one was received
  std::string shown;               // the pane's text, line breaks as CR LF
};

void PrintTo(const ReceiveCase& c, std::ostream* os) { *os << c.name; }

class Receiving : public ReceivePane, public ::testing::WithParamInterface<ReceiveCase> {};

TEST_P(Receiving, PaneShowsReadsWithCrLfLineBreaks) {
  std::int32_t total = 0;
  for (const std::string& read : GetParam().reads) {
    ASSERT_TRUE(w.Receive(2, read));
    total += static_cast<std::int32_t>(read.size());
  }
  EXPECT_EQ(w->MemoRec->Text(), GetParam().shown);
  EXPECT_EQ(w->ReceivedCount(), total);
  EXPECT_EQ(w->StatusBar1->SimpleText(), std::to_string(total) + " Zeichen empfangen");
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, Receiving,
    ::testing::Values(ReceiveCase{"CrLfKept_LoneCrAndLfMadeCrLf", {"1\r2\n3\r\n"}, "1\r\n2\r\n3\r\n"},
                      ReceiveCase{"LfCrIsTwoBreaks", {"x\n\ry"}, "x\r\n\r\ny"},
                      ReceiveCase{"CrEndingAReadAndLfStartingTheNextGiveAnEmptyLine", {"a\r", "\nb"}, "a\r\n\r\nb"},
                      ReceiveCase{"BytesAfterANulShowTheNulDoesNot", {"ab\0cd\r\n"s, "e\0"s, "f"}, "abcd\r\nef"},
                      ReceiveCase{"NulsBetweenCrAndLfLeaveOneBreak", {"a\r\0\0\nb"s}, "a\r\nb"},
                      ReceiveCase{"HighBytesAsWindows1252", {"\x80\xE4\xFC\xFF\x81"}, "\x80\xE4\xFC\xFF\x81"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceivePane, LastLineWithTextIsScrolledToTheTop) {
  std::string sixty;
  for (int i = 1; i <= 60; ++i) sixty += "line " + std::to_string(i) + "\r\n";
  const struct {
    std::string read;
    const char* top;
  } steps[] = {{sixty, "line 60"}, {"line 61\r\nline 62", "line 62"}, {"\r\n", "line 62"}};
  for (const auto& step : steps) {
    ASSERT_TRUE(w.Receive(2, step.read));
    const int top = w->MemoRec->TopLine();
    EXPECT_EQ(top, w->MemoRec->LineCount() - 1);
    EXPECT_EQ(w->MemoRec->Lines()->Strings(top), step.top);
  }
}

// A line longer than the pane is wide counts its display lines, and its last
// one is what the pane shows at the top.
TEST_F(ReceivePane, WrappedLastLineShowsItsLastDisplayLineOnTop) {
  ASSERT_TRUE(w.Receive(2, "short\n"));
  std::string longLine;
  for (int i = 0; i < 200; ++i) longLine += std::to_string(10000 + i);
  ASSERT_TRUE(w.Receive(2, longLine + "\n"));
  const int lines = w->MemoRec->LineCount();
  EXPECT_GT(lines, 3);
  AnsiString joined;
  for (int i = 1; i < lines; ++i) joined += w->MemoRec->Lines()->Strings(i);
  EXPECT_EQ(joined, longLine);
  const int top = w->MemoRec->TopLine();
  EXPECT_EQ(top, lines - 1);
  EXPECT_FALSE(w->MemoRec->Lines()->Strings(top).empty());
}

}  // namespace
