/*
 * Carries out overlapped reads, writes and event waits on a serial descriptor, with one engine
 * thread for each port. A call takes FLock, builds a CommTransfer and tries to complete it at
 * once; what is left over waits in FReads, FWrites or FWait, and Start either blocks on it or
 * leaves it pending. The engine sleeps in poll without the lock, then moves bytes from the device
 * through FInQueue to the front read and from the front write to the device. Wake ends that sleep
 * when a call has changed what to wait for, and Finish wakes blocked callers through FChanged.
 */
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

#include "dcb_termios.h"
#include "errors.h"

namespace {

using std::chrono::milliseconds;

constexpr std::size_t DefaultInQueue = 4096;
constexpr milliseconds LinePollInterval(30);  // modem lines have no wake-up we could poll on
// How often the engine looks again at the kernel's output queue while EV_TXEMPTY is due.
constexpr milliseconds TxDrainInterval(20);
constexpr milliseconds WriteBackoff(20);  // output stopped (XOFF) while poll says writable
// The events that need the lines polled; EV_RXCHAR, EV_RXFLAG and EV_TXEMPTY come from the data
// path instead.
constexpr DWORD LineEvents = EV_CTS | EV_DSR | EV_RLSD | EV_RING | EV_BREAK | EV_ERR;

milliseconds Ms(DWORD value) { return milliseconds(value); }

// Compares two samples, so a line gives its event on going up as well as down. A line that changed
// and changed back between the samples gives none.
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

void Publish(OVERLAPPED* o, DWORD status, DWORD done) {
  // The caller may look at its record while the engine completes it, as with
  // Win32's HasOverlappedIoCompleted; publish atomically.
  std::atomic_ref<ULONG_PTR>(o->InternalHigh).store(done, std::memory_order_relaxed);
  // Stored last and with release order: a reader that acquires the final status also sees the byte
  // count stored before it.
  std::atomic_ref<ULONG_PTR>(o->Internal).store(status, std::memory_order_release);
}

bool HasModemLines(int fd) {
  serialdevice::LineStatus status;
  return serialdevice::ReadLineStatus(fd, status);
}

}  // namespace

DCB DefaultDcb() {
  DCB dcb{};
  dcb.DCBlength = sizeof(DCB);
  // The parser sets no flow-control characters, so they are filled in after it.
  BuildCommDCBA("baud=9600 parity=N data=8 stop=1", &dcb);
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
  return dcb;
}

// Takes over fd. The line check goes through FFd because fd has been moved from by then.
CommPort::CommPort(serialdevice::UniqueFd fd, bool overlappedHandle)
    : FFd(std::move(fd)),
      FWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      FOverlappedHandle(overlappedHandle),
      FHasModemLines(HasModemLines(FFd.Get())),
      FInCapacity(DefaultInQueue) {
  if (!FWake) throw std::system_error(errno, std::generic_category(), "eventfd");
  // The starting point for ClearError, whose first call then reports only errors that came after
  // the opening.
  if (FHasModemLines) serialdevice::ReadLineStatus(FFd.Get(), FReportedLines);
  // Started last, because Run uses the other members at once.
  FEngine = std::thread(&CommPort::Run, this);
}

CommPort::~CommPort() { Close(); }

void CommPort::Close() {
  {
    std::lock_guard guard(FLock);
    if (FClosed) return;
    FClosed = true;
    // Callers blocked in Start or Result come back with this status instead of waiting for ever.
    FailAll(ERROR_OPERATION_ABORTED);
  }
  // The engine may be in a poll without a time limit, so it has to be woken before the join.
  Wake();
  // Joined without FLock, which Run needs to take before it can see FClosed; holding it here would
  // deadlock. Only after the join may the descriptor be closed, or the engine could poll a number
  // that is closed or in use again.
  if (FEngine.joinable()) FEngine.join();
  std::lock_guard guard(FLock);
  serialdevice::ReleaseExclusive(FFd.Get());
  FFd.Reset();
}

// ---- the Win32 calls ----

BOOL CommPort::Unusable() const {
  // Expects FLock to be held. A closed port reports an invalid handle even if the device was lost
  // before.
  SetLastError(FClosed ? ERROR_INVALID_HANDLE : ERROR_DEVICE_NOT_CONNECTED);
  return FALSE;
}

