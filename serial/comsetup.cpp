/*
 * Builds a modal dialog for serial line settings and translates between its controls and a DCB.
 * Construction creates the controls, binds their handlers and fills the port list; ShowSetup then
 * copies the caller's record into the form's members, and FormShow turns those into list indexes,
 * ticks and texts. ButtonOkClick runs the same mapping backwards, so each list's order must match
 * the table or code that its index stands for. The flag functions reach the DCB's bit fields by
 * bit number and serve both directions.
 */
#include "comsetup.h"

#include <string>
#include <vector>

// ---- bit fields of the flags word ----

namespace {

constexpr std::uint8_t FlagsWordBits = 32;

// Replaces bit `bit` of a two-bit field value.
DWORD WithBit(DWORD field, unsigned bit, DWORD value) { return (field & ~(1u << bit)) | (value & 1u) << bit; }

}  // namespace

// The two-bit fields answer at two positions: with fDtrControl at 2, position 4 returns the whole
// value 2 and position 5 returns its high bit, 1.
int GetDCBFlag(const DCB& Dcb, std::uint8_t Pos) {
  switch (Pos) {
    case DCB_fBinary: return Dcb.fBinary;
    case DCB_fParity: return Dcb.fParity;
    case DCB_fOutxCtsFlow: return Dcb.fOutxCtsFlow;
    case DCB_fOutxDsrFlow: return Dcb.fOutxDsrFlow;
    case DCB_fDtrControl: return Dcb.fDtrControl;
    case DCB_fDtrControl + 1: return Dcb.fDtrControl >> 1;
    case DCB_fDsrSensitivity: return Dcb.fDsrSensitivity;
    case DCB_fTXContinueOnXoff: return Dcb.fTXContinueOnXoff;
    case DCB_fOutX: return Dcb.fOutX;
    case DCB_fInX: return Dcb.fInX;
    case DCB_fErrorChar: return Dcb.fErrorChar;
    case DCB_fNull: return Dcb.fNull;
    case DCB_fRtsControl: return Dcb.fRtsControl;
    case DCB_fRtsControl + 1: return Dcb.fRtsControl >> 1;
    case DCB_fAbortOnError: return Dcb.fAbortOnError;
    // Positions 0 to 14 have their own cases, so the subtraction cannot go below zero here:
    // position 20 reads bit 5 of fDummy2.
    default: return Pos < FlagsWordBits ? static_cast<int>(Dcb.fDummy2 >> (Pos - DCB_fDummy2) & 1u) : 0;
  }
}

void SetDCBFlag(DCB& Dcb, std::uint8_t Pos, std::uint8_t Value) {
  // Holds just the lowest bit of Value, so 2 clears a one-bit field, while fDtrControl and
  // fRtsControl take the lowest two bits at their base position.
  const DWORD bit = Value & 1u;
  switch (Pos) {
    case DCB_fBinary: Dcb.fBinary = bit; break;
    case DCB_fParity: Dcb.fParity = bit; break;
    case DCB_fOutxCtsFlow: Dcb.fOutxCtsFlow = bit; break;
    case DCB_fOutxDsrFlow: Dcb.fOutxDsrFlow = bit; break;
    case DCB_fDtrControl: Dcb.fDtrControl = Value & 3u; break;
    case DCB_fDtrControl + 1: Dcb.fDtrControl = WithBit(Dcb.fDtrControl, 1, bit); break;
    case DCB_fDsrSensitivity: Dcb.fDsrSensitivity = bit; break;
    case DCB_fTXContinueOnXoff: Dcb.fTXContinueOnXoff = bit; break;
    case DCB_fOutX: Dcb.fOutX = bit; break;
    case DCB_fInX: Dcb.fInX = bit; break;
    case DCB_fErrorChar: Dcb.fErrorChar = bit; break;
    case DCB_fNull: Dcb.fNull = bit; break;
    case DCB_fRtsControl: Dcb.fRtsControl = Value & 3u; break;
    case DCB_fRtsControl + 1: Dcb.fRtsControl = WithBit(Dcb.fRtsControl, 1, bit); break;
    case DCB_fAbortOnError: Dcb.fAbortOnError = bit; break;
    default:
      if (Pos < FlagsWordBits) Dcb.fDummy2 = WithBit(Dcb.fDummy2, Pos - DCB_fDummy2, bit);
  }
}

