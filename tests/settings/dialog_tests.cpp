// The dialog "Einstellungen" run through ShowSetup, worked by a user on its
// real widgets while it shows modally.
#include <QGroupBox>
#include <QPixmap>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "dcb_flags_word.h"
#include "settings_fixture.h"
#include "vclqt.h"

namespace {

// A record whose DCB members all hold recognisable values.
TSerDlgData Record(int port, DWORD baud = 9600, DWORD flags = 1) {
  // Zeroing first leaves Parity and StopBits at 0, which the dialog shows as "none" and "1". It
  // also makes two records built from the same arguments agree in the members not set here.
  TSerDlgData data{};
  data.PortNo = port;
  data.Dcb.DCBlength = sizeof(DCB);
  data.Dcb.BaudRate = baud;
  // The default of 1 sets fBinary alone, so the three handshake boxes start clear.
  SetDcbFlagsWord(data.Dcb, flags);
  data.Dcb.wReserved = 0x1234;
  data.Dcb.XonLim = 400;
  data.Dcb.XoffLim = 1600;
  data.Dcb.ByteSize = 8;
  // These differ on purpose from 17 and 19, the characters OK writes, so a test can tell whether
  // they were replaced.
  data.Dcb.XonChar = 'a';
  data.Dcb.XoffChar = 'b';
  data.Dcb.ErrorChar = '?';
  data.Dcb.EofChar = 26;
  data.Dcb.EvtChar = 10;
  data.Dcb.wReserved1 = 0x5678;
  data.RecBufSize = 2048;
  data.TrmBufSize = 2048;
  data.DlgPosition = poScreenCenter;
  return data;
}

// Each run builds a new form, so nothing but the record carries over from one run to the next. The
// actions are registered first because ShowSetup blocks while the dialog is modal. The form is
// freed on return, so widgets must be inspected inside `user`.
bool RunSetup(TSerDlgData& data, UserActions user) {
  WhenDialogShows(std::move(user));
  const std::unique_ptr<TFormCOMSetup> form(new TFormCOMSetup(Application));
  return form->ShowSetup(data);
}

// Comparing raw bytes takes in the reserved members and the whole flags word, which a comparison
// of selected members could miss.
bool SameDcb(const DCB& a, const DCB& b) { return std::memcmp(&a, &b, sizeof(DCB)) == 0; }

using DescriptionTest = DialogTest;
using ShowSetupTest = DialogTest;

// ---- the stored description ----

struct Placed {
  TWinControl* control;
  TWinControl* parent;
  AnsiString caption;
  // Left and top count from the parent's corner, and the tab order starts again at 0 inside each
  // group box.
  int left, top, width, height, tab;
};

// Controls with no caption to check, such as combo boxes and edits, give "", which is what their
// rows in the table expect.
AnsiString CaptionOf(TWinControl* control) {
  if (auto* b = dynamic_cast<TButton*>(control)) return b->Caption();
  if (auto* c = dynamic_cast<TCheckBox*>(control)) return c->Caption();
  if (auto* g = dynamic_cast<TGroupBox*>(control)) return g->Caption();
  return "";
}

TEST_F(DescriptionTest, EveryControlWhereTheDescriptionPutsIt) {
  // Mapping 1 and 5 puts ports on both sides of COM3 and COM4, which the fixture counts as
  // present; the list check at the end needs this to test the order.
  MappedPorts ports{1, 5};
  const std::unique_ptr<TFormCOMSetup> form(new TFormCOMSetup(Application));
  TFormCOMSetup& f = *form;
  EXPECT_EQ(f.Caption(), "Einstellungen");
  EXPECT_EQ(f.BorderStyle(), bsDialog);
  EXPECT_EQ(f.ClientWidth(), 256);
  EXPECT_EQ(f.ClientHeight(), 297);
  EXPECT_EQ(f.Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(f.Font()->Height(), -11);
  // Construction hands the placement over to the caller's record.
  EXPECT_EQ(f.Position(), poDesigned);
  EXPECT_EQ(f.Left(), 0);
  EXPECT_EQ(f.Top(), 0);

  // The caption of GroupBox3 is split after \xDC because the following b and e are hexadecimal
  // digits and would be taken into the escape.
  const Placed windowed[] = {
      {f.ComboBoxPort, &f, "", 72, 8, 65, 21, 0},
      {f.GroupBox1, &f, " Format ", 8, 40, 81, 209, 1},
      {f.ComboBoxBaudrate, f.GroupBox1, "", 8, 32, 65, 21, 0},
      {f.ComboBoxDatabit, f.GroupBox1, "", 8, 80, 65, 21, 1},
      {f.ComboBoxParity, f.GroupBox1, "", 8, 128, 65, 21, 2},
      {f.ComboBoxStop, f.GroupBox1, "", 8, 176, 65, 21, 3},
      {f.GroupBox2, &f, " Handshake ", 96, 40, 153, 89, 2},
      {f.CheckBoxRTSCTS, f.GroupBox2, "RTS/CTS-Handshake", 8, 16, 129, 17, 0},
      {f.CheckBoxDTRDSR, f.GroupBox2, "D&TR/DSR-Handshake", 8, 40, 137, 17, 1},
      {f.CheckBoxSoft, f.GroupBox2, "&XOn/XOff-Protokoll", 8, 64, 137, 17, 2},
      {f.GroupBox3, &f,
       " \xDC"
       "bertragungspuffer ",
       96, 136, 153, 113, 3},
      {f.EditBufR, f.GroupBox3, "", 8, 32, 57, 21, 0},
      {f.SpinButton1, f.GroupBox3, "", 65, 32, 20, 21, 1},
      {f.EditBufT, f.GroupBox3, "", 8, 80, 57, 21, 2},
      {f.SpinButton2, f.GroupBox3, "", 65, 80, 20, 21, 3},
      {f.ButtonAbort, &f, "&Abbrechen", 144, 264, 75, 25, 4},
      {f.ButtonOk, &f, "&Ok", 40, 264, 75, 25, 5},
  };
  for (const Placed& p : windowed) {
    SCOPED_TRACE(p.control->Name);
    EXPECT_EQ(p.control->Owner(), &f);
    EXPECT_EQ(p.control->Parent(), p.parent);
    EXPECT_EQ(CaptionOf(p.control), p.caption);
    EXPECT_EQ(p.control->Left(), p.left);
    EXPECT_EQ(p.control->Top(), p.top);
    EXPECT_EQ(p.control->Width(), p.width);
    EXPECT_EQ(p.control->Height(), p.height);
    EXPECT_EQ(p.control->TabOrder(), p.tab);
  }
  // The code page's "Ü" reaches the screen as the letter.
  EXPECT_EQ(static_cast<QGroupBox*>(vcl::WidgetOf(f.GroupBox3))->title(), QString::fromUtf8(" Übertragungspuffer "));

  // Labels need a record of their own: a TLabel is no windowed control, so it has no tab order.
  // What matters instead is the control its accelerator key moves the focus to.
  struct Caption {
    TLabel* label;
    TWinControl* parent;
    AnsiString caption;
    int left, top;
    TWinControl* focuses;
  };
  const Caption labels[] = {
      {f.Label1, &f, "&Schnittstelle", 8, 12, f.ComboBoxPort},
      {f.Label2, f.GroupBox1, "&Baudrate", 8, 16, f.ComboBoxBaudrate},
      {f.Label3, f.GroupBox1, "&Datenbit", 8, 64, f.ComboBoxDatabit},
      {f.Label4, f.GroupBox1, "&Parit\xE4tsbit", 8, 112, f.ComboBoxParity},
      {f.Label5, f.GroupBox1, "St&oppbits", 8, 160, f.ComboBoxStop},
      {f.Label6, f.GroupBox3, "&Empfangspuffer", 8, 16, f.EditBufR},
      {f.Label7, f.GroupBox3, "Se&ndepuffer", 8, 64, f.EditBufT},
  };
  for (const Caption& l : labels) {
    SCOPED_TRACE(l.label->Name);
    EXPECT_EQ(l.label->Parent(), l.parent);
    EXPECT_EQ(l.label->Caption(), l.caption);
    EXPECT_EQ(l.label->Left(), l.left);
    EXPECT_EQ(l.label->Top(), l.top);
    EXPECT_EQ(l.label->FocusControl(), l.focuses);
  }

  for (TComboBox* box : {f.ComboBoxPort, f.ComboBoxBaudrate, f.ComboBoxDatabit, f.ComboBoxParity, f.ComboBoxStop}) {
    // This style allows no typing, so the text of a box is always one of its items.
    EXPECT_EQ(box->Style(), csDropDownList);
    EXPECT_EQ(box->ItemHeight(), 13);
  }
  // The user cannot type a size and has to change it with the spin buttons, which keep it within
  // their limits.
  EXPECT_TRUE(f.EditBufR->ReadOnly());
  EXPECT_TRUE(f.EditBufT->ReadOnly());
  // A nonzero modal result on a button closes the modal dialog when it is clicked; mrOk is what
  // tells acceptance from leaving.
  EXPECT_EQ(f.ButtonOk->ModalResult(), mrOk);
  EXPECT_EQ(f.ButtonAbort->ModalResult(), mrCancel);
  for (TButton* button : {f.ButtonOk, f.ButtonAbort}) {
    // Neither button is bound to Enter or Escape by these properties.
    EXPECT_FALSE(button->Default());
    EXPECT_FALSE(button->Cancel());
  }

  // The port list, built at construction from the port table.
  ASSERT_EQ(f.ComboBoxPort->Items()->Count(), 4);
  const char* listed[] = {"COM1", "COM3", "COM4", "COM5"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.ComboBoxPort->Items()->Strings(i), listed[i]);
  EXPECT_EQ(f.ComboBoxPort->ItemIndex(), 0);
}

// ---- the port ----

TEST_F(ShowSetupTest, PortShownAndReturned) {
  struct Case {
    std::vector<int> mapped;
    int portIn;
    const char* pick;  // the user's choice, or none
    Leave leave;
    const char* shown;
    int portOut;
  };
  // Leaving without OK does not mean PortNo is untouched. Port 0 comes back as the first listed
  // port even after Abort, so with only COM2 mapped it returns 2. Port 7 comes back as 1 from the
  // close box although the list showed COM2. After OK, the port selected in the list is returned.
  const Case cases[] = {
      {{1}, 0, nullptr, Leave::Abort, "COM1", 1}, {{2}, 0, nullptr, Leave::Abort, "COM2", 1},
      {{2}, 0, nullptr, Leave::Ok, "COM2", 2},    {{2}, 7, nullptr, Leave::CloseBox, "COM2", 1},
      {{2}, -1, nullptr, Leave::Ok, "COM2", 2},   {{2}, 6, nullptr, Leave::Ok, "COM2", 2},
      {{2, 5}, 5, nullptr, Leave::Ok, "COM5", 5}, {{1, 2}, 1, "COM4", Leave::Ok, "COM1", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "port " << c.portIn << " shown " << c.shown);
    MappedPorts ports(c.mapped);
    TSerDlgData data = Record(c.portIn);
    const bool ok = RunSetup(data, [&](TFormCOMSetup& d) {
      EXPECT_EQ(d.ComboBoxPort->Text(), c.shown);
      // The choice comes after the check, since picking would change the text that is compared.
      if (c.pick) Pick(d.ComboBoxPort, c.pick);
      LeaveBy(d, c.leave);
    });
    EXPECT_EQ(ok, c.leave == Leave::Ok);
    EXPECT_EQ(data.PortNo, c.portOut);
  }
}

// ---- the line format ----

TEST_F(ShowSetupTest, BaudRateShownAndReturned) {
  struct Case {
    DWORD in;
    const char* shown;
    const char* pick;
    DWORD out;
  };
  // A rate not in the list, such as 12345 or 0, is shown as 9600. OK then stores what is shown, so
  // 12345 becomes 9600 even if the user touches nothing.
  const Case cases[] = {
      {12345, "9600", nullptr, 9600},      {14400, "14400", nullptr, 14400}, {50, "50", nullptr, 50},
      {921600, "921600", nullptr, 921600}, {9600, "9600", "256000", 256000}, {0, "9600", "110", 110},
  };
  MappedPorts ports{1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    TSerDlgData data = Record(1, c.in);
    ASSERT_TRUE(RunSetup(data, [&](TFormCOMSetup& d) {
      EXPECT_EQ(d.ComboBoxBaudrate->Text(), c.shown);
      ASSERT_EQ(d.ComboBoxBaudrate->Items()->Count(), 20);
      // The items must follow the order of BaudRates, each written as a plain decimal number.
      for (int i = 0; i < 20; ++i) EXPECT_EQ(d.ComboBoxBaudrate->Items()->Strings(i), std::to_string(BaudRates[i]));
      if (c.pick) Pick(d.ComboBoxBaudrate, c.pick);
      Click(d.ButtonOk);
    }));
    EXPECT_EQ(data.Dcb.BaudRate, c.out);
  }
}

TEST_F(ShowSetupTest, FormatListsShownAndReturned) {
  struct Case {
    BYTE byteSize, parity, stopBits;
    const char *shownData, *shownParity, *shownStop;
    const char *pickData, *pickParity, *pickStop;
    BYTE byteSizeOut, parityOut, stopBitsOut;
  };
  // ByteSize is the number shown, while the other two are codes: parity 0 is "none", 1 "odd", 3
  // "mark" and 4 "space"; stop bits 0 is "1", 1 is "1,5" and 2 is "2". The second row thus starts
  // as 4, 4, 2 and, after picking "7", "odd" and "1,5", ends as 7, 1, 1.
  const Case cases[] = {
      {8, 0, 0, "8", "none", "1", "4", "space", "2", 4, 4, 2},
      {4, 4, 2, "4", "space", "2", "7", "odd", "1,5", 7, 1, 1},
      {6, 3, 1, "6", "mark", "1,5", "5", "mark", "1", 5, 3, 0},
  };
  MappedPorts ports{1};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.shownData << " " << c.shownParity << " " << c.shownStop);
    TSerDlgData data = Record(1);
    data.Dcb.ByteSize = c.byteSize;
    data.Dcb.Parity = c.parity;
    data.Dcb.StopBits = c.stopBits;
    ASSERT_TRUE(RunSetup(data, [&](TFormCOMSetup& d) {
      EXPECT_EQ(d.ComboBoxDatabit->Text(), c.shownData);
      EXPECT_EQ(d.ComboBoxParity->Text(), c.shownParity);
      EXPECT_EQ(d.ComboBoxStop->Text(), c.shownStop);
      EXPECT_EQ(d.ComboBoxDatabit->Items()->Count(), 5);
      EXPECT_EQ(d.ComboBoxParity->Items()->Count(), 5);
      EXPECT_EQ(d.ComboBoxStop->Items()->Count(), 3);
      Pick(d.ComboBoxDatabit, c.pickData);
      Pick(d.ComboBoxParity, c.pickParity);
      Pick(d.ComboBoxStop, c.pickStop);
      Click(d.ButtonOk);
    }));
    EXPECT_EQ(data.Dcb.ByteSize, c.byteSizeOut);
    EXPECT_EQ(data.Dcb.Parity, c.parityOut);
    EXPECT_EQ(data.Dcb.StopBits, c.stopBitsOut);
    // The fParity flag follows the parity choice: it is clear for "none" and set for the others.
    EXPECT_EQ(GetDCBFlag(data.Dcb, DCB_fParity), c.parityOut != 0);
  }
}

