#include <algorithm>
#include <system_error>
#include <utility>

#include "Serial.h"
#include "event_threads.h"

// A TBaudrate value is an index into this table, so an entry inserted in the middle would shift
// the meaning of the later ones.
const std::array<DWORD, 20> BaudRates{50,    110,   150,   300,   600,    1200,   2400,   4800,   9600,   14400,
                                      19200, 38400, 56000, 57600, 115200, 128000, 230400, 256000, 460800, 921600};

// ---- TCustomSerial ----

TCustomSerial::TCustomSerial(TComponent* AOwner) : TComponent(AOwner), FPorts(std::make_unique<TStringList>()) {
  for (const AnsiString& name : PresentPortNames()) FPorts->Add(name);
  // Counting down leaves the lowest present port: with 3 and 4 present, FCOMPort ends at 3.
  for (int port = MaxCOMPort; port >= 1; --port)
    if (PortPresent[port]) FCOMPort = port;
}

TCustomSerial::~TCustomSerial() = default;

void TCustomSerial::SetCOMPort(int value) {
  if (value < 0 || value > MaxCOMPort) return;
  // Out-of-range numbers keep the old port, but an absent one within range leaves 0, which
  // OpenPort refuses.
  FCOMPort = 0;
  if (value >= 1 && PortPresent[value]) FCOMPort = value;
}

// ---- TSerial: construction and properties ----