void SetDCBParity(DCB& Dcb, BYTE Parity) {
  Dcb.Parity = Parity;
  // The comparison yields 0 or 1, so even parity (2) sets fParity; passing the code itself would
  // keep only its lowest bit and clear the flag.
  SetDCBFlag(Dcb, DCB_fParity, Parity != NOPARITY);
}

void SetDCBHandshake(DCB& Dcb, bool RtsCts, bool DtrDsr, bool XOnXOff) {
  SetDCBFlag(Dcb, DCB_fOutxCtsFlow, RtsCts);
  // Both bits of fRtsControl are replaced, so switching the handshake off also drops a line that
  // was held on by RTS_CONTROL_ENABLE.
  SetDCBFlag(Dcb, DCB_fRtsControl, RtsCts ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_DISABLE);
  SetDCBFlag(Dcb, DCB_fOutxDsrFlow, DtrDsr);
  SetDCBFlag(Dcb, DCB_fDtrControl, DtrDsr ? DTR_CONTROL_HANDSHAKE : DTR_CONTROL_DISABLE);
  SetDCBFlag(Dcb, DCB_fOutX, XOnXOff);
  SetDCBFlag(Dcb, DCB_fInX, XOnXOff);
}

std::optional<TBaudrate> BaudrateOf(DWORD Rate) {
  // The index doubles as the TBaudrate value: 9600 is found at index 8. A rate missing from the
  // table, such as 9601, gives nullopt, and the caller picks the fallback.
  for (std::size_t i = 0; i < BaudRates.size(); ++i)
    if (BaudRates[i] == Rate) return static_cast<TBaudrate>(i);
  return std::nullopt;
}

// The position is the Win32 code itself: EVENPARITY is 2 and selects "even", ONE5STOPBITS is 1 and
// selects "1,5". Reordering would store the wrong code on OK.
const std::array<const char*, 5> ParityNames{"none", "odd", "even", "mark", "space"};
const std::array<const char*, 3> StopBitNames{"1", "1,5", "2"};

// ---- the stored description ----

namespace {

template <class T>
T* MakeTab(TComponent* owner, const char* name, TWinControl* parent, TBounds b, int tab) {
  T* control = CreateControl<T>(owner, name, parent, b);
  control->SetTabOrder(tab);
  return control;
}

template <class T>
T* WithCaption(T* control, const char* caption) {
  control->SetCaption(caption);
  return control;
}

// A drop-down list the user can only pick from.
TComboBox* PickList(TComponent* owner, const char* name, TWinControl* parent, TBounds b, int tab) {
  auto* box = MakeTab<TComboBox>(owner, name, parent, b, tab);
  box->SetStyle(csDropDownList);
  box->SetItemHeight(13);
  return box;
}

TEdit* ReadOnlyEdit(TComponent* owner, const char* name, TWinControl* parent, TBounds b, int tab) {
  auto* edit = MakeTab<TEdit>(owner, name, parent, b, tab);
  // The user cannot type here, so ButtonOkClick can parse the text with std::stoi without handling
  // stray input.
  edit->SetReadOnly(true);
  return edit;
}

TButton* ModalButton(TComponent* owner, const char* name, const char* caption, TWinControl* parent, TBounds b, int tab,
                     TModalResult result) {
  auto* button = WithCaption(MakeTab<TButton>(owner, name, parent, b, tab), caption);
  // A click with a non-zero modal result ends ShowModal with that value, which is how ShowSetup
  // tells mrOk from mrCancel.
  button->SetModalResult(result);
  return button;
}

}  // namespace