// ---- the handshake boxes and the flags word ----

TEST_F(ShowSetupTest, BoxesFollowEitherFlagOfTheirPairAndOkRewritesBoth) {
  struct Case {
    DWORD in;
    bool rtsCts, dtrDsr, soft;
    DWORD out;  // OK with the boxes left as shown, parity "none"
  };
  // OK sets both fields of a checked pair, whichever one had checked the box. 0x2005 is fBinary
  // (1), fOutxCtsFlow (4) and fRtsControl 2 (0x2000); 0x0029 is fBinary, fOutxDsrFlow (8) and
  // fDtrControl 2 (0x20); 0x0301 is fBinary with fOutX and fInX. Bits no box stands for are not
  // carried over, so 0x4CC2 leaves just fBinary.
  const Case cases[] = {
      {0x1000, true, false, false, 0x2005},   // fRtsControl 1, fOutxCtsFlow 0
      {0x0004, true, false, false, 0x2005},   // fOutxCtsFlow alone
      {0x0010, false, true, false, 0x0029},   // fDtrControl 1
      {0x0008, false, true, false, 0x0029},   // fOutxDsrFlow alone
      {0x0100, false, false, true, 0x0301},   // fOutX alone
      {0x0200, false, false, true, 0x0301},   // fInX alone
      {0x4CC2, false, false, false, 0x0001},  // only bits the dialog does not show
      {0x0000, false, false, false, 0x0001},
  };
  MappedPorts ports{1};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flags in 0x" << std::hex << c.in);
    TSerDlgData data = Record(1, 9600, c.in);
    ASSERT_TRUE(RunSetup(data, [&](TFormCOMSetup& d) {
      EXPECT_EQ(d.CheckBoxRTSCTS->Checked(), c.rtsCts);
      EXPECT_EQ(d.CheckBoxDTRDSR->Checked(), c.dtrDsr);
      EXPECT_EQ(d.CheckBoxSoft->Checked(), c.soft);
      Click(d.ButtonOk);
    }));
    EXPECT_EQ(DcbFlagsWord(data.Dcb), c.out) << std::hex << DcbFlagsWord(data.Dcb);
  }
}

