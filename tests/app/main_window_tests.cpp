// Start-up, the stored description, and the window's Closed and Open states.
#include "app_fixture.h"

namespace {

// One start of the program: the COM ports that have a board, and what the window shows before and
// after the first press of the connect button.
struct StartCase {
  const char* name;
  std::vector<int> boards;
  const char* selectorEntry;
  // 0 when no port was chosen at the start, although the selector still shows an entry.
  int comPort;
  const char* statusAfterConnect;
};

// GoogleTest finds this by the argument's type and prints the case's name in failures instead of
// the bytes of the struct.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartUp : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUp, SelectorPortAndFirstConnect) {
  const StartCase& c = GetParam();
  Window w(c.boards);
  EXPECT_EQ(w->StatusBar1->SimpleText(), Ansi("Bereit – Schnittstelle wählen und verbinden"));
  EXPECT_EQ(w->COMComboBox1->Text(), c.selectorEntry);
  EXPECT_EQ(w->Serial1->COMPort(), c.comPort);

  w->ButtonConnect->Click();
  EXPECT_EQ(w->StatusBar1->SimpleText(), Ansi(c.statusAfterConnect));
  // With no port chosen, the click changes the status text but opens nothing.
  EXPECT_EQ(w->Serial1->Active(), c.comPort != 0);
}

