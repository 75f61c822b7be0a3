// TSerExtDlg: a non-visual component that edits a TSerial's settings through
// the dialog "Einstellungen".
//
// How it works: Execute copies the bound serial's line settings into the
// component's own DCB (which keeps them from one run to the next) and, with the
// port and buffer sizes, into a TSerDlgData; it runs a fresh TFormCOMSetup on
// that record, frees the form, and after "&Ok" writes the record back through
// the serial's property setters. With no serial bound, the dialog shows the
// component's DCB (built for 9600 baud, 8N1) and the edits are dropped. The
// port itself is never opened, closed or reconfigured: an open connection keeps
// its settings until its next opening.
#pragma once

#include "Serial.h"
#include "classes.h"
#include "comsetup.h"
#include "forms.h"

class TSerExtDlg : public TComponent {
 public:
  explicit TSerExtDlg(TComponent* AOwner);

  // True exactly when the user closed the dialog with "&Ok".
  bool Execute();

  // ---- published ----
  // A plain reference: the serial must outlive the component, or be unbound first.
  TSerial* Serial() const { return FSerial; }
  void SetSerial(TSerial* value) { FSerial = value; }
  TPosition PositionDlg() const { return FPositionDlg; }
  void SetPositionDlg(TPosition value) { FPositionDlg = value; }
  int LeftDlg() const { return FLeftDlg; }
  void SetLeftDlg(int value) { FLeftDlg = value; }
  int TopDlg() const { return FTopDlg; }
  void SetTopDlg(int value) { FTopDlg = value; }

 private:
  TSerDlgData SettingsOfSerial();
  static TSerDlgData DefaultSettings();
  bool RunDialog(TSerDlgData& Data) const;
  TWinControl* DialogParent() const;
  void ApplyToSerial(const TSerDlgData& Data);

  TSerial* FSerial = nullptr;
  DCB FDcb{};
  TPosition FPositionDlg = poDesigned;
  int FLeftDlg = 0;
  int FTopDlg = 0;
};