BOOL CommPort::Setup(DWORD inQueue) {
  std::lock_guard guard(FLock);
  if (FClosed || FGone) return Unusable();
  // With a capacity of 0 the engine would never ask for input and no byte would reach a read.
  if (inQueue == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A smaller capacity drops nothing: bytes already queued stay, and no more are taken until reads
  // bring the queue below it.
  FInCapacity = inQueue;
  Wake();  // a larger queue has room again
  return TRUE;
}

BOOL CommPort::SetState(const DCB& dcb) {
  std::lock_guard guard(FLock);
  if (FClosed || FGone) return Unusable();
  const auto setting = TermiosFromDcb(dcb);
  if (!setting) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (const int err = serialdevice::ApplySetting(FFd.Get(), *setting)) return FailWithErrno(err);
  // Kept only after the device took the setting, so GetState keeps returning the last one that was
  // applied.
  FDcb = dcb;
  return TRUE;
}

template <class T>
BOOL CommPort::CopyWhileOpen(T& to, const T& from) {
  std::lock_guard guard(FLock);
  // Only closing refuses this; the stored settings of a lost device can still be read and set.
  if (FClosed) return Unusable();
  to = from;
  return TRUE;
}

BOOL CommPort::GetState(DCB& dcb) { return CopyWhileOpen(dcb, FDcb); }

// Each transfer copies the time-outs when it is made, so new ones do not touch reads and writes
// already waiting.
BOOL CommPort::SetTimeouts(const COMMTIMEOUTS& timeouts) { return CopyWhileOpen(FTimeouts, timeouts); }

BOOL CommPort::GetTimeouts(COMMTIMEOUTS& timeouts) { return CopyWhileOpen(timeouts, FTimeouts); }

BOOL CommPort::SetMask(DWORD mask) {
  std::lock_guard guard(FLock);
  if (FClosed || FGone) return Unusable();
  if (FWait) FinishWait(0, ERROR_SUCCESS);  // a pending wait ends with an empty word
  FMask = mask;
  // Events noted under the old mask must not complete a wait made under the new one.
  FHistory = 0;
  // A fresh sample, so that line changes from before this call are not reported at the next poll.
  if (WatchesLines()) serialdevice::ReadLineStatus(FFd.Get(), FWatchedLines);
  Wake();
  return TRUE;
}

BOOL CommPort::GetMask(DWORD& mask) { return CopyWhileOpen(mask, FMask); }

BOOL CommPort::ClearError(DWORD* errors, COMSTAT* stat) {
  std::lock_guard guard(FLock);
  if (FClosed || FGone) return Unusable();
  FillFromDevice();
  int kernelIn = 0;
  // Counts the bytes still in the kernel, which is where they stay once FInQueue is full.
  // FillFromDevice may itself have found the device lost, hence the second look at FGone.
  if (FGone || ioctl(FFd.Get(), FIONREAD, &kernelIn) != 0) {
    MarkGone();
    return Unusable();
  }
  int kernelOut = 0;
  if (ioctl(FFd.Get(), TIOCOUTQ, &kernelOut) != 0) kernelOut = 0;
  DWORD pendingOut = 0;
  // Of a 1000-byte write with 600 taken by the device, 400 count here; those of the 600 not yet
  // sent are in kernelOut.
  for (const auto& w : FWrites) pendingOut += w->count - w->done;
  serialdevice::LineStatus now;
  if (errors) *errors = 0;
  if (FHasModemLines && serialdevice::ReadLineStatus(FFd.Get(), now)) {
    // Errors since the previous call. FReportedLines is kept apart from FWatchedLines, so event
    // polling does not use up errors that this call has yet to report.
    if (errors) *errors = ErrorsBetween(FReportedLines, now);
    FReportedLines = now;
  }
  if (stat) {
    stat->Flags = 0;
    stat->cbInQue = static_cast<DWORD>(FInQueue.size()) + static_cast<DWORD>(kernelIn);
    stat->cbOutQue = pendingOut + static_cast<DWORD>(kernelOut);
  }
  return TRUE;
}

BOOL CommPort::Read(char* buffer, DWORD count, DWORD* done, OVERLAPPED* overlapped) {
  Lock lock(FLock);
  if (done) *done = 0;
  if (FClosed || FGone) return Unusable();
  auto t = std::make_shared<CommTransfer>(CommTransfer::Kind::Read);
  t->overlapped = overlapped;
  t->readInto = buffer;
  t->count = count;
  t->timeouts = FTimeouts;
  // Only a read with none before it may take bytes here; otherwise it would overtake those
  // waiting. A count of 0 is satisfied at once, and so is a read whose time-outs ask for an
  // immediate return.
  if (FReads.empty()) {
    const auto now = CommClock::now();
    FillFromDevice();
    BeginRead(*t, now);
    TakeQueued(*t, now);
    if (ReadSatisfied(*t)) Finish(t, ERROR_SUCCESS);
    Wake();  // the queue may have room again
  }
  if (!t->Finished()) {
    // buffer is filled by the engine from here on, so it has to stay valid until the read
    // finishes.
    FReads.push_back(t);
    Wake();
  }
  return Start(t, done, lock);
}

BOOL CommPort::Write(const char* buffer, DWORD count, DWORD* done, OVERLAPPED* overlapped) {
  Lock lock(FLock);
  if (done) *done = 0;
  if (FClosed || FGone) return Unusable();
  auto t = std::make_shared<CommTransfer>(CommTransfer::Kind::Write);
  t->overlapped = overlapped;
  // Our own copy: the caller's buffer need not outlive the call.
  t->toWrite.assign(buffer, buffer + count);
  t->count = count;
  t->timeouts = FTimeouts;
  // Written directly only when nothing is queued, which keeps the bytes in call order. EAGAIN
  // means the device is full, and the engine sends the rest; any other error counts as a lost
  // device.
  if (FWrites.empty()) {
    BeginWrite(*t, CommClock::now());
    if (const int err = PushBytes(*t); err != 0 && err != EAGAIN) {
      MarkGone();
      return Unusable();
    }
    // Also true for a count of 0, which finishes at once and still leads to EV_TXEMPTY.
    if (t->done == t->count) {
      Finish(t, ERROR_SUCCESS);
      NoteWritesDrained();
    }
  }
  if (!t->Finished()) {
    FWrites.push_back(t);
    Wake();
  }
  return Start(t, done, lock);
}

BOOL CommPort::WaitEvent(DWORD* events, OVERLAPPED* overlapped) {
  Lock lock(FLock);
  if (FClosed || FGone) return Unusable();
  // One wait at a time, and only with a mask set. The word at events is written when the wait
  // finishes, so it must live until then.
  if (FMask == 0 || FWait || !events) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto t = std::make_shared<CommTransfer>(CommTransfer::Kind::Wait);
  t->overlapped = overlapped;
  t->eventWord = events;
  FWait = t;
  // Events that came while no wait was pending complete this one at once.
  if (FHistory) FinishWait(FHistory, ERROR_SUCCESS);
  Wake();  // the engine may have to start watching lines or the transmitter
  return Start(t, nullptr, lock);
}

BOOL CommPort::Result(OVERLAPPED* overlapped, DWORD* done, bool wait) {
  Lock lock(FLock);
  const auto it = FLastUse.find(overlapped);
  if (it == FLastUse.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A pointer of our own: waiting releases the lock, and another call may then put a new transfer
  // under the same record.
  const TransferPtr t = it->second;
  if (!t->Finished() && !wait) {
    if (done) *done = t->done;
    SetLastError(ERROR_IO_INCOMPLETE);
    return FALSE;
  }
  FChanged.wait(lock, [&] { return t->Finished(); });
  return Report(*t, done);
}

// ---- transfers ----

// Registers the transfer with its OVERLAPPED record, then reports it finished,
// waits for it (no record, or a handle opened without FILE_FLAG_OVERLAPPED)
// or leaves it pending.
BOOL CommPort::Start(const TransferPtr& t, DWORD* done, Lock& lock) {
  if (t->overlapped) {
    FLastUse[t->overlapped] = t;
    // Only for an unfinished transfer; otherwise this would overwrite the final status that Finish
    // has published.
    if (!t->Finished()) Publish(t->overlapped, ERROR_IO_PENDING, 0);
  }
  if (!t->Finished() && t->overlapped && FOverlappedHandle) {
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
  }
  // Returns at once for a finished transfer, so even an overlapped call reports its result
  // directly when nothing had to wait. While it waits, FLock is free for the engine.
  FChanged.wait(lock, [&] { return t->Finished(); });
  return Report(*t, done);
}

BOOL CommPort::Report(const CommTransfer& t, DWORD* done) {
  if (done) *done = t.done;
  if (t.status == ERROR_SUCCESS) return TRUE;
  SetLastError(t.status);
  return FALSE;
}

// Needs FLock and a final t->done, which is published with the status. Taking the transfer out of
// its queue is left to the caller.
void CommPort::Finish(const TransferPtr& t, DWORD status) {
  t->status = status;
  std::vector<char>().swap(t->toWrite);  // FLastUse may keep the record for long
  if (t->overlapped) Publish(t->overlapped, status, t->done);
  FChanged.notify_all();
}

void CommPort::FinishWait(DWORD events, DWORD status) {
  *FWait->eventWord = events;
  // events is a copy, so callers can pass FHistory itself although it is cleared here.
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
// HUP, read 0 and EIO): from now on every call fails and the engine leaves
// the descriptor alone.
void CommPort::MarkGone() {
  FGone = true;
  FailAll(ERROR_DEVICE_NOT_CONNECTED);
}

void CommPort::Wake() {
  const std::uint64_t one = 1;
  // Adds to the eventfd's counter, so several wakes before the engine runs merge into one. A write
  // that fails because the counter is full does no harm: the descriptor is readable already.
  [[maybe_unused]] const auto n = write(FWake.Get(), &one, sizeof one);
}

// ---- reading ----

void CommPort::FillFromDevice() {
  char buf[4096];
  // Reads until the device is empty or the queue is full, which relies on a non-blocking
  // descriptor. With a capacity of 4096 and 4000 bytes queued, one read asks for 96 at most.
  while (!FGone && FInQueue.size() < FInCapacity) {
    const ssize_t n = read(FFd.Get(), buf, std::min(sizeof buf, FInCapacity - FInQueue.size()));
    if (n > 0) {
      Received(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else if (!(n < 0 && errno == EINTR)) {
      // Reached by a read of 0 or an error other than EAGAIN and EINTR; FGone then ends the loop.
      MarkGone();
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
  // Events outside the mask are dropped for good; the others are remembered until a wait takes
  // them or the mask is set again.
  FHistory |= events & FMask;
  if (FWait && FHistory) FinishWait(FHistory, ERROR_SUCCESS);
}

// Win32's read time-outs: MAXDWORD interval with no totals returns at once;
// with a MAXDWORD multiplier and a constant, the read waits up to the
// constant for a first byte; otherwise a total limit (multiplier * count +
// constant) and, once a byte came, an interval limit; all 0 means none.
void CommPort::BeginRead(CommTransfer& t, CommClock::time_point now) {
  const COMMTIMEOUTS& c = t.timeouts;
  const DWORD multiplier = c.ReadTotalTimeoutMultiplier == MAXDWORD ? 0 : c.ReadTotalTimeoutMultiplier;
  // Worked out in 64 bits because the product can exceed a DWORD. Multiplier 2, count 100 and
  // constant 50 give 250 ms.
  const std::uint64_t total = std::uint64_t{multiplier} * t.count + c.ReadTotalTimeoutConstant;
  if (total != 0) t.totalDeadline = now + milliseconds(total);
}

void CommPort::TakeQueued(CommTransfer& t, CommClock::time_point now) {
  const std::size_t n = std::min<std::size_t>(t.count - t.done, FInQueue.size());
  if (n == 0) return;
  std::copy_n(FInQueue.begin(), n, t.readInto + t.done);
  FInQueue.erase(FInQueue.begin(), FInQueue.begin() + static_cast<std::ptrdiff_t>(n));
  t.done += static_cast<DWORD>(n);
  // Restarts the interval limit, measured from when the bytes reach the read rather than from when
  // they arrived at the port.
  t.lastByte = now;
}

bool CommPort::ReadSatisfied(const CommTransfer& t) const {
  const COMMTIMEOUTS& c = t.timeouts;
  const bool returnAtOnce =
      c.ReadIntervalTimeout == MAXDWORD && c.ReadTotalTimeoutMultiplier == 0 && c.ReadTotalTimeoutConstant == 0;
  // With a constant of 500, 3 bytes out of 100 end the read; if none come, ReadTimedOut ends it
  // after 500 ms with 0 bytes.
  const bool returnOnFirstBytes = c.ReadIntervalTimeout == MAXDWORD &&
                                  c.ReadTotalTimeoutMultiplier == MAXDWORD && c.ReadTotalTimeoutConstant > 0 &&
                                  c.ReadTotalTimeoutConstant < MAXDWORD;
  return t.done == t.count || returnAtOnce || (returnOnFirstBytes && t.done > 0);
}

bool CommPort::ReadTimedOut(const CommTransfer& t, CommClock::time_point now) const {
  const DWORD interval = t.timeouts.ReadIntervalTimeout;
  // The interval counts only after a first byte, so a read with just an interval limit waits for
  // that byte without end.
  const bool intervalOver = interval != 0 && interval != MAXDWORD && t.done > 0 && now >= t.lastByte + Ms(interval);
  return now >= t.totalDeadline || intervalOver;
}

void CommPort::ServeReads(CommClock::time_point now) {
  while (!FReads.empty()) {
    const TransferPtr t = FReads.front();
    // Bytes are taken before the time-outs are checked, so a read at its deadline still gets what
    // is queued. With 5 bytes queued and reads of 3 and 4 waiting, the first finishes and the
    // second keeps 2 and waits.
    TakeQueued(*t, now);
    if (!ReadSatisfied(*t) && !ReadTimedOut(*t, now)) return;
    Finish(t, ERROR_SUCCESS);  // a time-out is a success with fewer bytes, as in Win32
    FReads.pop_front();
    // The next read's total limit starts when it reaches the front, not when it was called.
    if (!FReads.empty()) BeginRead(*FReads.front(), now);
  }
}

// ---- writing ----

void CommPort::BeginWrite(CommTransfer& t, CommClock::time_point now) {
  const COMMTIMEOUTS& c = t.timeouts;
  // Multiplier 1, count 50 and constant 100 give 150 ms; a total of 0 sets no deadline.
  const std::uint64_t total = std::uint64_t{c.WriteTotalTimeoutMultiplier} * t.count + c.WriteTotalTimeoutConstant;
  if (total != 0) t.totalDeadline = now + milliseconds(total);
}

// Writes what the device takes now; 0 when all is written, else the errno
// value (EAGAIN: the device is full).
int CommPort::PushBytes(CommTransfer& t) {
  while (t.done < t.count) {
    const ssize_t n = write(FFd.Get(), t.toWrite.data() + t.done, t.count - t.done);
    if (n > 0)
      t.done += static_cast<DWORD>(n);
    else if (errno != EINTR)
      return n == 0 ? EAGAIN : errno;
  }
  return 0;
}

void CommPort::PushWrites(CommClock::time_point now) {
  while (!FWrites.empty()) {
    const TransferPtr t = FWrites.front();
    const DWORD before = t->done;
    const int err = PushBytes(*t);
    if (err == EAGAIN) {
      // Nothing was taken although poll said writable; without this pause the engine would spin.
      if (t->done == before) FWriteBackoffUntil = now + WriteBackoff;
      return;
    }
    if (err != 0) return MarkGone();
    Finish(t, ERROR_SUCCESS);
    FWrites.pop_front();
    if (FWrites.empty()) NoteWritesDrained();
    else BeginWrite(*FWrites.front(), now);
  }
}

void CommPort::ExpireTransfers(CommClock::time_point now) {
  ServeReads(now);
  // Only the front write has a running deadline; those behind it get theirs on moving up.
  if (!FWrites.empty() && now >= FWrites.front()->totalDeadline) {
    Finish(FWrites.front(), ERROR_SUCCESS);  // the rest is dropped; Win32 reports the bytes written
    FWrites.pop_front();
    if (FWrites.empty()) NoteWritesDrained();
    else BeginWrite(*FWrites.front(), now);
  }
}

// ---- events ----

void CommPort::NoteWritesDrained() {
  FTxDraining = true;
  // Checked at once because the kernel's queue may already be empty; otherwise the engine repeats
  // the check while FTxDraining is set.
  CheckTxEmpty();
}

// EV_TXEMPTY: our queue is empty and the kernel's output queue too (a
// pseudo-terminal always reports 0 there).
void CommPort::CheckTxEmpty() {
  int pending = 0;
  if (!FTxDraining || (ioctl(FFd.Get(), TIOCOUTQ, &pending) == 0 && pending > 0)) return;
  // Cleared first, so one drain signals once. A failing ioctl counts as an empty queue.
  FTxDraining = false;
  Signal(EV_TXEMPTY);
}

// Modem-line and line-error events are polled, and only while the mask asks
// for them; a device without modem lines (a pseudo-terminal) never reports them.
bool CommPort::WatchesLines() const { return FHasModemLines && !FGone && (FMask & LineEvents); }

void CommPort::PollLines() {
  serialdevice::LineStatus now;
  if (!serialdevice::ReadLineStatus(FFd.Get(), now)) return MarkGone();
  Signal(LineEventsBetween(FWatchedLines, now));
  FWatchedLines = now;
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
    // Resets the counter; left readable, it would make each later poll return at once. A wake
    // between the unlock and the poll is not lost, as the counter keeps it. When nothing woke the
    // engine, this non-blocking read simply fails.
    [[maybe_unused]] const auto n = read(FWake.Get(), &wakes, sizeof wakes);
    lock.lock();
    // Looked at again because a call may have closed the port or lost the device during the sleep.
    if (!FClosed && !FGone) Service(fds[1].revents);
  }
}

short CommPort::DeviceEvents(CommClock::time_point now) const {
  short events = 0;
  if (FInQueue.size() < FInCapacity) events |= POLLIN;  // a full queue lets the kernel throttle
  // Asked for only with a write waiting, since an idle port is usually writable and would keep
  // waking the engine.
  if (!FWrites.empty() && now >= FWriteBackoffUntil) events |= POLLOUT;
  return events;
}

int CommPort::PollTimeout(CommClock::time_point now) const {
  // With a lost device nothing is timed any more, and the engine sleeps until Wake.
  if (FGone) return -1;
  auto next = CommClock::time_point::max();
  if (!FReads.empty()) {
    const CommTransfer& r = *FReads.front();
    next = std::min(next, r.totalDeadline);
    const DWORD interval = r.timeouts.ReadIntervalTimeout;
    if (r.done > 0 && interval != 0 && interval != MAXDWORD) next = std::min(next, r.lastByte + Ms(interval));
  }
  if (!FWrites.empty()) next = std::min(next, FWrites.front()->totalDeadline);
  if (!FWrites.empty() && FWriteBackoffUntil > now) next = std::min(next, FWriteBackoffUntil);
  if (FTxDraining) next = std::min(next, now + TxDrainInterval);
  if (WatchesLines()) next = std::min(next, FNextLinePoll);
  if (next == CommClock::time_point::max()) return -1;
  // Rounded up: 0.4 ms left becomes 1, where 0 would make the engine spin until the deadline. A
  // deadline already past gives 0, and a wait over a minute is cut to 60000 and worked out again.
  const auto wait = std::chrono::ceil<milliseconds>(next - now).count();
  return static_cast<int>(std::clamp<decltype(wait)>(wait, 0, 60'000));
}

void CommPort::Service(short revents) {
  const auto now = CommClock::now();
  if (revents & POLLIN) FillFromDevice();
  if (!FGone && (revents & (POLLHUP | POLLERR | POLLNVAL))) MarkGone();
  if (FGone) return;
  ServeReads(now);
  // Before ExpireTransfers, so a write at its deadline can still hand over what the device takes
  // now.
  if (revents & POLLOUT) PushWrites(now);
  ExpireTransfers(now);
  CheckTxEmpty();
  if (WatchesLines() && now >= FNextLinePoll) {
    PollLines();
    // Counted from this poll, so wake-ups for data do not make the lines be read more often.
    FNextLinePoll = now + LinePollInterval;
  }
}
