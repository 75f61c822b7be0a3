/*
 * Builds the main window in code and handles its events. Construction runs in a fixed order, since
 * later steps use what earlier ones made: components and menu first, then the panel, the panes and
 * the tab order, and at the end the discovery that fills the fields and the flash launcher's
 * variables. Serial1 carries the terminal traffic: a key press writes to it, and timer ticks read
 * what has arrived or close a port whose device is gone. Opening and closing both go through
 * EnterPortState, which fits the controls to Serial1.Active.
 */
#include "Unit1.h"

#include <initializer_list>
#include <string>

#include "Unit2.h"
#include "shown_text.h"
#include "win32.h"

TForm1* Form1 = nullptr;

namespace {

// ---- helpers of the stored description ----

// A control with a hint shows it, whatever its parent says.
void SetOwnHint(TControl* control, const AnsiString& hint) {
  control->SetHint(hint);
  control->SetShowHint(true);
  control->SetParentShowHint(false);
}

// A negative height gives the size of the characters without the leading above them; -11 is about
// 8 points at 96 dpi (11 * 72 / 96).
void SetFont(TFont* font, const char* name, int height) {
  font->SetName(name);
  font->SetHeight(height);
  font->SetCharset(DEFAULT_CHARSET);
}

// Numbers the controls from 0 in the order given. Tab order counts within one parent, so a call
// must list controls of the same parent.
void SetTabSequence(std::initializer_list<TWinControl*> controls) {
  int order = 0;
  for (TWinControl* control : controls) control->SetTabOrder(order++);
}

// The handler keeps the bare form pointer, so it may run only while the form lives. The components
// it is given to here are created with that form as their owner.
TNotifyEvent Method(TForm1* form, void (TForm1::*code)(TObject*)) {
  return [form, code](TObject* Sender) { (form->*code)(Sender); };
}

// The form owns the item, while `under` decides where it appears. Items are appended, so the order
// of the calls is the order on screen.
TMenuItem* AddItem(TForm1* form, TMenuItem* under, const char* name, const AnsiString& caption) {
  auto* item = new TMenuItem(form);
  item->Name = name;
  item->SetCaption(caption);
  under->Add(item);
  return item;
}

void ApplyStoredSettings(TSerial* s) {
  // Port 0 stands for "none chosen yet"; ButtonConnectClick tests for a port below 1.
  s->SetCOMPort(0);
  s->SetThreadPriority(tpNormal);
  s->SetActive(false);
  s->SetBaudrate(br_115200);
  s->SetDataBits(db_8);
  s->SetParityBit(none);
  s->SetStopBits(sb_1);
  s->SetBufSizeTrm(2048);
  s->SetBufSizeRec(2048);
  s->SetHandshakeRtsCts(false);
  s->SetHandshakeDtrDsr(false);
  s->SetHandshakeXOnXOff(true);
  s->SetRTSActive(false);
  s->SetDTRActive(false);
  s->SetXOnChar(17);
  s->SetXOffChar(19);
  s->SetXOffLimit(1600);
  s->SetXOnLimit(400);
  s->SetErrorChar('?');
  s->SetEofChar(26);
  s->SetEventChar(10);
  s->SetContinueOnXOff(false);
  s->SetUseErrorChar(false);
  s->SetEliminateNullChar(false);
  s->SetAbortOnError(false);
  s->SetRecTimeOut(0);
  s->SetTrmTimeOut(0);
  s->SetSyncEventHandling(false);
  s->SetEnableEvents(true);
}

// ---- terminal helpers ----

// The totals are 32-bit and wrap around rather than trap.
void Accumulate(std::int32_t& total, std::size_t amount) {
  // The sum is made unsigned because signed overflow is undefined in C++: 2147483647 plus 1
  // becomes -2147483648.
  total = static_cast<std::int32_t>(static_cast<std::uint32_t>(total) + static_cast<std::uint32_t>(amount));
}

}  // namespace

