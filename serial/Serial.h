// The unit Serial: the serial port component.
//
// How it works: before main, the unit probes COM1 to COM6 once and keeps the
// answer in the port table (COM3 and COM4 always count as present). A TSerial
// holds every setting of a port as properties; they are read only when the port
// opens. Opening composes a DCB, time-outs and an event mask from them, and
// binds the four transfer operations (ReadStr, WriteBuf, ReadBuf, WriteStr) to
// the object's own virtual variants: waiting ones on the NT family, non-waiting
// ones elsewhere, closed ones while the port is closed. Callers call what is
// bound and never test the port's state. When a line-event handler is assigned,
// the opening also starts a TSerThread that waits for the port's events and runs
// the handlers, in its own thread or, synchronised, in the GUI thread. Failures
// come out as False, 0 or an empty string; nothing here throws or shows a message.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "classes.h"
#include "win32.h"
#include "write_stall.h"

// ---- port table ----

constexpr int MaxCOMPort = 6;

// PortPresent[k]: COMk counts as present (k 1..6; [0] is unused and False).
extern const std::array<bool, MaxCOMPort + 1>& PortPresent;
// The numbers of the present ports in ascending order, then 0s. A port's slot
// here is also the index of its entry in every list built from the table.
extern const std::array<int, MaxCOMPort>& PortNumbers;

// Fills the table. The unit's initialisation runs it once before main; tests
// that map ports in a temporary prefix run it again before building objects.
void ProbePorts();
// The slot of port p in PortNumbers; 0 for an absent port or one outside 1..6.
int PortIndexOf(int p);
// "COM" followed by the port number in decimal.
AnsiString PortName(int port);
// The names of the present ports, in the order of PortNumbers: the entries of
// every port list.
std::vector<AnsiString> PresentPortNames();

// ---- line settings: each ordinal goes straight into the DCB ----

enum TBaudrate : std::uint8_t {
  br_000050,
  br_000110,
  br_000150,
  br_000300,
  br_000600,
  br_001200,
  br_002400,
  br_004800,
  br_009600,
  br_014400,
  br_019200,
  br_038400,
  br_056000,
  br_057600,
  br_115200,
  br_128000,
  br_230400,
  br_256000,
  br_460800,
  br_921600
};
enum TDataBits : std::uint8_t { db_4, db_5, db_6, db_7, db_8 };
enum TParityBit : std::uint8_t { none, odd, even, mark, space };
enum TStopBits : std::uint8_t { sb_1, sb_15, sb_2 };

extern const std::array<DWORD, 20> BaudRates;

// ---- a method pointer: an object together with one of its methods ----

template <class Obj, class Sig>
class TMethodPointer;

template <class Obj, class R, class... Args>
class TMethodPointer<Obj, R(Args...)> {
 public:
  using Code = R (Obj::*)(Args...);

  void Bind(Obj* object, Code code) {
    FObject = object;
    FCode = code;
  }
  Code Method() const { return FCode; }
  // A virtual method dispatches on the object, so a descendant's override runs.
  R operator()(Args... args) const { return (FObject->*FCode)(std::forward<Args>(args)...); }

 private:
  Obj* FObject = nullptr;
  Code FCode = nullptr;
};

// ---- the port object ----

class TCustomSerial : public TComponent {
 public:
  explicit TCustomSerial(TComponent* AOwner);
  ~TCustomSerial() override;

  const TStringList* Ports() const { return FPorts.get(); }
  int COMPort() const { return FCOMPort; }
  // Values outside 0..6 are ignored; 0 and absent ports leave 0. Never touches
  // an open connection.
  void SetCOMPort(int value);
  TThreadPriority ThreadPriority() const { return FThreadPriority; }
  void SetThreadPriority(TThreadPriority value) { FThreadPriority = value; }

  // The port handle: INVALID_HANDLE_VALUE while closed.
  HANDLE Handle() const { return FHandle; }
  // The DCB the last opening composed and handed to SetCommState.
  const DCB& ComposedDcb() const { return FDcb; }