INSTANTIATE_TEST_SUITE_P(Com2, StartUp,
                         ::testing::Values(StartCase{"Present", {2}, "COM2", 2, "Schnittstelle COM2 geöffnet"},
                                           StartCase{"Absent", {}, "COM3", 0, "Schnittstelle geschlossen"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The form is created directly and never shown, so the sizes are those it has right after
// construction.
TEST(Description, StoredClientSize) {
  MappedPorts boards(BoardOnCom2);
  TForm1 form(nullptr);
  EXPECT_EQ(form.ClientWidth(), 632);
  EXPECT_EQ(form.ClientHeight(), 402);
}

TEST(Description, WindowMenuAndSerialSettings) {
  Window w(BoardOnCom2);
  EXPECT_EQ(w->Caption(), "Quorvel");
  EXPECT_EQ(w->ActiveControl(), w->ButtonConnect);

  TMenuItem* bar = w->MainMenu1->Items();
  // Stops here on a wrong count, since the lines below index all three entries.
  ASSERT_EQ(bar->Count(), 3);
  EXPECT_EQ(bar->Items(0)->Caption(), "&Datei");
  EXPECT_EQ(bar->Items(0)->Items(0)->Caption(), "Programm &beenden");
  EXPECT_EQ(bar->Items(1)->Caption(), "&Einstellungen");
  EXPECT_EQ(bar->Items(1)->Items(0)->Caption(), "&Schnittstelle...");
  EXPECT_EQ(bar->Items(2)->Caption(), Ansi("&Über..."));
  EXPECT_EQ(bar->Items(2)->Count(), 0);

  TSerial* s = w->Serial1;
  EXPECT_EQ(s->Baudrate(), br_115200);
  EXPECT_EQ(s->DataBits(), db_8);
  EXPECT_EQ(s->ParityBit(), none);
  EXPECT_EQ(s->StopBits(), sb_1);
  EXPECT_TRUE(s->HandshakeXOnXOff());
  EXPECT_FALSE(s->HandshakeRtsCts());
  EXPECT_EQ(s->EventChar(), 10);
  EXPECT_EQ(s->XOffLimit(), 1600);
  EXPECT_EQ(s->XOnLimit(), 400);
  EXPECT_EQ(s->EventMask(), 0u);  // no handler assigned: no event thread
  EXPECT_EQ(w->Timer1rx->Interval(), 300u);
  EXPECT_EQ(w->CB_dtr->Hint(), Ansi("resetet avr bei öffnen des Terminals"));
  EXPECT_TRUE(w->CB_dtr->ShowHint());
}

// One row per state, as ButtonConnectClick sets it up on entry.
struct StateRow {
  const char* caption;
  bool open;
  const char* status;
};

// The receive timer and the send pane are enabled only while the port is open, and the hex and
// flash buttons only while it is closed. The port selector and Button1 stay enabled in both
// states.
void ExpectState(Window& w, const StateRow& row) {
  EXPECT_EQ(w->ButtonConnect->Caption(), row.caption);
  EXPECT_EQ(w->Serial1->Active(), row.open);
  EXPECT_EQ(w->Timer1rx->Enabled(), row.open);
  EXPECT_EQ(w->MemoTrm->Enabled(), row.open);
  EXPECT_EQ(w->Button_hex->Enabled(), !row.open);
  EXPECT_EQ(w->Btn_flash->Enabled(), !row.open);
  EXPECT_TRUE(w->COMComboBox1->Enabled());
  EXPECT_TRUE(w->Button1->Enabled());
  EXPECT_EQ(w->StatusBar1->SimpleText(), Ansi(row.status));
}

// The state after a disconnect or a failed opening. A fresh window differs from it only in the
// status text, so the test below writes that row out.
const StateRow kClosed{"&Verbinden", false, "Schnittstelle geschlossen"};
const StateRow kOpen{"&Trennen", true, "Schnittstelle COM2 geöffnet"};

TEST(States, ConnectAndDisconnectSetUpEachStateAndResetTheCounters) {
  Window w(BoardOnCom2);
  // Gives the receive pane some text, so that the empty pane after connecting shows it was
  // cleared.
  w->MemoRec->SetText("start lines\r\n");
  ExpectState(w, {"&Verbinden", false, "Bereit – Schnittstelle wählen und verbinden"});

  w.Connect();
  ExpectState(w, kOpen);
  EXPECT_EQ(w->MemoRec->Text(), "");
  EXPECT_EQ(w->MemoTrm->Text(), "");

  TypeLetters(w->MemoTrm, "x");
  ASSERT_TRUE(w.Receive(2, "answer\r\n"));
  EXPECT_EQ(w->SentCount(), 1);
  // Six letters and the two line end characters: the counter takes every byte received.
  EXPECT_EQ(w->ReceivedCount(), 8);

  w->ButtonConnect->Click();
  ExpectState(w, kClosed);
  // Disconnecting resets the counters but leaves both panes readable; their text goes only with
  // the next successful opening, as the second Connect shows.
  EXPECT_EQ(w->SentCount(), 0);
  EXPECT_EQ(w->ReceivedCount(), 0);
  EXPECT_EQ(w->MemoRec->Text(), "answer\r\n");
  EXPECT_EQ(w->MemoTrm->Text(), "x");

  w.Connect();
  ExpectState(w, kOpen);
  EXPECT_EQ(w->MemoRec->Text(), "");
  EXPECT_EQ(w->MemoTrm->Text(), "");
}

// No board is linked, so the click fails to open a port. The text survives because the panes are
// cleared only when an opening succeeds.
TEST(States, FailedOpeningStaysClosedAndKeepsBothPanes) {
  Window w({});
  w->MemoRec->SetText("start lines\r\n");
  w->ButtonConnect->Click();
  ExpectState(w, kClosed);
  EXPECT_EQ(w->SentCount(), 0);
  EXPECT_EQ(w->ReceivedCount(), 0);
  EXPECT_EQ(w->MemoRec->Text(), "start lines\r\n");
}

TEST(States, DtrBoxChangesOnlyTheFlagForTheNextOpening) {
  Window w(BoardOnCom2);
  w.Connect();
  w->CB_dtr->SetChecked(true);
  EXPECT_TRUE(w->Serial1->DTRActive());
  // Setting the box doesn't close or reopen the port that is in use.
  EXPECT_TRUE(w->Serial1->Active());
  w->CB_dtr->SetChecked(false);
  EXPECT_FALSE(w->Serial1->DTRActive());
}

TEST(States, ExitClosesTheMainWindow) {
  Window w(BoardOnCom2);
  w->Menu_Exit->Click();
  // Closing hides the form but doesn't destroy it here, so it can still be asked.
  EXPECT_FALSE(w->Visible());
}

}  // namespace
