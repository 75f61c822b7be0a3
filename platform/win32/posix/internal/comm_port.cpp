#include "comm_port.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "buildcommdcb.h"
#include "dcb_termios.h"
#include "errors.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds LinePollInterval(30);  // modem lines have no wake-up we could poll on
constexpr milliseconds TxDrainInterval(20);
constexpr milliseconds WriteBackoff(20);  // output stopped (XOFF) while poll says writable
constexpr DWORD LineEvents = EV_CTS | EV_DSR | EV_RLSD | EV_RING | EV_BREAK | EV_ERR;

DWORD LineEventsBetween(const serialdevice::LineStatus& a, const serialdevice::LineStatus& b) {
  const int changed = a.lines ^ b.lines;
  DWORD events = 0;
  if (changed & TIOCM_CTS) events |= EV_CTS;
  if (changed & TIOCM_DSR) events |= EV_DSR;
  if (changed & TIOCM_CD) events |= EV_RLSD;
  if (changed & TIOCM_RI) events |= EV_RING;
  if (a.breaks != b.breaks) events |= EV_BREAK;
  if (a.frame != b.frame || a.overrun != b.overrun || a.parity != b.parity) events |= EV_ERR;
  return events;
}

DWORD ErrorsBetween(const serialdevice::LineStatus& a, const serialdevice::LineStatus& b) {
  DWORD errors = 0;
  if (a.bufferOverrun != b.bufferOverrun) errors |= CE_RXOVER;
  if (a.overrun != b.overrun) errors |= CE_OVERRUN;
  if (a.parity != b.parity) errors |= CE_RXPARITY;
  if (a.frame != b.frame) errors |= CE_FRAME;
  if (a.breaks != b.breaks) errors |= CE_BREAK;
  return errors;
}

// The record is the caller's: it may look at it while the engine completes it.
void Publish(OVERLAPPED* o, DWORD status, DWORD done) {
  std::atomic_ref<ULONG_PTR>(o->InternalHigh).store(done, std::memory_order_relaxed);
  std::atomic_ref<ULONG_PTR>(o->Internal).store(status, std::memory_order_release);
}

DWORD PublishedStatus(OVERLAPPED* o) {
  return static_cast<DWORD>(std::atomic_ref<ULONG_PTR>(o->Internal).load(std::memory_order_acquire));
}

DWORD PublishedCount(OVERLAPPED* o) {
  return static_cast<DWORD>(std::atomic_ref<ULONG_PTR>(o->InternalHigh).load(std::memory_order_relaxed));
}

bool HasModemLines(int fd) {
  serialdevice::LineStatus status;
  return serialdevice::ReadLineStatus(fd, status);
}

}  // namespace

std::size_t InputQueueCapacity(DWORD requested) { return std::max<std::size_t>(requested, InputQueueFloor); }

DCB DefaultDcb() {
  DCB dcb{};
  dcb.DCBlength = sizeof(DCB);
  BuildDcb("baud=9600 parity=N data=8 stop=1", &dcb);
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
  return dcb;
}

CommPort::CommPort(serialdevice::UniqueFd fd, bool overlappedHandle, std::string name)
    : FFd(std::move(fd)),
      FWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      FOverlappedHandle(overlappedHandle),
      FHasModemLines(HasModemLines(FFd.Get())),
      FName(std::move(name)),
      FInCapacity(InputQueueFloor) {
  if (!FWake) throw std::system_error(errno, std::generic_category(), "eventfd");
  if (FHasModemLines) serialdevice::ReadLineStatus(FFd.Get(), FReportedLines);
  FEngine = std::thread(&CommPort::Run, this);
}

CommPort::~CommPort() { Close(); }

void CommPort::Close() {
  {
    std::lock_guard guard(FLock);
    if (FClosed) return;
    FClosed = true;
    FailAll(ERROR_OPERATION_ABORTED);
  }
  Wake();
  if (FEngine.joinable()) FEngine.join();
  std::lock_guard guard(FLock);
  serialdevice::CloseExclusive(FFd);
}

// ---- the Win32 calls ----

BOOL CommPort::Fail(const char* call, std::string_view step, int err, DWORD code) const {
  std::string where = std::string(call) + " " + FName;
  if (!step.empty()) where.append(": ").append(step);
  return FailWith(TraceFailure(where, err, code));
}

