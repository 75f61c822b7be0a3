#include <algorithm>
#include <utility>

#include "Serial.h"

namespace {

DWORD ByteCount(int count) { return static_cast<DWORD>(std::max(count, 0)); }

}  // namespace

// ---- one transfer on the port ----

TSerial::TTransfer TSerial::StartRead(void* Buf, int Count, OVERLAPPED& Record) {
  TTransfer transfer{&Record};
  transfer.Pending =
      !ReadFile(FHandle, Buf, ByteCount(Count), &transfer.Done, &Record) && GetLastError() == ERROR_IO_PENDING;
  return transfer;
}

TSerial::TTransfer TSerial::StartWrite(const void* Buf, int Count, OVERLAPPED& Record) {
  TTransfer transfer{&Record};
  transfer.Pending =
      !WriteFile(FHandle, Buf, ByteCount(Count), &transfer.Done, &Record) && GetLastError() == ERROR_IO_PENDING;
  return transfer;
}

// A transfer left pending reports 0 unless the caller waits for it to finish.
int TSerial::Finish(TTransfer transfer, bool wait) {
  if (transfer.Pending && wait) GetOverlappedResult(FHandle, transfer.Record, &transfer.Done, TRUE);
  return static_cast<int>(transfer.Done);
}

// Waits for the write as long as the stall rule gives it (write_stall.h),
// then gives up what has not gone out: the bytes that went are reported.
int TSerial::WriteWaiting(const void* Buf, int Count) {
  const bool held = FStall.InStop() && OutputHeld();
  const auto budget = FStall.Budget(TWriteStall::Clock::now(), held, SendingTime(Count));
  const TTransfer transfer = StartWrite(Buf, Count, FWriteRecord);
  if (transfer.Pending && WaitForSingleObject(FWriteRecord.hEvent, static_cast<DWORD>(budget.count())) == WAIT_TIMEOUT)
    CancelIoEx(FHandle, &FWriteRecord);
  const int done = Finish(transfer, true);
  const bool complete = done == std::max(Count, 0);
  FStall.Ended(TWriteStall::Clock::now(), complete, !complete && OutputHeld());
  return done;
}

// The time Count bytes take at the opened rate, at 11 bits a character (start,
// 8 data, parity, stop), rounded up.
std::chrono::milliseconds TSerial::SendingTime(int Count) const {
  const std::uint64_t bits = std::uint64_t{ByteCount(Count)} * 11 * 1000;
  const std::uint64_t rate = std::max<DWORD>(FDcb.BaudRate, 1);
  return std::chrono::milliseconds((bits + rate - 1) / rate);
}

// What the driver says of the output: held by the handshake (XOFF, CTS).
bool TSerial::OutputHeld() {
  DWORD errors = 0;
  COMSTAT stat{};
  return ClearCommError(FHandle, &errors, &stat) && (stat.fXoffHold || stat.fCtsHold);
}

// A record with an event of its own, kept in FPending with Bytes; null when no
// event is to be had.
TSerial::TPendingTransfer* TSerial::NewPending(AnsiString Bytes) {
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!event) return nullptr;
  TPendingTransfer& pending = FPending.emplace_back();
  pending.Record.hEvent = event;
  pending.Bytes = std::move(Bytes);
  return &pending;
}

// The count of the non-waiting transfer on the newest pending record; that
// record goes again unless the transfer was left pending.
int TSerial::Settle(TTransfer transfer) {
  if (!transfer.Pending) {
    CloseHandle(FPending.back().Record.hEvent);
    FPending.pop_back();
  }
  return Finish(transfer, false);
}

int TSerial::WriteNoWait(const void* Buf, int Count) {
  TPendingTransfer* pending = NewPending(AnsiString(static_cast<const char*>(Buf), ByteCount(Count)));
  return pending ? Settle(StartWrite(pending->Bytes.data(), Count, pending->Record)) : 0;
}

// ---- closed port: no system call ----

void TSerial::ReadStrClosed(AnsiString& S) { S.clear(); }
int TSerial::WriteBufClosed(const void*, int) { return 0; }
int TSerial::ReadBufClosed(void*, int) { return 0; }
int TSerial::WriteStrClosed(const AnsiString&) { return 0; }

// ---- buffers and strings ----
// The waiting variants use the object's two records; each non-waiting one a
// record of its own. A pending ReadBufNoWait fills the caller's buffer, as on
// Windows.

int TSerial::WriteBufNoWait(const void* Buf, int Count) { return WriteNoWait(Buf, Count); }
int TSerial::WriteBufWait(const void* Buf, int Count) { return WriteWaiting(Buf, Count); }

int TSerial::ReadBufNoWait(void* Buf, int Count) {
  TPendingTransfer* pending = NewPending({});
  return pending ? Settle(StartRead(Buf, Count, pending->Record)) : 0;
}

int TSerial::ReadBufWait(void* Buf, int Count) { return Finish(StartRead(Buf, Count, FReadRecord), true); }

int TSerial::WriteStrNoWait(const AnsiString& S) { return WriteNoWait(S.data(), static_cast<int>(S.size())); }

int TSerial::WriteStrWait(const AnsiString& S) { return WriteWaiting(S.data(), static_cast<int>(S.size())); }

// S receives the bytes waiting now, exactly as many as the reads delivered,
// and those that keep arriving while it reads, for up to ReadOnTime or
// ReadOnBound bytes: a driver's queue holds only so much (4095 bytes on a
// pseudo-terminal under Wine, what SetupComm asked for on a COM port) while
// the line waits for room, so one read of it per poll would bound the pace at
// a few kB/s.
void TSerial::ReadStrWait(AnsiString& S) {
  S.clear();
  const auto until = TWriteStall::Clock::now() + ReadOnTime;
  for (int waiting = InQueCount(); waiting > 0 || (!S.empty() && ReadArriving(S)); waiting = InQueCount()) {
    if (waiting > 0 && !ReadInto(S, waiting)) return;
    if (S.size() >= ReadOnBound || TWriteStall::Clock::now() >= until) return;
  }
}

// Appends up to Count bytes read now; false when the read gave none.
bool TSerial::ReadInto(AnsiString& S, int Count) {
  const std::size_t at = S.size();
  S.resize(at + ByteCount(Count));
  const int got = Finish(StartRead(S.data() + at, Count, FReadRecord), true);
  S.resize(at + ByteCount(got));
  return got > 0;
}

// Whether a byte arrives within ArrivalWait: it is appended to S. The read
// waiting for it is given up after that.
bool TSerial::ReadArriving(AnsiString& S) {
  char byte = 0;
  const TTransfer transfer = StartRead(&byte, 1, FReadRecord);
  if (transfer.Pending && WaitForSingleObject(FReadRecord.hEvent, ArrivalWait) == WAIT_TIMEOUT)
    CancelIoEx(FHandle, &FReadRecord);
  if (Finish(transfer, true) != 1) return false;
  S.push_back(byte);
  return true;
}

// A read left pending goes on filling a buffer of this object, kept until the
// port closes; S stays empty then.
void TSerial::ReadStrNoWait(AnsiString& S) {
  S.clear();
  TPendingTransfer* pending = NewPending(AnsiString(static_cast<std::size_t>(InQueCount()), '\0'));
  if (!pending) return;
  const TTransfer transfer = StartRead(pending->Bytes.data(), static_cast<int>(pending->Bytes.size()), pending->Record);
  if (!transfer.Pending) S.assign(pending->Bytes, 0, transfer.Done);
  Settle(transfer);
}