// ---- the stored description ----

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
  Name = "Form1";
  // Comes before CreatePanel, which hands Serial1 to the port selector.
  CreateComponents();
  CreateMenu();
  // The menu bar first: the client area below it takes the stored size.
  SetMenu(MainMenu1);
  SetCaption("Quorvel");
  SetClientWidth(632);
  SetClientHeight(402);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  SetFont(Font(), "MS Sans Serif", -11);
  CreatePanel();
  CreatePanes();
  ApplyTabOrder();
  SetActiveControl(ButtonConnect);
  // Must be set before DoCreate below, which runs FormCreate. That handler writes to MemoRec,
  // Edit1 to Edit3 and Serial1, so all of them have to exist by then.
  OnCreate = Method(this, &TForm1::FormCreate);
  OnShow = Method(this, &TForm1::FormShow);
  DoCreate();
}

void TForm1::CreateComponents() {
  Serial1 = new TSerial(this);
  Serial1->Name = "Serial1";
  ApplyStoredSettings(Serial1);
  // Created after Serial1 so that it is freed before it.
  SerExtDlg1 = new TSerExtDlg(this);
  SerExtDlg1->Name = "SerExtDlg1";
  // The dialog works on the same Serial1 as the window, so there is no second set of settings to
  // keep in step.
  SerExtDlg1->SetSerial(Serial1);
  SerExtDlg1->SetPositionDlg(poScreenCenter);
  SerExtDlg1->SetLeftDlg(0);
  SerExtDlg1->SetTopDlg(0);
  Timer1rx = new TTimer(this);
  Timer1rx->Name = "Timer1rx";
  Timer1rx->SetInterval(300);
  // Stays off until EnterPortState sees an open port.
  Timer1rx->SetEnabled(false);
  Timer1rx->OnTimer = Method(this, &TForm1::Timer1rxTimer);
  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->Name = "OpenDialog1";
}

void TForm1::CreatePanel() {
  // Bounds are left, top, width and height within the parent, so the controls below count from
  // Panel1's corner, not the window's.
  Panel1 = CreateControl<TPanel>(this, "Panel1", this, {8, 0, 617, 65});
  Panel1->SetBevelOuter(bvLowered);

  COMComboBox1 = CreateControl<TCOMComboBox>(this, "COMComboBox1", Panel1, {8, 9, 57, 21});
  COMComboBox1->SetSerial(Serial1);
  COMComboBox1->SetSelectedPort(0);

  ButtonConnect = CreateControl<TButton>(this, "ButtonConnect", Panel1, {72, 7, 65, 25});
  ButtonConnect->SetCaption("&Verbinden");
  SetOwnHint(ButtonConnect, "Terminal");
  ButtonConnect->OnClick = Method(this, &TForm1::ButtonConnectClick);

  Btn_flash = CreateControl<TButton>(this, "Btn_flash", Panel1, {197, 7, 40, 25});
  Btn_flash->SetCaption("flash");
  SetOwnHint(Btn_flash, "startet avrdude");
  Btn_flash->OnClick = Method(this, &TForm1::Btn_flashClick);

  CB_dtr = CreateControl<TCheckBox>(this, "CB_dtr", Panel1, {336, 11, 49, 17});
  CB_dtr->SetCaption("rts");
  SetOwnHint(CB_dtr, "resetet avr bei öffnen des Terminals");
  CB_dtr->OnClick = Method(this, &TForm1::CB_dtrClick);

  Button1 = CreateControl<TButton>(this, "Button1", Panel1, {436, 7, 45, 25});
  Button1->SetCaption("tools...");
  SetOwnHint(Button1, "öffne Ordner tools...");
  Button1->OnClick = Method(this, &TForm1::Button1Click);

  Edit2 = CreateControl<TEdit>(this, "Edit2", Panel1, {8, 40, 105, 21});
  Edit2->SetReadOnly(true);
  // For display only: FlashParameterLine names the chip itself and does not read this field.
  Edit2->SetEnabled(false);

  Edit3 = CreateControl<TEdit>(this, "Edit3", Panel1, {120, 40, 97, 21});
  // Btn_flashClick takes the hex file's name from here and its folder from HexDirRel. The two
  // belong together, so typing is blocked and code that changes one must set the other.
  Edit3->SetEnabled(false);

  Button_hex = CreateControl<TButton>(this, "Button_hex", Panel1, {220, 38, 17, 25});
  Button_hex->SetCaption("h");
  SetOwnHint(Button_hex, "auswahl hex file...");
  Button_hex->OnClick = Method(this, &TForm1::Button_hexClick);

  Edit1 = CreateControl<TEdit>(this, "Edit1", Panel1, {248, 40, 361, 21});
  Edit1->SetReadOnly(true);
  Edit1->SetEnabled(false);
}