TEST_F(ShowSetupTest, OkWritesAFreshFlagsWordAndKeepsTheOtherMembers) {
  struct Case {
    DWORD in;
    const char* parity;
    DWORD out;
  };
  // The second result adds up as fBinary 1, fParity 2, fOutxCtsFlow 4, fOutxDsrFlow 8, fDtrControl
  // 2 (0x20), fOutX 0x100, fInX 0x200 and fRtsControl 2 (0x2000), together 0x232F.
  const Case cases[] = {
      {0x7FFF, "none", 0x0001},  // every box shown checked, all three clicked clear
      {0x0000, "even", 0x232F},  // every box clear, all three clicked on
  };
  MappedPorts ports{1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parity);
    const TSerDlgData in = Record(1, 9600, c.in);
    TSerDlgData data = in;
    ASSERT_TRUE(RunSetup(data, [&](TFormCOMSetup& d) {
      for (TCheckBox* box : {d.CheckBoxRTSCTS, d.CheckBoxDTRDSR, d.CheckBoxSoft}) Click(box);
      Pick(d.ComboBoxParity, c.parity);
      Click(d.ButtonOk);
    }));
    EXPECT_EQ(DcbFlagsWord(data.Dcb), c.out) << std::hex << DcbFlagsWord(data.Dcb);
    // OK puts 17 and 19 in place of the record's 'a' and 'b', even when the XOn/XOff box is clear.
    EXPECT_EQ(data.Dcb.XonChar, 17);
    EXPECT_EQ(data.Dcb.XoffChar, 19);
    // Starting from the input and changing just the members OK may write makes the byte comparison
    // cover the rest: limits, reserved words, and the error, EOF and event characters.
    DCB expected = in.Dcb;
    SetDcbFlagsWord(expected, c.out);
    // Parity is copied from the result, so this comparison says nothing about it; the test of the
    // format lists checks its codes.
    expected.Parity = data.Dcb.Parity;
    expected.XonChar = 17;
    expected.XoffChar = 19;
    EXPECT_TRUE(SameDcb(data.Dcb, expected));
    EXPECT_EQ(data.RecBufSize, 2048);
    EXPECT_EQ(data.TrmBufSize, 2048);
  }
}

