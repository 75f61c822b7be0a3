// A board unplugged before the start or while connected: the window and the
// trace (QUORVEL_TRACE=1) say what happened, each once, and "&Verbinden"
// works again once the board is back.
#include <gmock/gmock.h>

#include <sstream>

#include "app_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Traces what the window and the layer below it write meanwhile.
class Unplugged : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QUORVEL_TRACE", "1", 1);
    ::testing::internal::CaptureStderr();
  }
  void TearDown() override {
    if (FCapturing) ::testing::internal::GetCapturedStderr();
    unsetenv("QUORVEL_TRACE");
  }
  // The trace's lines so far (the layer's "... -> code" and the window's
  // own), without what Qt writes; ends the capture.
  std::vector<std::string> TraceLines() {
    FCapturing = false;
    std::istringstream text(::testing::internal::GetCapturedStderr());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
      if (line.find(" -> ") != std::string::npos || line.starts_with("&Verbinden")) lines.push_back(line);
    return lines;
  }

 private:
  bool FCapturing = true;
};

TEST_F(Unplugged, BeforeTheStartTheProbeSaysWhichPortItHidesAndWhy) {
  MappedPorts boards({1, 2});
  const std::string missing = boards.Unplug(2);
  ProbePorts();  // as the program's start finds it
  TForm1 form(nullptr);
  form.Show();
  EXPECT_EQ(form.COMComboBox1->Text(), "COM1");
  EXPECT_EQ(form.Serial1->COMPort(), 0);

  form.ButtonConnect->Click();
  EXPECT_FALSE(form.Serial1->Active());
  EXPECT_EQ(form.StatusBar1->SimpleText(), "Schnittstelle geschlossen");
  EXPECT_THAT(TraceLines(),
              ElementsAre("GetDefaultCommConfigA COM2: " + missing + ": No such file or directory -> 2",
                          "&Verbinden: no port chosen yet (pick one in the selector or in Einstellungen > "
                          "Schnittstelle...)"));
}

TEST_F(Unplugged, WhileConnectedTheWindowClosesThePortAndOpensItAgainOnceTheBoardIsBack) {
  Window w({2});
  w.Connect();
  ASSERT_TRUE(w.Receive(2, "hello\r\n"));
  const std::string missing = w.Unplug(2);

  ASSERT_TRUE(Eventually([&] { return !w->Serial1->Active(); })) << "the window never noticed";
  EXPECT_EQ(w->ButtonConnect->Caption(), "&Verbinden");
  EXPECT_EQ(w->StatusBar1->SimpleText(), Ansi("Schnittstelle geschlossen – Gerät nicht mehr verbunden"));
  EXPECT_FALSE(w->Timer1rx->Enabled());
  EXPECT_FALSE(w->MemoTrm->Enabled());
  EXPECT_TRUE(w->Btn_flash->Enabled());
  EXPECT_EQ(w->MemoRec->Text(), "hello\r\n");  // what came stays

  w->ButtonConnect->Click();  // still unplugged
  EXPECT_FALSE(w->Serial1->Active());
  EXPECT_EQ(w->StatusBar1->SimpleText(), "Schnittstelle geschlossen");

  w.Replug(2);
  w.Connect();
  EXPECT_EQ(w->StatusBar1->SimpleText(), Ansi("Schnittstelle COM2 geöffnet"));
  EXPECT_TRUE(w.Receive(2, "back"));
  EXPECT_THAT(TraceLines(), ElementsAre(MatchesRegex("COM2: device gone \\((hang-up|read)\\).* -> 1167"),
                                        "CreateFileA COM2: open " + missing + ": No such file or directory -> 2"));
}

}  // namespace
