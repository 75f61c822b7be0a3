// Serial port handles.
//
// How it works: CreateFileA opens the device raw, non-blocking and
// exclusively and gives a CommPort a handle. Each port runs one engine
// thread that polls the descriptor and a wake-up eventfd: it drains the
// device into the port's own input queue (Win32's driver input queue; SetupComm
// only recommends its size, see InputQueueCapacity) while that has room, so a
// full queue lets the kernel throttle the sender; it pushes queued writes out,
// watches the time-outs (comm_timeouts.h) and comm events, and completes
// transfers in order, reads and writes in independent queues. Callers never
// block in a system call: a call queues a CommTransfer first and only then
// tries the device itself, and, when it must wait, sleeps on the port's
// condition variable. All mutable state belongs to the port's one mutex;
// system calls made under it are non-blocking. Close completes every transfer
// with ERROR_OPERATION_ABORTED, joins the engine and closes the descriptor, so
// no caller buffer is touched after CloseHandle returns. A device that hangs
// up (HUP, read 0, EIO), whoever notices it, ends every queued transfer with
// ERROR_DEVICE_NOT_CONNECTED; as every transfer is queued before any device
// I/O, none can slip past that, and later calls fail at once. The engine stops
// polling a lost device.
//
// Completion is signalled as in Win32: a transfer resets its record's hEvent
// and the handle's own signal when it starts and sets both when it ends, and
// publishes its status and count in the record. GetOverlappedResult waits on
// the record's event, or, for a record without one, on the handle's signal,
// which any transfer of the port sets; it then reports whatever the record
// holds, so a record without an event shared between transfers gives wrong
// results here just as on Windows.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "comm_timeouts.h"
#include "event.h"
#include "handles.h"
#include "serial_device.h"
#include "win32.h"

// One ReadFile, WriteFile or WaitCommEvent. Shared by the port's queues and a
// caller waiting for it; every field is guarded by the port's mutex.
struct CommTransfer {
  enum class Kind { Read, Write, Wait };
  explicit CommTransfer(Kind k) : kind(k) {}

  Kind kind;
  OVERLAPPED* overlapped = nullptr;    // the caller's record; Internal/InternalHigh written on completion
  std::shared_ptr<EventObject> event;  // the record's hEvent, set on completion
  char* readInto = nullptr;            // the caller's buffer (Win32: it lives until completion)
  std::vector<char> toWrite;           // our own copy of the bytes to write
  DWORD* eventWord = nullptr;          // the caller's event word
  DWORD count = 0;                     // bytes asked for
  DWORD done = 0;                      // bytes transferred
  DWORD status = ERROR_IO_PENDING;     // the final Win32 code once finished
  PortTimeouts timeouts;               // as when the call was made
  CommClock::time_point started{};     // became the head of its queue
  CommClock::time_point lastMoved{};

  bool Finished() const { return status != ERROR_IO_PENDING; }
  TransferClock Clock() const { return {kind == Kind::Read, count, done, started, lastMoved}; }
};

// The DCB a port reports before its first SetCommState: 9600 8N1.
DCB DefaultDcb();

// The input queue a port keeps for a SetupComm size (Win32 takes it as a
// recommendation): never less than InputQueueFloor, so that a program that
// asks for little and reads what waits every 300 ms keeps pace with a line
// that is only as fast as its reader (a USB adapter, a pseudo-terminal): one
// poll takes up to 16 MiB, about 55 MB/s, more than a terminal that reads
// without pause drains (picocom, some 12 MB/s). The floor bounds the memory a
// port holds for its reader, and the queue fills only while the program does
// not read. Flow control is unaffected: XON/XOFF and RTS/CTS are done by the
// kernel on its own buffer, which fills only once this queue is full.
inline constexpr std::size_t InputQueueFloor = 16 * 1024 * 1024;
std::size_t InputQueueCapacity(DWORD requested);

class CommPort : public win32handles::HandleObject {
 public:
  // Takes a descriptor opened by serialdevice::OpenExclusive; starts the
  // engine. name ("COM3") is what traces call the port.
  CommPort(serialdevice::UniqueFd fd, bool overlappedHandle, std::string name);
  ~CommPort() override;
  void Close() override;