// ---- leaving without OK ----

TEST_F(ShowSetupTest, AbortAndCloseBoxKeepTheRecord) {
  MappedPorts ports{1, 2};
  for (Leave leave : {Leave::Abort, Leave::CloseBox}) {
    SCOPED_TRACE(leave == Leave::Abort ? "&Abbrechen" : "close box");
    // 0x1011 holds control values of 1 for both DTR and RTS, so those two boxes start checked. OK
    // would rewrite the word even with no edits, which makes an unwanted write-back visible.
    const TSerDlgData in = Record(1, 115200, 0x1011);
    TSerDlgData data = in;
    EXPECT_FALSE(RunSetup(data, [&](TFormCOMSetup& d) {
      Pick(d.ComboBoxPort, "COM2");
      Pick(d.ComboBoxBaudrate, "300");
      Pick(d.ComboBoxDatabit, "5");
      Pick(d.ComboBoxParity, "mark");
      Pick(d.ComboBoxStop, "2");
      for (TCheckBox* box : {d.CheckBoxRTSCTS, d.CheckBoxDTRDSR, d.CheckBoxSoft}) Click(box);
      Spin(d.SpinButton1, Qt::UpArrow, 3);
      Spin(d.SpinButton2, Qt::DownArrow, 3);
      // Three doublings take 2048 to 16384 and three halvings to 256. Checking here proves the
      // edits took effect in the dialog before it was left.
      EXPECT_EQ(d.EditBufR->Text(), "16384");
      EXPECT_EQ(d.EditBufT->Text(), "256");
      LeaveBy(d, leave);
    }));
    EXPECT_EQ(data.PortNo, 1);
    EXPECT_TRUE(SameDcb(data.Dcb, in.Dcb));
    EXPECT_EQ(data.RecBufSize, 2048);
    EXPECT_EQ(data.TrmBufSize, 2048);
  }
}