 protected:
  // All fields belong to the GUI thread; an event thread takes what it needs
  // when it is created.
  bool FOpen = false;
  std::unique_ptr<TStringList> FPorts;
  int FCOMPort = 0;
  HANDLE FHandle = INVALID_HANDLE_VALUE;
  int FBufSizeTrm = 2048;
  int FBufSizeRec = 2048;
  TThreadPriority FThreadPriority = tpNormal;
  // The records of the waiting transfers, one for reads and one for writes,
  // each with an event of its own, created at opening and closed at closing.
  // Without an event GetOverlappedResult would wait on the port handle, which
  // the end of any transfer on the port signals.
  OVERLAPPED FReadRecord{};
  OVERLAPPED FWriteRecord{};
  DCB FDcb{};
};

class TSerThread;
struct TEventThreads;

class TSerial : public TCustomSerial {
 public:
  explicit TSerial(TComponent* AOwner);
  // Closes the port and waits until every event thread it started has ended.
  ~TSerial() override;

  bool OpenPort();
  void ClosePort();
  virtual bool Open();
  virtual void Close();
  void GetQueueCounts(int& InCount, int& OutCount);
  int InQueCount();

  // Bound at construction, at every opening and at every closing.
  TMethodPointer<TSerial, int(const void* Buf, int Count)> WriteBuf;
  TMethodPointer<TSerial, int(void* Buf, int Count)> ReadBuf;
  TMethodPointer<TSerial, int(const AnsiString& S)> WriteStr;
  TMethodPointer<TSerial, void(AnsiString& S)> ReadStr;

  // ---- published properties ----
  bool Active() const { return FOpen; }
  void SetActive(bool value);
  TBaudrate Baudrate() const { return FBaudrate; }
  void SetBaudrate(TBaudrate value) { FBaudrate = value; }
  TDataBits DataBits() const { return FDataBits; }
  void SetDataBits(TDataBits value) { FDataBits = value; }
  TParityBit ParityBit() const { return FParityBit; }
  void SetParityBit(TParityBit value);  // also sets ParityCheck
  TStopBits StopBits() const { return FStopBits; }
  void SetStopBits(TStopBits value) { FStopBits = value; }
  int BufSizeTrm() const { return FBufSizeTrm; }
  void SetBufSizeTrm(int value);
  int BufSizeRec() const { return FBufSizeRec; }
  void SetBufSizeRec(int value);
  bool HandshakeRtsCts() const { return FHandshakeRtsCts; }
  void SetHandshakeRtsCts(bool value) { FHandshakeRtsCts = value; }
  bool HandshakeDtrDsr() const { return FHandshakeDtrDsr; }
  void SetHandshakeDtrDsr(bool value) { FHandshakeDtrDsr = value; }
  bool HandshakeXOnXOff() const { return FHandshakeXOnXOff; }
  void SetHandshakeXOnXOff(bool value) { FHandshakeXOnXOff = value; }
  bool RTSActive() const { return FRTSActive; }
  void SetRTSActive(bool value) { FRTSActive = value; }
  bool DTRActive() const { return FDTRActive; }
  void SetDTRActive(bool value) { FDTRActive = value; }
  char XOnChar() const { return FXOnChar; }
  void SetXOnChar(char value) { FXOnChar = value; }
  char XOffChar() const { return FXOffChar; }
  void SetXOffChar(char value) { FXOffChar = value; }
  int XOffLimit() const { return FXOffLimit; }
  void SetXOffLimit(int value);
  int XOnLimit() const { return FXOnLimit; }
  void SetXOnLimit(int value);
  char ErrorChar() const { return FErrorChar; }
  void SetErrorChar(char value) { FErrorChar = value; }
  char EofChar() const { return FEofChar; }
  void SetEofChar(char value) { FEofChar = value; }
  char EventChar() const { return FEventChar; }
  void SetEventChar(char value) { FEventChar = value; }
  bool ParityCheck() const { return FParityCheck; }
  bool ContinueOnXOff() const { return FContinueOnXOff; }
  void SetContinueOnXOff(bool value) { FContinueOnXOff = value; }
  bool UseErrorChar() const { return FUseErrorChar; }
  void SetUseErrorChar(bool value) { FUseErrorChar = value; }
  bool EliminateNullChar() const { return FEliminateNullChar; }
  void SetEliminateNullChar(bool value) { FEliminateNullChar = value; }
  bool AbortOnError() const { return FAbortOnError; }
  void SetAbortOnError(bool value) { FAbortOnError = value; }
  int RecTimeOut() const { return FRecTimeOut; }
  void SetRecTimeOut(int value);
  int TrmTimeOut() const { return FTrmTimeOut; }
  void SetTrmTimeOut(int value);
  bool SyncEventHandling() const { return FSyncEventHandling.load(); }
  void SetSyncEventHandling(bool value) { FSyncEventHandling.store(value); }
  bool EnableEvents() const { return FEnableEvents.load(); }
  void SetEnableEvents(bool value) { FEnableEvents.store(value); }