void TForm1::CreatePanes() {
  MemoTrm = CreateControl<TMemo>(this, "MemoTrm", this, {8, 72, 617, 81});
  SetFont(MemoTrm->Font(), "Fixedsys", -12);
  MemoTrm->SetScrollBars(ssVertical);
  MemoTrm->SetWordWrap(true);
  MemoTrm->SetAnchors(akLeft | akTop | akRight);
  // Typing is possible only while the port is open; EnterPortState switches this.
  MemoTrm->SetEnabled(false);
  // Method does not fit here, because this event also passes the key.
  MemoTrm->OnKeyPress = [this](TObject* Sender, char& Key) { MemoTrmKeyPress(Sender, Key); };

  // Read-only, word-wrapped and leaving Enter to the form by its kind.
  MemoRec = CreateControl<TLogMemo>(this, "MemoRec", this, {8, 160, 617, 217});
  SetFont(MemoRec->Font(), "Fixedsys", -12);
  MemoRec->SetScrollBars(ssVertical);
  // Anchored to the bottom as well, this pane takes up the change in height while MemoTrm keeps
  // its own: a window 100 pixels higher makes it 317 high instead of 217.
  MemoRec->SetAnchors(akLeft | akTop | akRight | akBottom);

  // 383 + 19 = 402, the client height set in the constructor, so the bar ends at the lower edge.
  StatusBar1 = CreateControl<TStatusBar>(this, "StatusBar1", this, {0, 383, 632, 19});
  StatusBar1->SetSimplePanel(true);
  StatusBar1->SetSimpleText("Bereit – Schnittstelle wählen und verbinden");
}

void TForm1::CreateMenu() {
  MainMenu1 = new TMainMenu(this);
  MainMenu1->Name = "MainMenu1";
  TMenuItem* bar = MainMenu1->Items();
  Menu_Datei = AddItem(this, bar, "Menu_Datei", "&Datei");
  Menu_Datei->SetDefault(true);
  Menu_Exit = AddItem(this, Menu_Datei, "Menu_Exit", "Programm &beenden");
  Menu_Exit->OnClick = Method(this, &TForm1::Menu_ExitClick);
  Menu_Einstellungen = AddItem(this, bar, "Menu_Einstellungen", "&Einstellungen");
  Menu_ExtParameter = AddItem(this, Menu_Einstellungen, "Menu_ExtParameter", "&Schnittstelle...");
  Menu_ExtParameter->OnClick = Method(this, &TForm1::Menu_ExtParameterClick);
  // Sits on the bar with no items under it, so a click there runs its handler directly.
  Menu_About = AddItem(this, bar, "Menu_About", "&Über...");
  Menu_About->OnClick = Method(this, &TForm1::Menu_AboutClick);
}

void TForm1::ApplyTabOrder() {
  SetTabSequence({Panel1, MemoTrm, MemoRec});
  SetTabSequence({COMComboBox1, ButtonConnect, Button_hex, Edit1, Edit2, Button1, Edit3, Btn_flash, CB_dtr});
}