// ---- the spin buttons ----

TEST_F(ShowSetupTest, SpinButtonsHalveToOneAndDoubleToOneMebibyte) {
  struct Case {
    int start;
    Qt::ArrowType arrow;
    int presses;
    int reached;
  };
  // Halving is integer division with a floor of 1, so 3 becomes 1 and 1 stays. A press up has no
  // effect when the double would exceed 1048576: 524288 still doubles, but 524289 would give
  // 1048578 and stays. From 2048, nine presses reach the top, and three more change nothing.
  const Case cases[] = {
      {2048, Qt::DownArrow, 1, 1024},   {2048, Qt::DownArrow, 11, 1},       {2048, Qt::DownArrow, 14, 1},
      {3, Qt::DownArrow, 1, 1},         {1, Qt::DownArrow, 1, 1},           {524288, Qt::UpArrow, 1, 1048576},
      {524289, Qt::UpArrow, 1, 524289}, {1048576, Qt::UpArrow, 1, 1048576}, {2048, Qt::UpArrow, 9, 1048576},
      {2048, Qt::UpArrow, 12, 1048576},
  };
  MappedPorts ports{1};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << (c.arrow == Qt::UpArrow ? " up " : " down ") << c.presses);
    TSerDlgData data = Record(1);
    // Both buffers start alike and get the same presses, so one expected value serves for the two
    // spin buttons.
    data.RecBufSize = c.start;
    data.TrmBufSize = c.start;
    ASSERT_TRUE(RunSetup(data, [&](TFormCOMSetup& d) {
      EXPECT_EQ(d.EditBufR->Text(), std::to_string(c.start));
      Spin(d.SpinButton1, c.arrow, c.presses);
      Spin(d.SpinButton2, c.arrow, c.presses);
      EXPECT_EQ(d.EditBufR->Text(), std::to_string(c.reached));
      EXPECT_EQ(d.EditBufT->Text(), std::to_string(c.reached));
      Click(d.ButtonOk);
    }));
    EXPECT_EQ(data.RecBufSize, c.reached);
    EXPECT_EQ(data.TrmBufSize, c.reached);
  }
}