TFormCOMSetup::TFormCOMSetup(TComponent* AOwner) : TForm(AOwner) {
  // This has to come before DoCreate: FormCreate uses ComboBoxPort, and OnCreate is bound in here.
  CreateDescription();
  DoCreate();
}

TNotifyEvent TFormCOMSetup::Handler(void (TFormCOMSetup::*method)(TObject*)) {
  // The closure keeps a bare pointer to the form. That holds because it is stored in the form
  // itself and in controls the form owns.
  return [this, method](TObject* Sender) { (this->*method)(Sender); };
}

void TFormCOMSetup::CreateDescription() {
  SetCaption("Einstellungen");
  SetBorderStyle(bsDialog);
  SetClientWidth(256);
  SetClientHeight(297);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  SetPosition(poScreenCenter);

  Label1 = WithCaption(CreateControl<TLabel>(this, "Label1", this, {8, 12, 57, 13}), "&Schnittstelle");
  ComboBoxPort = PickList(this, "ComboBoxPort", this, {72, 8, 65, 21}, 0);
  GroupBox1 = WithCaption(MakeTab<TGroupBox>(this, "GroupBox1", this, {8, 40, 81, 209}, 1), " Format ");
  Label2 = WithCaption(CreateControl<TLabel>(this, "Label2", GroupBox1, {8, 16, 43, 13}), "&Baudrate");
  ComboBoxBaudrate = PickList(this, "ComboBoxBaudrate", GroupBox1, {8, 32, 65, 21}, 0);
  Label3 = WithCaption(CreateControl<TLabel>(this, "Label3", GroupBox1, {8, 64, 40, 13}), "&Datenbit");
  ComboBoxDatabit = PickList(this, "ComboBoxDatabit", GroupBox1, {8, 80, 65, 21}, 1);
  Label4 = WithCaption(CreateControl<TLabel>(this, "Label4", GroupBox1, {8, 112, 46, 13}), "&Paritätsbit");
  ComboBoxParity = PickList(this, "ComboBoxParity", GroupBox1, {8, 128, 65, 21}, 2);
  Label5 = WithCaption(CreateControl<TLabel>(this, "Label5", GroupBox1, {8, 160, 44, 13}), "St&oppbits");
  ComboBoxStop = PickList(this, "ComboBoxStop", GroupBox1, {8, 176, 65, 21}, 3);
  GroupBox2 = WithCaption(MakeTab<TGroupBox>(this, "GroupBox2", this, {96, 40, 153, 89}, 2), " Handshake ");
  CheckBoxRTSCTS =
      WithCaption(MakeTab<TCheckBox>(this, "CheckBoxRTSCTS", GroupBox2, {8, 16, 129, 17}, 0), "RTS/CTS-Handshake");
  CheckBoxDTRDSR =
      WithCaption(MakeTab<TCheckBox>(this, "CheckBoxDTRDSR", GroupBox2, {8, 40, 137, 17}, 1), "D&TR/DSR-Handshake");
  CheckBoxSoft =
      WithCaption(MakeTab<TCheckBox>(this, "CheckBoxSoft", GroupBox2, {8, 64, 137, 17}, 2), "&XOn/XOff-Protokoll");
  GroupBox3 = WithCaption(MakeTab<TGroupBox>(this, "GroupBox3", this, {96, 136, 153, 113}, 3), " Übertragungspuffer ");
  Label6 = WithCaption(CreateControl<TLabel>(this, "Label6", GroupBox3, {8, 16, 74, 13}), "&Empfangspuffer");
  EditBufR = ReadOnlyEdit(this, "EditBufR", GroupBox3, {8, 32, 57, 21}, 0);
  SpinButton1 = MakeTab<TSpinButton>(this, "SpinButton1", GroupBox3, {65, 32, 20, 21}, 1);
  Label7 = WithCaption(CreateControl<TLabel>(this, "Label7", GroupBox3, {8, 64, 58, 13}), "Se&ndepuffer");
  EditBufT = ReadOnlyEdit(this, "EditBufT", GroupBox3, {8, 80, 57, 21}, 2);
  SpinButton2 = MakeTab<TSpinButton>(this, "SpinButton2", GroupBox3, {65, 80, 20, 21}, 3);
  ButtonAbort = ModalButton(this, "ButtonAbort", "&Abbrechen", this, {144, 264, 75, 25}, 4, mrCancel);
  ButtonOk = ModalButton(this, "ButtonOk", "&Ok", this, {40, 264, 75, 25}, 5, mrOk);

  // A label's accelerator key moves the focus to this control, so each pair can be linked only
  // after both exist.
  Label1->SetFocusControl(ComboBoxPort);
  Label2->SetFocusControl(ComboBoxBaudrate);
  Label3->SetFocusControl(ComboBoxDatabit);
  Label4->SetFocusControl(ComboBoxParity);
  Label5->SetFocusControl(ComboBoxStop);
  Label6->SetFocusControl(EditBufR);
  Label7->SetFocusControl(EditBufT);

  OnCreate = Handler(&TFormCOMSetup::FormCreate);
  OnShow = Handler(&TFormCOMSetup::FormShow);
  ButtonOk->OnClick = Handler(&TFormCOMSetup::ButtonOkClick);
  SpinButton1->OnDownClick = Handler(&TFormCOMSetup::SpinButton1DownClick);
  SpinButton1->OnUpClick = Handler(&TFormCOMSetup::SpinButton1UpClick);
  SpinButton2->OnDownClick = Handler(&TFormCOMSetup::SpinButton2DownClick);
  SpinButton2->OnUpClick = Handler(&TFormCOMSetup::SpinButton2UpClick);
}