// A gone device was traced once, when it went (MarkGone): a program that
// polls it would otherwise fill the trace.
BOOL CommPort::Unusable(const char* call) const {
  return FClosed ? Fail(call, "handle closed", 0, ERROR_INVALID_HANDLE) : FailWith(ERROR_DEVICE_NOT_CONNECTED);
}

BOOL CommPort::Setup(DWORD inQueue) {
  std::lock_guard guard(FLock);
  if (FClosed || FGone) return Unusable("SetupComm");
  if (inQueue == 0) return Fail("SetupComm", "input queue of 0 bytes", 0, ERROR_INVALID_PARAMETER);
  FInCapacity = InputQueueCapacity(inQueue);
  Wake();  // a larger queue has room again
  return TRUE;
}

BOOL CommPort::SetState(const DCB& dcb) {
  std::lock_guard guard(FLock);
  if (FClosed || FGone) return Unusable("SetCommState");
  const auto setting = TermiosFromDcb(dcb);
  if (!setting) return Fail("SetCommState", "no line can do this DCB", 0, ERROR_INVALID_PARAMETER);
  if (const auto failure = serialdevice::ApplySetting(FFd.Get(), *setting))
    return Fail("SetCommState", failure.step, failure.err, Win32ErrorFromErrno(failure.err));
  FDcb = dcb;
  return TRUE;
}

template <class T>
BOOL CommPort::CopyWhileOpen(const char* call, T& to, const T& from) {
  std::lock_guard guard(FLock);
  if (FClosed) return Unusable(call);
  to = from;
  return TRUE;
}

BOOL CommPort::GetState(DCB& dcb) { return CopyWhileOpen("GetCommState", dcb, FDcb); }

BOOL CommPort::SetTimeouts(const COMMTIMEOUTS& timeouts) {
  return CopyWhileOpen("SetCommTimeouts", FTimeouts, SetByProgram(timeouts));
}

BOOL CommPort::GetTimeouts(COMMTIMEOUTS& timeouts) {
  return CopyWhileOpen("GetCommTimeouts", timeouts, FTimeouts.win32);
}

BOOL CommPort::SetMask(DWORD mask) {
  std::lock_guard guard(FLock);
  if (FClosed || FGone) return Unusable("SetCommMask");
  if (FWait) FinishWait(0, ERROR_SUCCESS);  // a pending wait ends with an empty word
  FMask = mask;
  FHistory = 0;
  if (WatchesLines()) serialdevice::ReadLineStatus(FFd.Get(), FWatchedLines);
  Wake();
  return TRUE;
}

BOOL CommPort::GetMask(DWORD& mask) { return CopyWhileOpen("GetCommMask", mask, FMask); }

BOOL CommPort::ClearError(DWORD* errors, COMSTAT* stat) {
  std::lock_guard guard(FLock);
  if (FClosed || FGone) return Unusable("ClearCommError");
  FillFromDevice();
  int kernelIn = 0;
  if (!FGone && ioctl(FFd.Get(), FIONREAD, &kernelIn) != 0) MarkGone("FIONREAD", errno);
  if (FGone) return Unusable("ClearCommError");
  int kernelOut = 0;
  if (ioctl(FFd.Get(), TIOCOUTQ, &kernelOut) != 0) kernelOut = 0;
  DWORD pendingOut = 0;
  for (const auto& w : FWrites) pendingOut += w->count - w->done;
  serialdevice::LineStatus now;
  if (errors) *errors = 0;
  if (FHasModemLines && serialdevice::ReadLineStatus(FFd.Get(), now)) {
    if (errors) *errors = ErrorsBetween(FReportedLines, now);
    FReportedLines = now;
  }
  if (stat) {
    *stat = COMSTAT{};
    stat->cbInQue = static_cast<DWORD>(FInQueue.size()) + static_cast<DWORD>(kernelIn);
    stat->cbOutQue = pendingOut + static_cast<DWORD>(kernelOut);
    // Output held by the handshake: the line stalled and has not restarted.
    stat->fXoffHold = FStalledSince && FDcb.fOutX;
    stat->fCtsHold = FStalledSince && FDcb.fOutxCtsFlow;
  }
  return TRUE;
}