  // The Win32 calls on a port; each returns the call's result and sets the
  // thread's last error on failure.
  BOOL Setup(DWORD inQueue);
  BOOL SetState(const DCB& dcb);
  BOOL GetState(DCB& dcb);
  BOOL SetTimeouts(const COMMTIMEOUTS& timeouts);
  BOOL GetTimeouts(COMMTIMEOUTS& timeouts);
  BOOL SetMask(DWORD mask);
  BOOL GetMask(DWORD& mask);
  BOOL ClearError(DWORD* errors, COMSTAT* stat);
  BOOL ModemStatus(DWORD& status);
  BOOL Read(char* buffer, DWORD count, DWORD* done, OVERLAPPED* overlapped);
  BOOL Write(const char* buffer, DWORD count, DWORD* done, OVERLAPPED* overlapped);
  BOOL WaitEvent(DWORD* events, OVERLAPPED* overlapped);
  BOOL Result(OVERLAPPED* overlapped, DWORD* done, bool wait);
  BOOL Cancel(OVERLAPPED* overlapped);

 private:
  using Lock = std::unique_lock<std::mutex>;
  using TransferPtr = std::shared_ptr<CommTransfer>;

  // Fails the call (traced as "<call> <name>: <step>"), FALSE.
  BOOL Fail(const char* call, std::string_view step, int err, DWORD code) const;
  BOOL Unusable(const char* call) const;
  // Copies a setting under the lock while the handle is open. A vanished
  // device keeps its settings readable and its time-outs writable; SetupComm,
  // SetCommState and SetCommMask fail on it.
  template <class T>
  BOOL CopyWhileOpen(const char* call, T& to, const T& from);
  TransferPtr NewTransfer(const char* call, CommTransfer::Kind kind, OVERLAPPED* overlapped, DWORD count);
  BOOL Start(const TransferPtr& t, DWORD* done, Lock& lock);
  static BOOL Report(const CommTransfer& t, DWORD* done);
  void Finish(const TransferPtr& t, DWORD status);
  void FinishWait(DWORD events, DWORD status);
  void FailAll(DWORD status);
  void MarkGone(const char* step, int err);
  void Wake();

  void Begin(CommTransfer& t, CommClock::time_point now) const;
  void Enqueue(std::deque<TransferPtr>& queue, const TransferPtr& t, CommClock::time_point now);
  void CompleteHead(std::deque<TransferPtr>& queue, CommClock::time_point now);
  bool CancelIn(std::deque<TransferPtr>& queue, const OVERLAPPED* overlapped, CommClock::time_point now);
  static CommClock::time_point Recheck(const std::deque<TransferPtr>& queue, CommClock::time_point now);

  void FillFromDevice();
  void Received(const char* bytes, std::size_t n);
  void Signal(DWORD events);
  void TakeQueued(CommTransfer& t, CommClock::time_point now);
  void ServeReads(CommClock::time_point now);
  int PushBytes(CommTransfer& t, CommClock::time_point now);
  void ServeWrites(CommClock::time_point now, bool writable);
  void NoteRestart(bool writable);
  void NoteWritesDrained();
  void CheckTxEmpty();
  bool WatchesLines() const;
  void PollLines();

  void Run();
  short DeviceEvents(CommClock::time_point now) const;
  int PollTimeout(CommClock::time_point now) const;
  void Service(short revents);

  // Owned by the constructor and Close; the descriptor is reset only under
  // FLock after the engine was joined.
  serialdevice::UniqueFd FFd;
  serialdevice::UniqueFd FWake;
  const bool FOverlappedHandle;
  const bool FHasModemLines;
  const std::string FName;
  std::thread FEngine;

  // Everything below is guarded by FLock; FChanged is notified whenever a
  // transfer finishes.
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FClosed = false;
  bool FGone = false;
  DCB FDcb = DefaultDcb();
  PortTimeouts FTimeouts = FreshPortTimeouts();
  std::size_t FInCapacity;
  std::deque<char> FInQueue;
  std::deque<TransferPtr> FReads;
  std::deque<TransferPtr> FWrites;
  CommClock::time_point FWriteBackoffUntil{};
  // The last time output moved, kept while the line stays stalled: from a
  // write that ended with bytes left until a byte moves again or, with no
  // write queued, the device becomes writable (XON).
  std::optional<CommClock::time_point> FStalledSince;
  TransferPtr FWait;
  DWORD FMask = 0;
  DWORD FHistory = 0;  // events of the mask that happened while no wait was pending
  bool FTxDraining = false;
  serialdevice::LineStatus FWatchedLines;   // baseline of the event polling
  serialdevice::LineStatus FReportedLines;  // baseline of ClearCommError's error flags
  CommClock::time_point FNextLinePoll{};
  bool FSignalled = false;  // the handle's own signal, for records without an event
};