// ---- running the dialog ----

void TFormCOMSetup::FormCreate(TObject*) {
  ComboBoxPort->Items()->Clear();
  for (const AnsiString& name : PresentPortNames()) ComboBoxPort->Items()->Add(name);
  ComboBoxPort->SetItemIndex(0);
  // The caller's record places the dialog, not the description.
  SetLeft(0);
  SetTop(0);
  SetPosition(poDesigned);
}

bool TFormCOMSetup::ShowSetup(TSerDlgData& Data) {
  if (Data.PortNo < 1 || Data.PortNo > MaxCOMPort) Data.PortNo = 1;
  PortNo = Data.PortNo;
  Dcb = Data.Dcb;
  TrmBufSize = Data.TrmBufSize;
  RecBufSize = Data.RecBufSize;
  SetPosition(Data.DlgPosition);
  SetLeft(Data.DlgLeft);
  SetTop(Data.DlgTop);
  SetParent(Data.DlgParent);
  // FormShow runs inside this call and reads the members, so they must be filled by now. Any
  // result but mrOk returns before the write-back.
  if (ShowModal() != mrOk) return false;
  Data.PortNo = PortNo;
  Data.Dcb = Dcb;
  Data.TrmBufSize = TrmBufSize;
  Data.RecBufSize = RecBufSize;
  return true;
}

namespace {

template <class Texts>
void Load(TComboBox* box, const Texts& texts, int selected) {
  // Clearing first keeps a repeated showing from appending the entries twice, and the index is set
  // last because it needs the entries in place.
  box->Items()->Clear();
  for (const auto& text : texts) box->Items()->Add(text);
  box->SetItemIndex(selected);
}

template <class Numbers>
std::vector<AnsiString> Decimal(const Numbers& numbers) {
  std::vector<AnsiString> texts;
  for (auto n : numbers) texts.push_back(std::to_string(n));
  return texts;
}

// The first count is also the offset between list index and ByteSize: 8 data bits sit at index 8 -
// 4 = 4.
constexpr std::array<int, 5> DataBitCounts{4, 5, 6, 7, 8};

void ShowSize(TEdit* edit, int size) { edit->SetText(std::to_string(size)); }

}  // namespace

