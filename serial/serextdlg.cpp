#include "serextdlg.h"

#include <memory>

TSerExtDlg::TSerExtDlg(TComponent* AOwner) : TComponent(AOwner) {
  FDcb.DCBlength = sizeof(DCB);
  BuildCommDCBA("baud=9600 parity=N data=8 stop=1", &FDcb);
}

bool TSerExtDlg::Execute() {
  TSerDlgData data = FSerial ? SettingsOfSerial() : DefaultSettings();
  const bool ok = RunDialog(data);
  // Without a serial the edits go nowhere, not even into the component's DCB.
  if (ok && FSerial) ApplyToSerial(data);
  return ok;
}

// The serial's line settings go into the component's own DCB, rewriting the
// flag fields every time; the DCB's other members stay as they were. This
// mapping differs on purpose from the one the port opens with
// (TSerial::ComposeDcb, serial_port.cpp): it is the dialog's view, in which
// parity checking follows the parity and a line without handshake is off,
// whatever ParityCheck, DTRActive and RTSActive say; those stay the serial's.
TSerDlgData TSerExtDlg::SettingsOfSerial() {
  const TSerial& serial = *FSerial;
  FDcb.BaudRate = BaudRates[serial.Baudrate()];
  FDcb.ByteSize = static_cast<BYTE>(serial.DataBits() + 4);
  SetDCBParity(FDcb, serial.ParityBit());
  FDcb.StopBits = serial.StopBits();
  SetDCBHandshake(FDcb, serial.HandshakeRtsCts(), serial.HandshakeDtrDsr(), serial.HandshakeXOnXOff());
  TSerDlgData data{};
  data.PortNo = serial.COMPort();
  data.RecBufSize = serial.BufSizeRec();
  data.TrmBufSize = serial.BufSizeTrm();
  return data;
}

TSerDlgData TSerExtDlg::DefaultSettings() {
  TSerDlgData data{};
  data.PortNo = 1;
  data.RecBufSize = 2048;
  data.TrmBufSize = 2048;
  return data;
}

// The form lives for this one showing and goes also when the showing throws.
bool TSerExtDlg::RunDialog(TSerDlgData& Data) const {
  const std::unique_ptr<TFormCOMSetup> form(new TFormCOMSetup(Application));
  Data.Dcb = FDcb;
  Data.DlgPosition = FPositionDlg;
  Data.DlgLeft = FLeftDlg;
  Data.DlgTop = FTopDlg;
  Data.DlgParent = DialogParent();
  return form->ShowSetup(Data);
}

// A top-level owner form (the main window) gives none.
TWinControl* TSerExtDlg::DialogParent() const {
  const auto* form = dynamic_cast<const TCustomForm*>(Owner());
  return form ? form->Parent() : nullptr;
}

// Through the setters, which bound what the serial cannot take: an absent port
// leaves 0, sizes below 16 become 16.
void TSerExtDlg::ApplyToSerial(const TSerDlgData& Data) {
  TSerial& serial = *FSerial;
  serial.SetCOMPort(Data.PortNo);
  FDcb = Data.Dcb;
  if (const auto rate = BaudrateOf(FDcb.BaudRate)) serial.SetBaudrate(*rate);
  serial.SetDataBits(static_cast<TDataBits>(FDcb.ByteSize - 4));
  serial.SetParityBit(static_cast<TParityBit>(FDcb.Parity));
  serial.SetStopBits(static_cast<TStopBits>(FDcb.StopBits));
  serial.SetHandshakeRtsCts(GetDCBFlag(FDcb, DCB_fOutxCtsFlow) != 0);
  serial.SetHandshakeDtrDsr(GetDCBFlag(FDcb, DCB_fOutxDsrFlow) != 0);
  serial.SetHandshakeXOnXOff(GetDCBFlag(FDcb, DCB_fInX) != 0);
  serial.SetBufSizeRec(Data.RecBufSize);
  serial.SetBufSizeTrm(Data.TrmBufSize);
}