  // Line events, in the order the event thread reports them. Assign them while
  // the port is closed: the opening builds the event mask from them.
  enum TLineEvent { leBreak, leCts, leDsr, leError, leRing, leDcd, leRxChar, leEventChar, leTxEmpty };
  const TNotifyEvent& OnBreak() const { return FHandlers[leBreak]; }
  void SetOnBreak(TNotifyEvent value) { FHandlers[leBreak] = std::move(value); }
  const TNotifyEvent& OnCts() const { return FHandlers[leCts]; }
  void SetOnCts(TNotifyEvent value) { FHandlers[leCts] = std::move(value); }
  const TNotifyEvent& OnDsr() const { return FHandlers[leDsr]; }
  void SetOnDsr(TNotifyEvent value) { FHandlers[leDsr] = std::move(value); }
  const TNotifyEvent& OnError() const { return FHandlers[leError]; }
  void SetOnError(TNotifyEvent value) { FHandlers[leError] = std::move(value); }
  const TNotifyEvent& OnRing() const { return FHandlers[leRing]; }
  void SetOnRing(TNotifyEvent value) { FHandlers[leRing] = std::move(value); }
  const TNotifyEvent& OnDcd() const { return FHandlers[leDcd]; }
  void SetOnDcd(TNotifyEvent value) { FHandlers[leDcd] = std::move(value); }
  const TNotifyEvent& OnRxChar() const { return FHandlers[leRxChar]; }
  void SetOnRxChar(TNotifyEvent value) { FHandlers[leRxChar] = std::move(value); }
  const TNotifyEvent& OnEventChar() const { return FHandlers[leEventChar]; }
  void SetOnEventChar(TNotifyEvent value) { FHandlers[leEventChar] = std::move(value); }
  const TNotifyEvent& OnTxEmpty() const { return FHandlers[leTxEmpty]; }
  void SetOnTxEmpty(TNotifyEvent value) { FHandlers[leTxEmpty] = std::move(value); }

  // The Win32 event bit of each line event, in reporting order.
  static constexpr std::array<DWORD, 9> LineEventBits{EV_BREAK, EV_CTS,    EV_DSR,    EV_ERR,    EV_RING,
                                                      EV_RLSD,  EV_RXCHAR, EV_RXFLAG, EV_TXEMPTY};
  // The event mask the next opening sets: one bit per assigned handler.
  DWORD EventMask() const;

  // ---- the transfer variants ----
  virtual void ReadStrClosed(AnsiString& S);
  virtual void ReadStrNoWait(AnsiString& S);
  virtual void ReadStrWait(AnsiString& S);
  virtual int WriteBufClosed(const void* Buf, int Count);
  virtual int WriteBufNoWait(const void* Buf, int Count);
  virtual int WriteBufWait(const void* Buf, int Count);
  virtual int ReadBufClosed(void* Buf, int Count);
  virtual int ReadBufNoWait(void* Buf, int Count);
  virtual int ReadBufWait(void* Buf, int Count);
  virtual int WriteStrClosed(const AnsiString& S);
  virtual int WriteStrNoWait(const AnsiString& S);
  virtual int WriteStrWait(const AnsiString& S);

 protected:
  // Tests of the non-waiting variants stand in for another platform family.
  void SetNTFamily(bool value) { FNTFamily = value; }
  // Event threads this object started that have not ended yet.
  int RunningEventThreads() const;

 private:
  friend class TSerThread;

  void ComposeDcb();
  void ComposeFlags();
  COMMTIMEOUTS ComposeTimeouts() const;
  bool CreateRecordEvents();
  void DropHandle();
  void StartEventThread(DWORD mask);
  void BindClosed();
  void BindOpen();
  void WaitForEventThreads();