void TFormCOMSetup::FormShow(TObject*) {
  // An absent port falls back to slot 0, so OK then stores the first present port.
  ComboBoxPort->SetItemIndex(PortIndexOf(PortNo));
  // A rate outside the table is shown as 9600, and OK writes 9600 back in its place.
  Load(ComboBoxBaudrate, Decimal(BaudRates), BaudrateOf(Dcb.BaudRate).value_or(br_009600));
  Load(ComboBoxDatabit, Decimal(DataBitCounts), Dcb.ByteSize - DataBitCounts[0]);
  Load(ComboBoxParity, ParityNames, Dcb.Parity);
  Load(ComboBoxStop, StopBitNames, Dcb.StopBits);
  // Either field alone is enough to tick the box; OK then writes the pair through SetDCBHandshake.
  CheckBoxRTSCTS->SetChecked(GetDCBFlag(Dcb, DCB_fRtsControl) != 0 || GetDCBFlag(Dcb, DCB_fOutxCtsFlow) != 0);
  CheckBoxDTRDSR->SetChecked(GetDCBFlag(Dcb, DCB_fDtrControl) != 0 || GetDCBFlag(Dcb, DCB_fOutxDsrFlow) != 0);
  CheckBoxSoft->SetChecked(GetDCBFlag(Dcb, DCB_fOutX) != 0 || GetDCBFlag(Dcb, DCB_fInX) != 0);
  ShowSize(EditBufR, RecBufSize);
  ShowSize(EditBufT, TrmBufSize);
}

void TFormCOMSetup::ButtonOkClick(TObject*) {
  // List rows and PortNumbers share their order. With ports 1, 3 and 4 present, row 1 gives port
  // 3.
  PortNo = PortNumbers[ComboBoxPort->ItemIndex()];
  Dcb.BaudRate = BaudRates[ComboBoxBaudrate->ItemIndex()];
  Dcb.ByteSize = static_cast<BYTE>(ComboBoxDatabit->ItemIndex() + DataBitCounts[0]);
  Dcb.StopBits = static_cast<BYTE>(ComboBoxStop->ItemIndex());
  // A fresh flags word: only fBinary and what the dialog shows.
  for (std::uint8_t pos = 0; pos < FlagsWordBits; ++pos) SetDCBFlag(Dcb, pos, 0);
  SetDCBFlag(Dcb, DCB_fBinary, 1);
  // Parity and handshake come after the clearing loop, which would otherwise wipe the flags they
  // set.
  SetDCBParity(Dcb, static_cast<BYTE>(ComboBoxParity->ItemIndex()));
  SetDCBHandshake(Dcb, CheckBoxRTSCTS->Checked(), CheckBoxDTRDSR->Checked(), CheckBoxSoft->Checked());
  Dcb.XonChar = 17;
  Dcb.XoffChar = 19;
  RecBufSize = std::stoi(EditBufR->Text());
  TrmBufSize = std::stoi(EditBufT->Text());
}

// ---- the spin buttons: halve down to 1, double up to 1048576 ----

namespace {

void Halve(int& size, TEdit* edit) {
  // Integer division drops the remainder, so 5 becomes 2 and then 1, where it stays.
  if (size <= 1) return;
  size /= 2;
  ShowSize(edit, size);
}

void Double(int& size, TEdit* edit) {
  // 524288 is the largest size still doubled, giving 1048576; from 524289 up the size is left
  // alone.
  if (size >= 0x80001) return;
  size *= 2;
  ShowSize(edit, size);
}

}  // namespace

void TFormCOMSetup::SpinButton1DownClick(TObject*) { Halve(RecBufSize, EditBufR); }
void TFormCOMSetup::SpinButton1UpClick(TObject*) { Double(RecBufSize, EditBufR); }
void TFormCOMSetup::SpinButton2DownClick(TObject*) { Halve(TrmBufSize, EditBufT); }
void TFormCOMSetup::SpinButton2UpClick(TObject*) { Double(TrmBufSize, EditBufT); }