// ---- the window's states ----

void TForm1::FormShow(TObject*) { COMComboBox1->SetSelectedPort(Serial1->COMPort()); }

// Both totals restart at each press, whether it opens or closes the port.
void TForm1::ButtonConnectClick(TObject*) {
  RxTotal = 0;
  TxTotal = 0;
  // The one failure that no Win32 call reports: Serial1 does not try.
  if (!Serial1->Active() && Serial1->COMPort() < 1)
    OutputDebugStringA(
        "&Verbinden: no port chosen yet (pick one in the selector or in Einstellungen > "
        "Schnittstelle...)\n");
  // The result is not assumed: EnterPortState reads Active again, so an opening that leaves it
  // false shows the closed state.
  Serial1->SetActive(!Serial1->Active());
  EnterPortState();
}

void TForm1::EnterPortState() {
  const bool open = Serial1->Active();
  if (open) {
    ButtonConnect->SetCaption("&Trennen");
    StatusBar1->SetSimpleText("Schnittstelle COM" + std::to_string(Serial1->COMPort()) + " geöffnet");
  } else {
    ButtonConnect->SetCaption("&Verbinden");
    StatusBar1->SetSimpleText("Schnittstelle geschlossen");
    // The focus moves away before MemoTrm, which may hold it, is disabled below.
    ButtonConnect->SetFocus();
  }
  Timer1rx->SetEnabled(open);
  MemoTrm->SetEnabled(open);
  Button_hex->SetEnabled(!open);
  Btn_flash->SetEnabled(!open);
  // The panes are cleared on opening, not on closing, so the last session's text stays readable
  // after the port is closed. The focus comes last because a disabled MemoTrm could not take it.
  if (open) {
    MemoTrm->Clear();
    MemoRec->Clear();
    MemoTrm->SetFocus();
  }
}

// Only the flag changes; it drives the DTR line at the next opening.
void TForm1::CB_dtrClick(TObject*) { Serial1->SetDTRActive(CB_dtr->Checked()); }

void TForm1::Menu_ExitClick(TObject*) { Close(); }

void TForm1::Menu_ExtParameterClick(TObject*) {
  // The dialog may have changed the port in Serial1, so the selector is brought in line when it is
  // confirmed.
  if (SerExtDlg1->Execute()) COMComboBox1->SetSelectedPort(Serial1->COMPort());
}

void TForm1::Menu_AboutClick(TObject*) { FormAbout->ShowModal(); }

// ---- the flash launcher (its pieces: flash_launcher.h) ----

// The discovery; Serial1 takes COM2, the board's port, when it is present.
void TForm1::FormCreate(TObject*) {
  MemoRec->Lines()->Add(EnvironmentVariable("AVR32_HOME"));
  ProjectDir = RecentProjectFolder();
  Edit1->SetText(ProjectDir);
  Edit2->SetText("m2560");
  Serial1->SetCOMPort(2);
  ExeDir = ProgramFileFolder();
  // FindAvrdude reads ExeDir, so the line above must come first.
  AvrdudeCmd = FindAvrdude();
  if (AvrdudeCmd.empty()) MemoRec->Lines()->Add("avrdude not found");
  ProjectDrive = DrivePart(ProjectDir);
  HexDirRel = RelativeForm(ProjectDir + "default\\", ProjectDrive);
  if (const auto hexFile = FirstMatch(ProjectDrive + "\\" + HexDirRel + "*.hex")) Edit3->SetText(*hexFile);
}

void TForm1::Button_hexClick(TObject*) {
  OpenDialog1->Title = "Hex File auswählen";
  OpenDialog1->InitialDir = ProjectDir + "default\\";
  OpenDialog1->FileName = "*.hex";
  // Cancelling leaves the fields and HexDirRel as they were.
  if (!OpenDialog1->Execute()) return;
  const AnsiString chosen = OpenDialog1->FileName;
  Edit1->SetText(FolderPart(chosen));
  HexDirRel = RelativeForm(Edit1->Text(), ProjectDrive);
  Edit3->SetText(NamePart(chosen));
}