// Reads and writes are queued before the call touches the device: should the
// device turn out gone, MarkGone ends this transfer with all others.
BOOL CommPort::Read(char* buffer, DWORD count, DWORD* done, OVERLAPPED* overlapped) {
  Lock lock(FLock);
  if (done) *done = 0;
  if (FClosed || FGone) return Unusable("ReadFile");
  const auto t = NewTransfer("ReadFile", CommTransfer::Kind::Read, overlapped, count);
  if (!t) return FALSE;
  t->readInto = buffer;
  const auto now = CommClock::now();
  Enqueue(FReads, t, now);
  FillFromDevice();
  ServeReads(now);
  Wake();  // the input queue may have room again, or a deadline is new
  return Start(t, done, lock);
}

BOOL CommPort::Write(const char* buffer, DWORD count, DWORD* done, OVERLAPPED* overlapped) {
  Lock lock(FLock);
  if (done) *done = 0;
  if (FClosed || FGone) return Unusable("WriteFile");
  const auto t = NewTransfer("WriteFile", CommTransfer::Kind::Write, overlapped, count);
  if (!t) return FALSE;
  // Our own copy: the caller's buffer need not outlive the call.
  t->toWrite.assign(buffer, buffer + count);
  const auto now = CommClock::now();
  Enqueue(FWrites, t, now);
  ServeWrites(now, true);
  if (!t->Finished()) Wake();
  return Start(t, done, lock);
}

BOOL CommPort::WaitEvent(DWORD* events, OVERLAPPED* overlapped) {
  Lock lock(FLock);
  if (FClosed || FGone) return Unusable("WaitCommEvent");
  if (FMask == 0 || FWait || !events)
    return Fail("WaitCommEvent",
                !events ? "no event word"
                : FWait ? "a wait is pending"
                        : "empty mask",
                0, ERROR_INVALID_PARAMETER);
  const auto t = NewTransfer("WaitCommEvent", CommTransfer::Kind::Wait, overlapped, 0);
  if (!t) return FALSE;
  t->eventWord = events;
  FWait = t;
  if (FHistory) FinishWait(FHistory, ERROR_SUCCESS);
  Wake();  // the engine may have to start watching lines or the transmitter
  return Start(t, nullptr, lock);
}

// As Win32: a pending record is waited for through its event, else through
// the handle's signal; then the record's status and count are reported as
// they are, a status still pending as a success.
BOOL CommPort::Result(OVERLAPPED* overlapped, DWORD* done, bool wait) {
  if (PublishedStatus(overlapped) == ERROR_IO_PENDING) {
    if (!wait) return FailWith(ERROR_IO_INCOMPLETE);  // not a failure worth a trace: still running
    if (overlapped->hEvent) {
      const auto event = win32handles::LookupAs<EventObject>(overlapped->hEvent);
      if (!event) return Fail("GetOverlappedResult", "hEvent is no event", 0, ERROR_INVALID_HANDLE);
      event->Wait(INFINITE);
    } else {
      Lock lock(FLock);
      FChanged.wait(lock, [&] { return FSignalled; });
    }
  }
  const DWORD status = PublishedStatus(overlapped);
  if (done) *done = PublishedCount(overlapped);
  return status == ERROR_SUCCESS || status == ERROR_IO_PENDING ? TRUE : FailWith(status);
}

// As Win32: the transfers of the record (all of the handle's for null) end
// with ERROR_OPERATION_ABORTED and the bytes they moved; ERROR_NOT_FOUND
// when none was pending.
BOOL CommPort::Cancel(OVERLAPPED* overlapped) {
  std::lock_guard guard(FLock);
  if (FClosed || FGone) return Unusable("CancelIoEx");
  const auto now = CommClock::now();
  bool found = CancelIn(FReads, overlapped, now);
  found = CancelIn(FWrites, overlapped, now) || found;
  if (FWait && (!overlapped || FWait->overlapped == overlapped)) {
    FinishWait(0, ERROR_OPERATION_ABORTED);
    found = true;
  }
  Wake();
  return found ? TRUE : FailWith(ERROR_NOT_FOUND);
}

