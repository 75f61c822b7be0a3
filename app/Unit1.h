// Unit1: the main window, a serial terminal with the flash launcher's controls.
//
// How it works: the constructor applies the window's stored description (its
// controls, menu and components with their stored settings, Serial1's in their
// stored order) and then runs FormCreate, which gives Serial1 port 2 when COM2
// is present. "&Verbinden" toggles Serial1.Active and switches the window
// between its Closed and Open states. While open, every key typed in the send
// pane MemoTrm goes out through Serial1's bound WriteStr, and Timer1rx polls
// every 300 ms: when bytes wait, Serial1RxChar reads them all and appends them
// to the receive pane MemoRec with CR LF line breaks, scrolled so that its last
// line with text is at the top; a tick that finds the device gone (a board
// unplugged) closes the port and says so. Appending costs only the new text,
// however much the pane holds. The status bar's one line shows the latest total of
// characters sent or received since the last press of the connect button.
#pragma once

#include <cstdint>

#include "Serial.h"
#include "comcombobox.h"
#include "comctrls.h"
#include "dialogs.h"
#include "extctrls.h"
#include "flash_launcher.h"
#include "forms.h"
#include "logmemo.h"
#include "menus.h"
#include "serextdlg.h"
#include "stdctrls.h"

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* AOwner);

  TPanel* Panel1;
  TCOMComboBox* COMComboBox1;
  TButton* ButtonConnect;
  TButton* Btn_flash;
  TCheckBox* CB_dtr;
  TButton* Button1;
  TEdit* Edit2;
  TEdit* Edit3;
  TButton* Button_hex;
  TEdit* Edit1;
  TMemo* MemoTrm;
  TLogMemo* MemoRec;
  TStatusBar* StatusBar1;
  TMainMenu* MainMenu1;
  TMenuItem* Menu_Datei;
  TMenuItem* Menu_Exit;
  TMenuItem* Menu_Einstellungen;
  TMenuItem* Menu_ExtParameter;
  TMenuItem* Menu_About;
  TSerial* Serial1;
  TSerExtDlg* SerExtDlg1;
  TTimer* Timer1rx;
  TOpenDialog* OpenDialog1;

  void Menu_ExitClick(TObject* Sender);
  void Menu_ExtParameterClick(TObject* Sender);
  void Menu_AboutClick(TObject* Sender);
  void ButtonConnectClick(TObject* Sender);
  void MemoTrmKeyPress(TObject* Sender, char& Key);
  void FormShow(TObject* Sender);
  void Button_hexClick(TObject* Sender);
  void FormCreate(TObject* Sender);
  void Serial1RxChar(TObject* Sender);
  void Timer1rxTimer(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Btn_flashClick(TObject* Sender);
  void CB_dtrClick(TObject* Sender);

  // The receive pane's part of Serial1RxChar: appends received bytes as the
  // pane shows them and scrolls its last line with text to the top.
  void AppendReceived(const AnsiString& S);

  // The counters, read-only for those who watch the window.
  std::int32_t ReceivedCount() const { return RxTotal; }
  std::int32_t SentCount() const { return TxTotal; }

 private:
  void CreateComponents();
  void CreatePanel();
  void CreatePanes();
  void CreateMenu();
  void ApplyTabOrder();
  // The Closed or Open state after Serial1.Active changed (ButtonConnectClick).
  void EnterPortState();
  bool PortLost();
  void ClosePortLost();

  // Characters received and sent since the last press of ButtonConnect.
  std::int32_t RxTotal = 0;
  std::int32_t TxTotal = 0;
};

extern TForm1* Form1;
