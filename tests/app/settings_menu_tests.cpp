// "&Einstellungen" > "&Schnittstelle...": the dialog edits Serial1's settings,
// the selector follows the chosen port, and an open connection stays as it is.
#include <termios.h>

#include "app_fixture.h"
#include "dialog_user.h"

namespace {

// Both ends of a pseudo-terminal share one set of line settings, so the board's end shows the
// speed the program set on its own end.
speed_t LineSpeed(PtyPort& board) {
  termios t{};
  EXPECT_EQ(tcgetattr(board.Master(), &t), 0);
  return cfgetospeed(&t);
}

TEST(SettingsMenu, OkWhileConnectedMovesTheSelectorAndKeepsTheConnection) {
  Window w({2, 5});
  w.Connect();
  const speed_t before = LineSpeed(w.Board(2));

  // Set up before the menu click, because the checks after that click already expect the dialog to
  // be finished.
  WhenDialogShows([](TFormCOMSetup& d) {
    Pick(d.ComboBoxPort, "COM5");
    Pick(d.ComboBoxBaudrate, "9600");
    Click(d.ButtonOk);
  });
  w->Menu_ExtParameter->Click();

  EXPECT_EQ(w->COMComboBox1->Text(), "COM5");
  EXPECT_EQ(w->Serial1->COMPort(), 5);
  EXPECT_EQ(w->Serial1->Baudrate(), br_009600);
  EXPECT_TRUE(w->Serial1->Active());
  // Baudrate already reads 9600, but the open line must keep its old speed until the port is
  // opened again.
  EXPECT_EQ(LineSpeed(w.Board(2)), before);
  EXPECT_TRUE(w.Receive(2, "still COM2"));

  w->ButtonConnect->Click();  // "&Trennen"
  w->ButtonConnect->Click();  // "&Verbinden"
  EXPECT_EQ(w->StatusBar1->SimpleText(), Ansi("Schnittstelle COM5 geöffnet"));
  EXPECT_EQ(LineSpeed(w.Board(5)), B9600);
}

TEST(SettingsMenu, CancelChangesNothing) {
  Window w({2, 5});
  WhenDialogShows([](TFormCOMSetup& d) {
    // Both picks differ from the starting values, COM2 and 115200, so a setting taken over despite
    // the cancel would show below.
    Pick(d.ComboBoxPort, "COM5");
    Pick(d.ComboBoxBaudrate, "9600");
    Click(d.ButtonAbort);
  });
  w->Menu_ExtParameter->Click();

  EXPECT_EQ(w->COMComboBox1->Text(), "COM2");
  EXPECT_EQ(w->Serial1->COMPort(), 2);
  EXPECT_EQ(w->Serial1->Baudrate(), br_115200);
}

}  // namespace