// A write cancelled with bytes left stalls the line as a timed-out one does.
bool CommPort::CancelIn(std::deque<TransferPtr>& queue, const OVERLAPPED* overlapped, CommClock::time_point now) {
  bool found = false;
  for (auto it = queue.begin(); it != queue.end();) {
    if (overlapped && (*it)->overlapped != overlapped) {
      ++it;
      continue;
    }
    const TransferPtr t = *it;
    const bool head = it == queue.begin();
    it = queue.erase(it);
    found = true;
    if (head && t->kind == CommTransfer::Kind::Write && t->done < t->count) FStalledSince = t->lastMoved;
    Finish(t, ERROR_OPERATION_ABORTED);
    if (head && !queue.empty()) Begin(*queue.front(), now);
  }
  if (found && queue.empty() && &queue == &FWrites) NoteWritesDrained();
  return found;
}

// ---- transfers ----

// A transfer starting: its record's event and the handle's signal are reset.
// Null (the call failed) when hEvent names no event.
CommPort::TransferPtr CommPort::NewTransfer(const char* call, CommTransfer::Kind kind, OVERLAPPED* overlapped,
                                            DWORD count) {
  auto t = std::make_shared<CommTransfer>(kind);
  if (overlapped && overlapped->hEvent) {
    t->event = win32handles::LookupAs<EventObject>(overlapped->hEvent);
    if (!t->event) {
      Fail(call, "hEvent is no event", 0, ERROR_INVALID_HANDLE);
      return nullptr;
    }
    t->event->Reset();
  }
  t->overlapped = overlapped;
  t->count = count;
  t->timeouts = FTimeouts;
  FSignalled = false;
  return t;
}

// Marks the transfer's record pending unless it is over, then reports it finished,
// waits for it (no record, or a handle opened without FILE_FLAG_OVERLAPPED)
// or leaves it pending.
BOOL CommPort::Start(const TransferPtr& t, DWORD* done, Lock& lock) {
  if (t->overlapped && !t->Finished()) Publish(t->overlapped, ERROR_IO_PENDING, 0);
  if (!t->Finished() && t->overlapped && FOverlappedHandle) return FailWith(ERROR_IO_PENDING);
  FChanged.wait(lock, [&] { return t->Finished(); });
  return Report(*t, done);
}

BOOL CommPort::Report(const CommTransfer& t, DWORD* done) {
  if (done) *done = t.done;
  return t.status == ERROR_SUCCESS ? TRUE : FailWith(t.status);
}

void CommPort::Finish(const TransferPtr& t, DWORD status) {
  t->status = status;
  if (t->overlapped) Publish(t->overlapped, status, t->done);
  if (t->event) t->event->Set();
  FSignalled = true;
  FChanged.notify_all();
}

void CommPort::FinishWait(DWORD events, DWORD status) {
  *FWait->eventWord = events;
  FHistory = 0;
  Finish(FWait, status);
  FWait.reset();
}

void CommPort::FailAll(DWORD status) {
  for (auto& t : FReads) Finish(t, status);
  for (auto& t : FWrites) Finish(t, status);
  FReads.clear();
  FWrites.clear();
  if (FWait) FinishWait(0, status);
  FTxDraining = false;
}

// Any error of the descriptor means the device is lost (a hung-up tty gives
// HUP, read 0 and EIO): every queued transfer ends, from now on every call
// fails and the engine leaves the descriptor alone.
void CommPort::MarkGone(const char* step, int err) {
  TraceFailure(FName + ": device gone (" + step + ")", err, ERROR_DEVICE_NOT_CONNECTED);
  FGone = true;
  FailAll(ERROR_DEVICE_NOT_CONNECTED);
}

void CommPort::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto n = write(FWake.Get(), &one, sizeof one);
}

// ---- the queues ----

// The stall limit belongs to the line, not to each write: a write on a line
// that is still stalled counts from the line's last movement, so a caller that
// goes on writing to a stopped line waits once per stop, not once per write.
void CommPort::Begin(CommTransfer& t, CommClock::time_point now) const {
  t.started = t.lastMoved = now;
  if (t.kind == CommTransfer::Kind::Write && FStalledSince) t.lastMoved = *FStalledSince;
}

void CommPort::Enqueue(std::deque<TransferPtr>& queue, const TransferPtr& t, CommClock::time_point now) {
  queue.push_back(t);
  if (queue.size() == 1) Begin(*t, now);
}