  // One ReadFile or WriteFile on the port through an OVERLAPPED record.
  struct TTransfer {
    OVERLAPPED* Record = nullptr;
    DWORD Done = 0;
    bool Pending = false;
  };
  TTransfer StartRead(void* Buf, int Count, OVERLAPPED& Record);
  TTransfer StartWrite(const void* Buf, int Count, OVERLAPPED& Record);
  int Finish(TTransfer transfer, bool wait);
  int WriteWaiting(const void* Buf, int Count);
  // A waiting ReadStr reads on while bytes keep arriving (each within
  // ArrivalWait of the last read) for ReadOnTime or until it holds
  // ReadOnBound bytes: the poll every 300 ms keeps its rhythm, and what a
  // tick takes in stays small beside the receive pane.
  static constexpr std::chrono::milliseconds ReadOnTime{100};
  static constexpr std::size_t ReadOnBound = 1024 * 1024;
  static constexpr DWORD ArrivalWait = 20;  // ms
  bool ReadInto(AnsiString& S, int Count);
  bool ReadArriving(AnsiString& S);
  std::chrono::milliseconds SendingTime(int Count) const;
  bool OutputHeld();

  // A non-waiting transfer runs on a record of its own, which must outlive it
  // together with the bytes it reads into or writes from (a copy: Windows
  // writes from them until the write ends).
  struct TPendingTransfer {
    OVERLAPPED Record{};
    AnsiString Bytes;
  };
  TPendingTransfer* NewPending(AnsiString Bytes);
  int Settle(TTransfer transfer);
  int WriteNoWait(const void* Buf, int Count);

  bool FNTFamily = false;
  TBaudrate FBaudrate = br_009600;
  TDataBits FDataBits = db_8;
  TParityBit FParityBit = none;
  TStopBits FStopBits = sb_1;
  bool FHandshakeRtsCts = false;
  bool FHandshakeDtrDsr = false;
  bool FHandshakeXOnXOff = false;
  bool FRTSActive = false;
  bool FDTRActive = false;
  char FXOnChar = 17;
  char FXOffChar = 19;
  int FXOffLimit = 1600;
  int FXOnLimit = 400;
  char FErrorChar = '?';
  char FEofChar = 26;
  char FEventChar = 13;
  bool FParityCheck = false;
  bool FContinueOnXOff = false;
  bool FUseErrorChar = false;
  bool FEliminateNullChar = false;
  bool FAbortOnError = false;
  int FRecTimeOut = 0;
  int FTrmTimeOut = 0;
  // Written by the GUI thread at any time, read by the event thread.
  std::atomic<bool> FSyncEventHandling{false};
  std::atomic<bool> FEnableEvents{true};
  // Written by the GUI thread while no event thread runs; read by event threads.
  std::array<TNotifyEvent, 9> FHandlers;
  // The event threads' bookkeeping, shared with them so it outlives neither.
  std::shared_ptr<TEventThreads> FEventThreads;
  // Non-waiting transfers left pending; freed when the port closes.
  std::list<TPendingTransfer> FPending;
  // The waiting writes' stall rule, afresh at each opening.
  TWriteStall FStall;
};

// ---- the event thread ----

class TSerThread : public TThread {
 public:
  // Starts at once at the serial's ThreadPriority and frees itself when it
  // ends; std::system_error when no thread or event is to be had.
  // CreateSuspended only serves tests that call DispatchEvents by hand.
  explicit TSerThread(TSerial* AOwnerSerial, bool CreateSuspended = false);
  ~TSerThread() override;

  // Runs the handlers for EventWord in reporting order, unless EnableEvents is
  // off or the thread was asked to end.
  void DispatchEvents();

  // Written by the wait; read by DispatchEvents in this thread or, while this
  // thread blocks in Synchronize, in the GUI thread.
  DWORD EventWord = 0;

 protected:
  void Execute() override;

 private:
  bool WaitForEvent();
  void Unregister();

  TSerial* OwnerSerial;
  const HANDLE FPort;  // the port of the opening that started this thread
  const std::shared_ptr<TEventThreads> FBook;
  // The event of the wait's record, the thread's own: reads and writes of the
  // GUI thread end on the same port.
  const HANDLE FWaitEvent;
};