namespace {

bool IsNTFamily() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace

TSerial::TSerial(TComponent* AOwner)
    : TCustomSerial(AOwner), FNTFamily(IsNTFamily()), FEventThreads(std::make_shared<TEventThreads>()) {
  BindClosed();
}

TSerial::~TSerial() {
  // Closing first tells the current thread to terminate; the wait then has an end to reach.
  ClosePort();
  WaitForEventThreads();
}

void TSerial::SetActive(bool value) {
  // OpenPort returns false on an open port, so without the FOpen test a repeated activation would
  // clear FOpen while the handle is still held.
  if (value && !FOpen)
    FOpen = OpenPort();
  else if (!value && FOpen)
    ClosePort();
}

void TSerial::SetParityBit(TParityBit value) {
  FParityBit = value;
  FParityCheck = value != none;
}

void TSerial::SetBufSizeTrm(int value) { FBufSizeTrm = std::max(value, 16); }

// The three limit rules keep 0 <= XOnLimit < XOffLimit <= BufSizeRec.
void TSerial::SetBufSizeRec(int value) {
  FBufSizeRec = std::max(value, 16);
  // Order matters: XOff is cut to the buffer before XOn is cut below XOff. Shrinking to 16 with
  // limits 500 and 1500 gives XOff 16, then XOn 15.
  if (FBufSizeRec < FXOffLimit) FXOffLimit = FBufSizeRec;
  if (FXOnLimit >= FXOffLimit) FXOnLimit = FXOffLimit - 1;
}

void TSerial::SetXOffLimit(int value) {
  if (value <= FXOnLimit) value = FXOnLimit + 1;
  FXOffLimit = std::min(value, FBufSizeRec);
}

void TSerial::SetXOnLimit(int value) {
  if (value >= FXOffLimit) value = FXOffLimit - 1;
  FXOnLimit = std::max(value, 0);
}

void TSerial::SetRecTimeOut(int value) { FRecTimeOut = std::max(value, 0); }

void TSerial::SetTrmTimeOut(int value) { FTrmTimeOut = std::max(value, 0); }

DWORD TSerial::EventMask() const {
  DWORD mask = 0;
  for (std::size_t row = 0; row < FHandlers.size(); ++row)
    if (FHandlers[row]) mask |= LineEventBits[row];
  return mask;
}

// ---- opening and closing ----

// Every bit field of the flags word, the unused fDummy2 included.
void TSerial::ComposeFlags() {
  FDcb.fBinary = 1;
  FDcb.fParity = FParityCheck;
  FDcb.fOutxCtsFlow = FHandshakeRtsCts;
  FDcb.fOutxDsrFlow = FHandshakeDtrDsr;
  // The handshake outranks the fixed line state: FDTRActive counts only while FHandshakeDtrDsr is
  // off.
  FDcb.fDtrControl = FHandshakeDtrDsr ? DTR_CONTROL_HANDSHAKE : FDTRActive ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
  FDcb.fDsrSensitivity = 0;
  FDcb.fTXContinueOnXoff = FContinueOnXOff;
  FDcb.fOutX = FHandshakeXOnXOff;
  FDcb.fInX = FHandshakeXOnXOff;
  FDcb.fErrorChar = FUseErrorChar;
  FDcb.fNull = FEliminateNullChar;
  FDcb.fRtsControl = FHandshakeRtsCts ? RTS_CONTROL_HANDSHAKE : FRTSActive ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
  FDcb.fAbortOnError = FAbortOnError;
  FDcb.fDummy2 = 0;
}

// Overwrites what BuildCommDCBA left in FDcb with the properties. This is the
// DCB the port opens with, and it differs on purpose from the settings
// component's (TSerExtDlg::SettingsOfSerial, serextdlg.cpp): here every
// property counts (ParityCheck sets fParity, DTRActive and RTSActive drive
// the lines without a handshake, the limits and characters), there only what
// the dialog shows and edits.
void TSerial::ComposeDcb() {
  FDcb.BaudRate = BaudRates[FBaudrate];
  FDcb.ByteSize = static_cast<BYTE>(FDataBits + 4);
  FDcb.Parity = FParityBit;
  FDcb.StopBits = FStopBits;
  ComposeFlags();
  FDcb.XonLim = static_cast<WORD>(FXOnLimit);
  FDcb.XoffLim = static_cast<WORD>(FXOffLimit);
  FDcb.XonChar = FXOnChar;
  FDcb.XoffChar = FXOffChar;
  FDcb.ErrorChar = FErrorChar;
  FDcb.EofChar = FEofChar;
  FDcb.EvtChar = FEventChar;
}

COMMTIMEOUTS TSerial::ComposeTimeouts() const {
  // Needs FDcb.BaudRate, so ComposeDcb must have run. The integer quotient serves as milliseconds
  // per byte: 33 at 300 baud, while at 115200 it is 0 and raised to 1. With FRecTimeOut 500,
  // reading 100 bytes at 300 baud may take 100 * 33 + 500 = 3800 ms.
  const DWORD m = std::max<DWORD>(10000 / FDcb.BaudRate, 1);
  const auto rec = static_cast<DWORD>(FRecTimeOut);
  const auto trm = static_cast<DWORD>(FTrmTimeOut);
  return COMMTIMEOUTS{rec, rec > 0 ? m : 0, rec, trm > 0 ? m : 0, trm};
}

bool TSerial::CreateRecordEvents() {
  for (OVERLAPPED* record : {&FReadRecord, &FWriteRecord}) {
    *record = OVERLAPPED{};
    record->hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  return FReadRecord.hEvent && FWriteRecord.hEvent;
}

// Closing the handle ends every transfer still pending; only then do their
// records and buffers go.
void TSerial::DropHandle() {
  CloseHandle(FHandle);
  FHandle = INVALID_HANDLE_VALUE;
  for (OVERLAPPED* record : {&FReadRecord, &FWriteRecord})
    if (record->hEvent) CloseHandle(std::exchange(record->hEvent, nullptr));
  for (TPendingTransfer& pending : FPending) CloseHandle(pending.Record.hEvent);
  FPending.clear();
}

bool TSerial::OpenPort() {
  if (FOpen || FCOMPort < 1) return false;
  FStall = {};
  FHandle = CreateFileA(PortName(FCOMPort).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (FHandle != INVALID_HANDLE_VALUE) {
    if (!CreateRecordEvents() || !SetupComm(FHandle, static_cast<DWORD>(FBufSizeRec), static_cast<DWORD>(FBufSizeTrm)))
      DropHandle();
  }
  if (FHandle != INVALID_HANDLE_VALUE) {
    FDcb.DCBlength = sizeof(DCB);
    const bool built = BuildCommDCBA("baud=9600 parity=N data=8 stop=1", &FDcb);
    if (built) ComposeDcb();
    if (!built || !SetCommState(FHandle, &FDcb)) DropHandle();
  }
  if (FHandle != INVALID_HANDLE_VALUE && (FRecTimeOut > 0 || FTrmTimeOut > 0)) {
    COMMTIMEOUTS timeouts = ComposeTimeouts();
    SetCommTimeouts(FHandle, &timeouts);
  }
  const DWORD mask = EventMask();
  if (FHandle != INVALID_HANDLE_VALUE && !SetCommMask(FHandle, mask)) DropHandle();
  StartEventThread(FHandle != INVALID_HANDLE_VALUE ? mask : 0);
  if (FHandle != INVALID_HANDLE_VALUE)
    BindOpen();
  else
    BindClosed();
  FOpen = FHandle != INVALID_HANDLE_VALUE;
  return FOpen;
}

void TSerial::ClosePort() {
  if (!FOpen) return;
  {
    // The thread clears Current under the same lock before it ends, so this
    // only ever addresses a thread that still exists.
    std::lock_guard lock(FEventThreads->Mutex);
    if (FEventThreads->Current) FEventThreads->Current->Terminate();
  }
  // A changed mask makes a pending WaitCommEvent return. It follows Terminate and precedes the
  // closing because it needs the live handle.
  SetCommMask(FHandle, 0);
  DropHandle();
  BindClosed();
  FOpen = false;
}

bool TSerial::Open() { return OpenPort(); }

void TSerial::Close() { ClosePort(); }

void TSerial::StartEventThread(DWORD mask) {
  {
    std::lock_guard lock(FEventThreads->Mutex);
    FEventThreads->Current = nullptr;
  }
  if (mask == 0) return;
  try {
    new TSerThread(this);  // registers itself as Current and frees itself
  } catch (const std::system_error&) {
    // No thread to be had: the port stays open, its events go unreported.
  }
}

void TSerial::WaitForEventThreads() {
  std::unique_lock lock(FEventThreads->Mutex);
  while (FEventThreads->Running > 0) {
    if (IsMainThread()) {
      // A thread may be queued in Synchronize behind us.
      lock.unlock();
      // Unlocked because an ending thread needs the mutex; the 50 ms limit makes the loop look at
      // Running again even if nothing was queued.
      CheckSynchronize(50);
      lock.lock();
    } else {
      FEventThreads->Ended.wait(lock);
    }
  }
}

int TSerial::RunningEventThreads() const {
  std::lock_guard lock(FEventThreads->Mutex);
  return FEventThreads->Running;
}

// The variant is taken through the object, so a descendant's override runs.
void TSerial::BindClosed() {
  ReadStr.Bind(this, &TSerial::ReadStrClosed);
  WriteBuf.Bind(this, &TSerial::WriteBufClosed);
  ReadBuf.Bind(this, &TSerial::ReadBufClosed);
  WriteStr.Bind(this, &TSerial::WriteStrClosed);
}

void TSerial::BindOpen() {
  // Windows NT gets the Wait variants; other platforms, or a failed version query, get NoWait.
  ReadStr.Bind(this, FNTFamily ? &TSerial::ReadStrWait : &TSerial::ReadStrNoWait);
  WriteBuf.Bind(this, FNTFamily ? &TSerial::WriteBufWait : &TSerial::WriteBufNoWait);
  ReadBuf.Bind(this, FNTFamily ? &TSerial::ReadBufWait : &TSerial::ReadBufNoWait);
  WriteStr.Bind(this, FNTFamily ? &TSerial::WriteStrWait : &TSerial::WriteStrNoWait);
}

// ---- queue counts ----

void TSerial::GetQueueCounts(int& InCount, int& OutCount) {
  // Zeroed first, so a closed port or a failed query reports 0 for both. ClearCommError also
  // resets the port's error state, and errors is not passed on.
  InCount = OutCount = 0;
  DWORD errors = 0;
  COMSTAT stat{};
  if (FOpen && ClearCommError(FHandle, &errors, &stat)) {
    InCount = static_cast<int>(stat.cbInQue);
    OutCount = static_cast<int>(stat.cbOutQue);
  }
}

int TSerial::InQueCount() {
  int in = 0, out = 0;
  GetQueueCounts(in, out);
  return in;
}
