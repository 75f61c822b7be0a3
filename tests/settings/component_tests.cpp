// TSerExtDlg: a serial's settings through the dialog and back, the dialog
// worked by a user on its real widgets.
#include <termios.h>

#include <tuple>

#include "serextdlg.h"
#include "settings_fixture.h"

namespace {

// Every property of the serial that a form description can set.
auto Properties(const TSerial& s) {
  // The tuple deduces value types, so it is a snapshot that later setter calls do not alter. Two
  // snapshots compare with ==, which makes an unwanted change to a property listed here visible.
  return std::tuple(s.COMPort(), s.Baudrate(), s.DataBits(), s.ParityBit(), s.ParityCheck(), s.StopBits(),
                    s.BufSizeRec(), s.BufSizeTrm(), s.HandshakeRtsCts(), s.HandshakeDtrDsr(), s.HandshakeXOnXOff(),
                    s.RTSActive(), s.DTRActive(), s.XOnChar(), s.XOffChar(), s.XOffLimit(), s.XOnLimit(), s.ErrorChar(),
                    s.EofChar(), s.EventChar(), s.ContinueOnXOff(), s.UseErrorChar(), s.EliminateNullChar(),
                    s.AbortOnError(), s.RecTimeOut(), s.TrmTimeOut(), s.Active());
}

// The user's actions must be registered before Execute, which returns only after the dialog has
// been left. The result is true for OK and false for the other ways out.
bool Execute(TSerExtDlg& dlg, UserActions user) {
  WhenDialogShows(std::move(user));
  return dlg.Execute();
}

// The rate the device runs at now, as its line settings say.
speed_t DeviceSpeed(const PtyPort& board) {
  // The line settings are read at the master end of the pseudo-terminal pair. If the call fails,
  // the zeroed structure yields speed 0, which matches none of the expected rates.
  termios t{};
  EXPECT_EQ(tcgetattr(board.Master(), &t), 0);
  return cfgetospeed(&t);
}

using ComponentTest = DialogTest;

TEST_F(ComponentTest, ConstructedUnboundCentredNowhere) {
  const TSerExtDlg dlg(nullptr);
  EXPECT_EQ(dlg.Serial(), nullptr);
  EXPECT_EQ(dlg.PositionDlg(), poDesigned);
  EXPECT_EQ(dlg.LeftDlg(), 0);
  EXPECT_EQ(dlg.TopDlg(), 0);
}

// With no serial bound, OK has nowhere to store the edits, so the second run must show the same
// defaults as the first.
TEST_F(ComponentTest, WithoutSerialShowsDefaultsAndDropsTheEdits) {
  MappedPorts ports{1, 2};
  // What the platform leaves in the flow-control fields decides the boxes.
  DCB built{};
  built.DCBlength = sizeof(DCB);
  // The expected boxes come from the same platform call rather than from constants, as the
  // flow-control fields it leaves may differ between platforms. A box counts as checked when
  // either field of its pair is nonzero.
  ASSERT_TRUE(BuildCommDCBA("baud=9600 parity=N data=8 stop=1", &built));
  const Shown defaults{"COM1",
                       "9600",
                       "8",
                       "none",
                       "1",
                       GetDCBFlag(built, DCB_fRtsControl) != 0 || GetDCBFlag(built, DCB_fOutxCtsFlow) != 0,
                       GetDCBFlag(built, DCB_fDtrControl) != 0 || GetDCBFlag(built, DCB_fOutxDsrFlow) != 0,
                       GetDCBFlag(built, DCB_fOutX) != 0 || GetDCBFlag(built, DCB_fInX) != 0,
                       "2048",
                       "2048"};
  TSerExtDlg dlg(nullptr);
  EXPECT_TRUE(Execute(dlg, [&](TFormCOMSetup& d) {
    EXPECT_EQ(Read(d), defaults);
    Pick(d.ComboBoxPort, "COM2");
    Pick(d.ComboBoxBaudrate, "115200");
    Pick(d.ComboBoxParity, "odd");
    for (TCheckBox* box : {d.CheckBoxRTSCTS, d.CheckBoxDTRDSR, d.CheckBoxSoft}) Click(box);
    // Two presses take the receive buffer from 2048 to 512, so a size kept from this run would
    // show in the next one.
    Spin(d.SpinButton1, Qt::DownArrow, 2);
    Click(d.ButtonOk);
  }));
  EXPECT_FALSE(DialogExists());
  EXPECT_FALSE(Execute(dlg, [&](TFormCOMSetup& d) {
    EXPECT_EQ(Read(d), defaults);
    Click(d.ButtonAbort);
  }));
}

TEST_F(ComponentTest, SerialSettingsShownAndAppliedThroughTheSetters) {
  MappedPorts ports{1, 2};
  TSerial serial(nullptr);
  serial.SetCOMPort(2);
  serial.SetBaudrate(br_115200);
  serial.SetDataBits(db_7);
  serial.SetParityBit(even);
  serial.SetStopBits(sb_2);
  serial.SetHandshakeXOnXOff(true);
  serial.SetBufSizeRec(4096);
  serial.SetBufSizeTrm(1024);
  // An active RTS line is not a handshake: the RTS/CTS box below is still expected clear.
  serial.SetRTSActive(true);
  serial.SetXOnChar('q');
  serial.SetRecTimeOut(100);
  TSerExtDlg dlg(nullptr);
  dlg.SetSerial(&serial);

  EXPECT_TRUE(Execute(dlg, [](TFormCOMSetup& d) {
    EXPECT_EQ(Read(d), (Shown{"COM2", "115200", "7", "even", "2", false, false, true, "4096", "1024"}));
    Pick(d.ComboBoxPort, "COM1");
    Pick(d.ComboBoxBaudrate, "57600");
    Pick(d.ComboBoxDatabit, "8");
    Pick(d.ComboBoxParity, "none");
    Pick(d.ComboBoxStop, "1,5");
    // Each click toggles, so the boxes go from clear, clear, checked to checked, checked, clear.
    for (TCheckBox* box : {d.CheckBoxRTSCTS, d.CheckBoxDTRDSR, d.CheckBoxSoft}) Click(box);
    // One press up doubles 4096 to 8192; one press down on the other button halves 1024 to 512.
    Spin(d.SpinButton1, Qt::UpArrow, 1);
    Spin(d.SpinButton2, Qt::DownArrow, 1);
    Click(d.ButtonOk);
  }));
  EXPECT_EQ(serial.COMPort(), 1);
  EXPECT_EQ(serial.Baudrate(), br_057600);
  EXPECT_EQ(serial.DataBits(), db_8);
  EXPECT_EQ(serial.ParityBit(), none);
  // Choosing "none" in place of "even" leaves the parity check off as well.
  EXPECT_FALSE(serial.ParityCheck());
  EXPECT_EQ(serial.StopBits(), sb_15);
  EXPECT_TRUE(serial.HandshakeRtsCts());
  EXPECT_TRUE(serial.HandshakeDtrDsr());
  EXPECT_FALSE(serial.HandshakeXOnXOff());
  EXPECT_EQ(serial.BufSizeRec(), 8192);
  EXPECT_EQ(serial.BufSizeTrm(), 512);
  // Nothing else: the dialog's XON character reaches only the component's DCB.
  EXPECT_TRUE(serial.RTSActive());
  EXPECT_EQ(serial.XOnChar(), 'q');
  EXPECT_EQ(serial.RecTimeOut(), 100);
}

TEST_F(ComponentTest, PortZeroOpensOnTheFirstListedPort) {
  struct Case {
    std::vector<int> mapped;
    const char* shown;
    int portAfterOk;
  };
  // The fixture counts COM3 and COM4 as present, so with no port mapped the first one listed is
  // COM3. Leaving with OK and no choice made stores the port shown in place of 0.
  const Case cases[] = {{{1, 2}, "COM1", 1}, {{2}, "COM2", 2}, {{}, "COM3", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    MappedPorts ports(c.mapped);
    TSerial serial(nullptr);
    serial.SetCOMPort(0);
    ASSERT_EQ(serial.COMPort(), 0);
    TSerExtDlg dlg(nullptr);
    dlg.SetSerial(&serial);
    EXPECT_TRUE(Execute(dlg, [&](TFormCOMSetup& d) {
      EXPECT_EQ(d.ComboBoxPort->Text(), c.shown);
      Click(d.ButtonOk);
    }));
    EXPECT_EQ(serial.COMPort(), c.portAfterOk);
  }
}

// The same component runs twice. The second run must take the box from the serial's present state
// and not from what the user clicked in the first.
TEST_F(ComponentTest, HandshakeChangedByCodeShowsAtTheNextRun) {
  MappedPorts ports{1};
  TSerial serial(nullptr);
  TSerExtDlg dlg(nullptr);
  dlg.SetSerial(&serial);
  EXPECT_TRUE(Execute(dlg, [](TFormCOMSetup& d) {
    EXPECT_FALSE(d.CheckBoxRTSCTS->Checked());
    Click(d.CheckBoxRTSCTS);
    Click(d.ButtonOk);
  }));
  ASSERT_TRUE(serial.HandshakeRtsCts());
  serial.SetHandshakeRtsCts(false);
  EXPECT_FALSE(Execute(dlg, [](TFormCOMSetup& d) {
    EXPECT_FALSE(d.CheckBoxRTSCTS->Checked());
    Click(d.ButtonAbort);
  }));
}

TEST_F(ComponentTest, BufferHalvedToOneGivesTheSerialItsSmallest) {
  MappedPorts ports{1};
  TSerial serial(nullptr);
  TSerExtDlg dlg(nullptr);
  dlg.SetSerial(&serial);
  EXPECT_TRUE(Execute(dlg, [](TFormCOMSetup& d) {
    // 2048 is 2 to the 11th, so eleven presses halve it to exactly 1.
    Spin(d.SpinButton1, Qt::DownArrow, 11);
    Spin(d.SpinButton2, Qt::DownArrow, 11);
    EXPECT_EQ(d.EditBufR->Text(), "1");
    EXPECT_EQ(d.EditBufT->Text(), "1");
    Click(d.ButtonOk);
  }));
  // The serial does not accept 1: its setters raise both sizes to 16. The flow limits shrink along
  // with the receive buffer, XOff to 16 and XOn to one below it.
  EXPECT_EQ(serial.BufSizeRec(), 16);
  EXPECT_EQ(serial.BufSizeTrm(), 16);
  EXPECT_EQ(serial.XOffLimit(), 16);
  EXPECT_EQ(serial.XOnLimit(), 15);
}

TEST_F(ComponentTest, AbortAndCloseBoxLeaveTheSerialAlone) {
  MappedPorts ports{1, 2};
  for (Leave leave : {Leave::Abort, Leave::CloseBox}) {
    SCOPED_TRACE(leave == Leave::Abort ? "&Abbrechen" : "close box");
    TSerial serial(nullptr);
    // A property away from its default makes the snapshot catch a reset to defaults as well as a
    // copied edit.
    serial.SetHandshakeDtrDsr(true);
    const auto before = Properties(serial);
    TSerExtDlg dlg(nullptr);
    dlg.SetSerial(&serial);
    EXPECT_FALSE(Execute(dlg, [&](TFormCOMSetup& d) {
      Pick(d.ComboBoxPort, "COM2");
      Pick(d.ComboBoxBaudrate, "300");
      Pick(d.ComboBoxParity, "space");
      for (TCheckBox* box : {d.CheckBoxRTSCTS, d.CheckBoxDTRDSR, d.CheckBoxSoft}) Click(box);
      Spin(d.SpinButton1, Qt::DownArrow, 11);
      LeaveBy(d, leave);
    }));
    EXPECT_EQ(Properties(serial), before);
  }
}

TEST_F(ComponentTest, PlacementAndParentHandedToTheDialog) {
  MappedPorts ports{1};
  TForm owner(nullptr);
  TSerExtDlg dlg(&owner);
  dlg.SetPositionDlg(poDesigned);
  dlg.SetLeftDlg(70);
  dlg.SetTopDlg(80);
  EXPECT_FALSE(Execute(dlg, [](TFormCOMSetup& d) {
    // The component belongs to `owner`, yet the dialog is owned by Application and has no parent,
    // so its position is not relative to that form.
    EXPECT_EQ(d.Owner(), Application);
    EXPECT_EQ(d.Left(), 70);
    EXPECT_EQ(d.Top(), 80);
    EXPECT_EQ(d.Parent(), nullptr);
    Click(d.ButtonAbort);
  }));
}

// The open connection keeps its rate; the next opening takes the new one.
TEST_F(ComponentTest, OpenPortKeepsItsRateUntilReopened) {
  MappedPorts ports{1};
  PtyPort& board = ports.Board(1);
  TSerial serial(nullptr);
  serial.SetCOMPort(1);
  serial.SetBaudrate(br_009600);
  serial.SetActive(true);
  ASSERT_TRUE(serial.Active());
  // This is the starting point: without it, the unchanged rate after OK would prove nothing.
  ASSERT_EQ(DeviceSpeed(board), B9600);
  TSerExtDlg dlg(nullptr);
  dlg.SetSerial(&serial);

  EXPECT_TRUE(Execute(dlg, [](TFormCOMSetup& d) {
    Pick(d.ComboBoxBaudrate, "19200");
    Click(d.ButtonOk);
  }));
  EXPECT_EQ(serial.Baudrate(), br_019200);
  EXPECT_TRUE(serial.Active());
  EXPECT_EQ(DeviceSpeed(board), B9600);
  // The property already says 19200 while the line runs at 9600; the transfer shows that the
  // connection survived the change.
  EXPECT_EQ(serial.WriteStr("still here"), 10);
  EXPECT_EQ(board.Receive(10), "still here");

  serial.SetActive(false);
  // Closing and opening again is what carries the stored rate to the device.
  serial.SetActive(true);
  ASSERT_TRUE(serial.Active());
  EXPECT_EQ(DeviceSpeed(board), B19200);
}

}  // namespace
