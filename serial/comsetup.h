// The settings dialog "Einstellungen" (TFormCOMSetup), the record it edits and
// the bit-field functions of the DCB's flags word.
//
// How it works: the caller fills a TSerDlgData (port, DCB, buffer sizes, and
// where to place the dialog), constructs the form and calls ShowSetup once.
// Construction fills the port list from the port table. ShowSetup copies the
// record's first four fields into the form's working copy and shows the form
// modally; showing loads every control from the working copy, rebuilding the
// line-format lists. The spin buttons halve and double the buffer sizes, the
// only way to change them. "&Ok" writes the controls back into the working copy
// (a fresh flags word: what the dialog does not show comes back as 0), and only
// then does ShowSetup copy it into the record. "&Abbrechen" and the close box
// leave the record as it came, apart from a PortNo outside 1 to 6, which
// becomes 1 whatever the outcome. The caller frees the form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "Serial.h"
#include "forms.h"
#include "spin.h"
#include "stdctrls.h"

struct TSerDlgData {
  // Edited, and written back on "&Ok".
  int PortNo;
  DCB Dcb;
  int RecBufSize;
  int TrmBufSize;
  // Only place the dialog; never written.
  TPosition DlgPosition;
  int DlgLeft;
  int DlgTop;
  TWinControl* DlgParent;
};

// The bit fields of the DCB's flags word (its 32 bits at byte 8, as Win32
// lays them out), named by their lowest bit.
enum TDCBFlag : std::uint8_t {
  DCB_fBinary = 0,
  DCB_fParity = 1,
  DCB_fOutxCtsFlow = 2,
  DCB_fOutxDsrFlow = 3,
  DCB_fDtrControl = 4,  // two bits
  DCB_fDsrSensitivity = 6,
  DCB_fTXContinueOnXoff = 7,
  DCB_fOutX = 8,
  DCB_fInX = 9,
  DCB_fErrorChar = 10,
  DCB_fNull = 11,
  DCB_fRtsControl = 12,  // two bits
  DCB_fAbortOnError = 14,
  DCB_fDummy2 = 15,  // 17 bits, up to bit 31
};

// Pos is a bit number of the flags word: at 4 and 12 the field is two bits
// wide, at any other position one bit (the high bit of fDtrControl or
// fRtsControl at 5 and 13, one bit of fDummy2 from 15 on). SetDCBFlag
// replaces it, cutting a wider Value to its width, and leaves every other bit
// alone. Positions from 32 on name nothing: 0, and nothing changes.
int GetDCBFlag(const DCB& Dcb, std::uint8_t Pos);
void SetDCBFlag(DCB& Dcb, std::uint8_t Pos, std::uint8_t Value);

// The parity code with the fParity flag that goes with it.
void SetDCBParity(DCB& Dcb, BYTE Parity);
// The three handshake switches as the DCB's flow-control fields; a switched-on
// hardware handshake sets both its flag and its line's handshake control.
void SetDCBHandshake(DCB& Dcb, bool RtsCts, bool DtrDsr, bool XOnXOff);

// The rate of the table that equals Rate exactly, if there is one.
std::optional<TBaudrate> BaudrateOf(DWORD Rate);

// List texts, indexed by the DCB's Parity and StopBits codes.
extern const std::array<const char*, 5> ParityNames;
extern const std::array<const char*, 3> StopBitNames;

class TFormCOMSetup : public TForm {
 public:
  explicit TFormCOMSetup(TComponent* AOwner);

  // True exactly when the dialog was closed with "&Ok".
  bool ShowSetup(TSerDlgData& Data);

  // ---- published: the controls, in the stored order ----
  TLabel* Label1;
  TComboBox* ComboBoxPort;
  TGroupBox* GroupBox1;
  TLabel* Label2;
  TComboBox* ComboBoxBaudrate;
  TLabel* Label3;
  TComboBox* ComboBoxDatabit;
  TLabel* Label4;
  TComboBox* ComboBoxParity;
  TLabel* Label5;
  TComboBox* ComboBoxStop;
  TGroupBox* GroupBox2;
  TCheckBox* CheckBoxRTSCTS;
  TCheckBox* CheckBoxDTRDSR;
  TCheckBox* CheckBoxSoft;
  TGroupBox* GroupBox3;
  TLabel* Label6;
  TEdit* EditBufR;
  TSpinButton* SpinButton1;
  TLabel* Label7;
  TEdit* EditBufT;
  TSpinButton* SpinButton2;
  TButton* ButtonAbort;
  TButton* ButtonOk;

  // ---- published: the event handlers ----
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void ButtonOkClick(TObject* Sender);
  void SpinButton1DownClick(TObject* Sender);
  void SpinButton1UpClick(TObject* Sender);
  void SpinButton2DownClick(TObject* Sender);
  void SpinButton2UpClick(TObject* Sender);

 private:
  void CreateDescription();
  TNotifyEvent Handler(void (TFormCOMSetup::*method)(TObject*));

  // The working copy of the record's edited fields.
  int PortNo = 0;
  int RecBufSize = 0;
  int TrmBufSize = 0;
  DCB Dcb{};
};