// ---- placement and the picture ----

TEST_F(ShowSetupTest, RecordPlacesTheDialog) {
  MappedPorts ports{1};
  TSerDlgData data = Record(1);
  // Record asks for poScreenCenter; the position must be poDesigned for the left and top values to
  // count.
  data.DlgPosition = poDesigned;
  data.DlgLeft = 123;
  data.DlgTop = 45;
  EXPECT_FALSE(RunSetup(data, [](TFormCOMSetup& d) {
    EXPECT_EQ(d.Position(), poDesigned);
    EXPECT_EQ(d.Left(), 123);
    EXPECT_EQ(d.Top(), 45);
    EXPECT_EQ(d.Parent(), nullptr);
    Click(d.ButtonAbort);
  }));
}

// Rendered every run; written as settings-dialog.png into the folder that
// QUORVEL_SCREENSHOTS names, when it is set.
TEST_F(ShowSetupTest, RendersTheDialog) {
  MappedPorts ports{1, 2};
  // The flags 0x0301 check the XOn/XOff box, so the picture shows a checked box next to two clear
  // ones.
  TSerDlgData data = Record(1, 115200, 0x0301);
  EXPECT_FALSE(RunSetup(data, [](TFormCOMSetup& d) {
    // grab renders the widget into a pixmap of its own size, which must equal the client size from
    // the description, 256 by 297.
    const QPixmap picture = vcl::WidgetOf(&d)->grab();
    EXPECT_EQ(picture.width(), 256);
    EXPECT_EQ(picture.height(), 297);
    // getenv gives null when the variable is unset; the picture is then checked for size and
    // dropped.
    if (const char* dir = std::getenv("QUORVEL_SCREENSHOTS")) {
      // save does not create the folder. If the folder is missing or cannot be written, the call
      // returns false and the test fails.
      EXPECT_TRUE(picture.save(QString::fromUtf8(dir) + QStringLiteral("/settings-dialog.png")));
    }
    Click(d.ButtonAbort);
  }));
}

}  // namespace