// The head is done or timed out: a time-out is a success with the bytes
// moved so far, as in Win32 (the rest of a write is dropped).
void CommPort::CompleteHead(std::deque<TransferPtr>& queue, CommClock::time_point now) {
  const TransferPtr t = queue.front();
  queue.pop_front();
  if (t->kind == CommTransfer::Kind::Write && t->done < t->count) FStalledSince = t->lastMoved;
  Finish(t, ERROR_SUCCESS);
  if (!queue.empty())
    Begin(*queue.front(), now);
  else if (t->kind == CommTransfer::Kind::Write)
    NoteWritesDrained();
}

CommClock::time_point CommPort::Recheck(const std::deque<TransferPtr>& queue, CommClock::time_point now) {
  if (queue.empty()) return CommClock::time_point::max();
  const CommTransfer& head = *queue.front();
  return JudgeTransfer(head.timeouts, head.Clock(), now).recheck;
}

// ---- reading ----

void CommPort::FillFromDevice() {
  char buf[4096];
  while (!FGone && FInQueue.size() < FInCapacity) {
    const ssize_t n = read(FFd.Get(), buf, std::min(sizeof buf, FInCapacity - FInQueue.size()));
    if (n > 0) {
      Received(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else if (n == 0) {
      // End of file on a tty is its hang-up: a real driver's unplug shows
      // here first, readable with nothing to read, before poll's HUP.
      MarkGone("hang-up", 0);
    } else if (errno != EINTR) {
      MarkGone("read", errno);
    }
  }
}

void CommPort::Received(const char* bytes, std::size_t n) {
  FInQueue.insert(FInQueue.end(), bytes, bytes + n);
  DWORD events = EV_RXCHAR;
  if (std::memchr(bytes, FDcb.EvtChar, n)) events |= EV_RXFLAG;
  Signal(events);
}

void CommPort::Signal(DWORD events) {
  FHistory |= events & FMask;
  if (FWait && FHistory) FinishWait(FHistory, ERROR_SUCCESS);
}

void CommPort::TakeQueued(CommTransfer& t, CommClock::time_point now) {
  const std::size_t n = std::min<std::size_t>(t.count - t.done, FInQueue.size());
  if (n == 0) return;
  std::copy_n(FInQueue.begin(), n, t.readInto + t.done);
  FInQueue.erase(FInQueue.begin(), FInQueue.begin() + static_cast<std::ptrdiff_t>(n));
  t.done += static_cast<DWORD>(n);
  t.lastMoved = now;
}

void CommPort::ServeReads(CommClock::time_point now) {
  while (!FReads.empty()) {
    CommTransfer& t = *FReads.front();
    TakeQueued(t, now);
    if (!JudgeTransfer(t.timeouts, t.Clock(), now).finished) return;
    CompleteHead(FReads, now);
  }
}

// ---- writing ----

// Writes what the device takes now; 0 when all is written, else the errno
// value (EAGAIN: the device is full).
int CommPort::PushBytes(CommTransfer& t, CommClock::time_point now) {
  while (t.done < t.count) {
    const ssize_t n = write(FFd.Get(), t.toWrite.data() + t.done, t.count - t.done);
    if (n > 0) {
      t.done += static_cast<DWORD>(n);
      t.lastMoved = now;
      FStalledSince.reset();
    } else if (errno != EINTR) {
      return n == 0 ? EAGAIN : errno;
    }
  }
  return 0;
}

// Pushes the head (when the device is writable), then ends what is done or
// timed out, in order.
void CommPort::ServeWrites(CommClock::time_point now, bool writable) {
  while (!FWrites.empty()) {
    CommTransfer& t = *FWrites.front();
    if (writable) {
      const DWORD before = t.done;
      const int err = PushBytes(t, now);
      if (err != 0 && err != EAGAIN) return MarkGone("write", err);
      if (err == EAGAIN && t.done == before) FWriteBackoffUntil = now + WriteBackoff;
      writable = err == 0;
    }
    if (!JudgeTransfer(t.timeouts, t.Clock(), now).finished) return;
    CompleteHead(FWrites, now);
  }
}

// A stalled line with no write queued is watched for writability: a
// pseudo-terminal stopped by XOFF is not writable until XON, so the stall
// ends with the stop and the next stop holds a write for the whole limit
// again. (A device that reports writable while stopped ends the stall at
// once: its next write then waits the limit anew, never less.)
void CommPort::NoteRestart(bool writable) {
  if (writable && FWrites.empty()) FStalledSince.reset();
}

// ---- events ----

void CommPort::NoteWritesDrained() {
  FTxDraining = true;
  CheckTxEmpty();
}

// EV_TXEMPTY: our queue is empty and the kernel's output queue too (a
// pseudo-terminal always reports 0 there).
void CommPort::CheckTxEmpty() {
  int pending = 0;
  if (!FTxDraining || (ioctl(FFd.Get(), TIOCOUTQ, &pending) == 0 && pending > 0)) return;
  FTxDraining = false;
  Signal(EV_TXEMPTY);
}

// Modem-line and line-error events are polled, and only while the mask asks
// for them; a device without modem lines (a pseudo-terminal) never reports them.
bool CommPort::WatchesLines() const { return FHasModemLines && !FGone && (FMask & LineEvents); }

void CommPort::PollLines() {
  serialdevice::LineStatus now;
  if (!serialdevice::ReadLineStatus(FFd.Get(), now)) return MarkGone("TIOCMGET", errno);
  Signal(LineEventsBetween(FWatchedLines, now));
  FWatchedLines = now;
}

// The lines the device reads now as MS_* bits. A device without modem lines
// (a pseudo-terminal) fails, as under Wine.
BOOL CommPort::ModemStatus(DWORD& status) {
  std::lock_guard guard(FLock);
  if (FClosed || FGone) return Unusable("GetCommModemStatus");
  serialdevice::LineStatus now;
  if (!serialdevice::ReadLineStatus(FFd.Get(), now))
    return Fail("GetCommModemStatus", "TIOCMGET", errno, Win32ErrorFromErrno(errno));
  status = (now.lines & TIOCM_CTS ? MS_CTS_ON : 0) | (now.lines & TIOCM_DSR ? MS_DSR_ON : 0) |
           (now.lines & TIOCM_RI ? MS_RING_ON : 0) | (now.lines & TIOCM_CD ? MS_RLSD_ON : 0);
  return TRUE;
}

// ---- the engine ----

void CommPort::Run() {
  Lock lock(FLock);
  while (!FClosed) {
    const auto now = CommClock::now();
    pollfd fds[2] = {{FWake.Get(), POLLIN, 0}, {FFd.Get(), DeviceEvents(now), 0}};
    const nfds_t count = FGone ? 1 : 2;  // a lost device is not polled any more
    const int timeout = PollTimeout(now);
    lock.unlock();
    poll(fds, count, timeout);
    std::uint64_t wakes = 0;
    [[maybe_unused]] const auto n = read(FWake.Get(), &wakes, sizeof wakes);
    lock.lock();
    if (!FClosed && !FGone) Service(fds[1].revents);
  }
}

short CommPort::DeviceEvents(CommClock::time_point now) const {
  short events = 0;
  if (FInQueue.size() < FInCapacity) events |= POLLIN;  // a full queue lets the kernel throttle
  if (!FWrites.empty() && now >= FWriteBackoffUntil) events |= POLLOUT;
  if (FWrites.empty() && FStalledSince) events |= POLLOUT;  // watching for the line's restart
  return events;
}

int CommPort::PollTimeout(CommClock::time_point now) const {
  if (FGone) return -1;
  auto next = std::min(Recheck(FReads, now), Recheck(FWrites, now));
  if (!FWrites.empty() && FWriteBackoffUntil > now) next = std::min(next, FWriteBackoffUntil);
  if (FTxDraining) next = std::min(next, now + TxDrainInterval);
  if (WatchesLines()) next = std::min(next, FNextLinePoll);
  if (next == CommClock::time_point::max()) return -1;
  const auto wait = std::chrono::ceil<milliseconds>(next - now).count();
  return static_cast<int>(std::clamp<decltype(wait)>(wait, 0, 60'000));
}

void CommPort::Service(short revents) {
  const auto now = CommClock::now();
  if (revents & POLLIN) FillFromDevice();
  if (!FGone && (revents & (POLLHUP | POLLERR | POLLNVAL))) MarkGone("hang-up", 0);
  if (FGone) return;
  ServeReads(now);
  NoteRestart((revents & POLLOUT) != 0);
  ServeWrites(now, (revents & POLLOUT) != 0);
  if (FGone) return;
  CheckTxEmpty();
  if (WatchesLines() && now >= FNextLinePoll) {
    PollLines();
    FNextLinePoll = now + LinePollInterval;
  }
}
