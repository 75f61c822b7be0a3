// Shared by the settings tests: a user who works the dialog "Einstellungen"
// while it shows modally, through its real widgets, and the record the dialog
// edits.
#pragma once

#include <gtest/gtest.h>

#include "dialog_user.h"
#include "serial_fixture.h"

// What the dialog shows, as the user reads it.
struct Shown {
  std::string Port, Baud, DataBits, Parity, Stop;
  bool RtsCts, DtrDsr, Soft;
  std::string RecBuf, TrmBuf;
  bool operator==(const Shown&) const = default;
};

inline Shown Read(TFormCOMSetup& d) {
  return {d.ComboBoxPort->Text(), d.ComboBoxBaudrate->Text(),  d.ComboBoxDatabit->Text(),   d.ComboBoxParity->Text(),
          d.ComboBoxStop->Text(), d.CheckBoxRTSCTS->Checked(), d.CheckBoxDTRDSR->Checked(), d.CheckBoxSoft->Checked(),
          d.EditBufR->Text(),     d.EditBufT->Text()};
}

inline std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << s.Port << " " << s.Baud << " " << s.DataBits << " " << s.Parity << " " << s.Stop << " rts/cts "
            << s.RtsCts << " dtr/dsr " << s.DtrDsr << " xon/xoff " << s.Soft << " buffers " << s.RecBuf << "/"
            << s.TrmBuf;
}

// Every dialog is freed by whoever ran it; none may outlive its test.
class DialogTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_FALSE(DialogExists()) << "a dialog form was not freed"; }
};