void TForm1::Button1Click(TObject*) {
  const AnsiString tools = ProgramFileFolder() + "tools";
  const std::int32_t result =
      ShellResult(ShellExecuteA(nullptr, "open", tools.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result < 32) ShowMessage(ToolsFailureText(result));
}

void TForm1::Btn_flashClick(TObject*) {
  // Built before PATH is touched, so an exception raised for the file name leaves the environment
  // alone.
  const AnsiString line = FlashParameterLine(COMComboBox1->Text(), Edit3->Text());
#ifdef _WIN32
  // Needs a name: an unnamed temporary would restore PATH at the end of this statement, before the
  // shell starts the command window.
  const ProgramFolderFirstOnPath path;
#endif
  const std::int32_t result = ShellResult(ShellExecuteA(nullptr, "open", "cmd", line.c_str(), nullptr, SW_SHOWNORMAL));
  if (result < 32) ShowMessage(FlashFailureText(result));
}

// ---- terminal traffic ----

void TForm1::MemoTrmKeyPress(TObject*, char& Key) {
  // Enter arrives as a lone CR and goes out as CR LF, two characters in the total. Key is left
  // unchanged, so the pane still handles it itself.
  const AnsiString S = Key == '\r' ? AnsiString("\r\n") : AnsiString(1, Key);
  Accumulate(TxTotal, static_cast<std::size_t>(Serial1->WriteStr(S)));
  StatusBar1->SetSimpleText(std::to_string(TxTotal) + " Zeichen gesendet");
}

void TForm1::Timer1rxTimer(TObject* Sender) {
  // Waiting bytes come first, so what is still queued is shown before a lost port is closed.
  if (Serial1->InQueCount() > 0)
    Serial1RxChar(Sender);
  else if (PortLost())
    ClosePortLost();
}

// Fails only once the device is gone (a board unplugged): the handle of an
// open port is good otherwise.
bool TForm1::PortLost() {
  DWORD errors = 0;
  COMSTAT stat{};
  // Active is tested first, so the handle is used only for an open port. The call serves as a
  // probe; its two outputs are ignored.
  return Serial1->Active() && !ClearCommError(Serial1->Handle(), &errors, &stat);
}

// The window returns to Closed, saying why; "&Verbinden" opens the port again
// once the board is back.
void TForm1::ClosePortLost() {
  Serial1->SetActive(false);
  EnterPortState();
  // Must follow EnterPortState, which writes the plain closed text that this one replaces.
  StatusBar1->SetSimpleText("Schnittstelle geschlossen – Gerät nicht mehr verbunden");
}

void TForm1::Serial1RxChar(TObject*) {
  AnsiString S;
  Serial1->ReadStr(S);
  // Counts the bytes as received, before ShownText prepares them for the pane. Total and pane are
  // both up to date before messages are processed, so a nested receive appends after this text.
  Accumulate(RxTotal, S.size());
  AppendReceived(S);
  // Handlers of input that came in meanwhile run here, a nested receive included.
  Application->ProcessMessages();
  StatusBar1->SetSimpleText(std::to_string(RxTotal) + " Zeichen empfangen");
}

void TForm1::AppendReceived(const AnsiString& S) {
  MemoRec->AppendText(ShownText(S));
  // Appending leaves the pane at its first line; line L - 1 is the last with text.
  const int L = MemoRec->LineCount();
  // EM_LINESCROLL moves by a number of lines from the present position, not to a line: with L = 40
  // the pane moves 39 lines down from its first.
  SendMessageA(MemoRec->Handle(), EM_LINESCROLL, 0, L - 1);
}
