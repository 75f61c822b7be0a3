// "&Einstellungen" > "&Schnittstelle..." on the Windows build: the dialog
// shows modally, and what it applies reaches Serial1 and the selector while
// the open connection stays as it is.
#include "app_fixture.h"
#include "comsetup.h"

namespace {

// Plays the user in the modal settings dialog, then checks what reached the main window. Each test
// hands its steps to WhenDialogShows before it clicks the menu item, because that click returns
// only once the dialog has closed. A timer inside the modal loop finds the form through
// ShownDialog, where null means "not yet", and runs the steps.
TFormCOMSetup* ShownDialog() {
  for (int i = 0; i < Application->ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TFormCOMSetup*>(Application->Components(i)); form && form->Visible()) return form;
  return nullptr;
}

void WhenDialogShows(std::function<void(TFormCOMSetup&)> user) {
  WhenShown(ShownDialog, [user = std::move(user)](TCustomForm& form) { user(static_cast<TFormCOMSetup&>(form)); });
}

TEST(SettingsDialog, OkWhileConnectedMovesTheSelectorAndKeepsTheConnection) {
  Window w({1, 2});
  w.Connect();
  WhenDialogShows([](TFormCOMSetup& d) {
    Pick(d.ComboBoxPort, "COM1");
    Pick(d.ComboBoxBaudrate, "9600");
    Click(d.ButtonOk);
  });
  w->Menu_ExtParameter->Click();

  EXPECT_EQ(w->COMComboBox1->Text(), "COM1");
  EXPECT_EQ(w->Serial1->COMPort(), 1);
  EXPECT_EQ(w->Serial1->Baudrate(), br_009600);
  EXPECT_TRUE(w->Serial1->Active());
  EXPECT_TRUE(w.Receive(2, "still COM2"));

  // The open connection still runs on COM2; the new port takes effect only on opening, so these
  // two clicks close it and open it again on COM1.
  w->ButtonConnect->Click();  // "&Trennen"
  w->ButtonConnect->Click();  // "&Verbinden"
  EXPECT_EQ(w->StatusBar1->SimpleText(), Ansi("Schnittstelle COM1 geöffnet"));
  EXPECT_TRUE(w.Receive(1, "now COM1"));
}

TEST(SettingsDialog, AbortChangesNothing) {
  Window w({1, 2});
  WhenDialogShows([](TFormCOMSetup& d) {
    Pick(d.ComboBoxPort, "COM1");
    Pick(d.ComboBoxBaudrate, "9600");
    Click(d.ButtonAbort);
  });
  w->Menu_ExtParameter->Click();

  EXPECT_EQ(w->COMComboBox1->Text(), "COM2");
  EXPECT_EQ(w->Serial1->COMPort(), 2);
  EXPECT_EQ(w->Serial1->Baudrate(), br_115200);
}

}  // namespace
