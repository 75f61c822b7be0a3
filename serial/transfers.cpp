#include <algorithm>

#include "Serial.h"

namespace {

DWORD ByteCount(int count) { return static_cast<DWORD>(std::max(count, 0)); }

}  // namespace

// ---- one transfer on the port ----

TSerial::TTransfer TSerial::StartRead(void* Buf, int Count) {
  TTransfer transfer;
  transfer.Pending =
      !ReadFile(FHandle, Buf, ByteCount(Count), &transfer.Done, &FOverlapped) && GetLastError() == ERROR_IO_PENDING;
  return transfer;
}

TSerial::TTransfer TSerial::StartWrite(const void* Buf, int Count) {
  TTransfer transfer;
  transfer.Pending =
      !WriteFile(FHandle, Buf, ByteCount(Count), &transfer.Done, &FOverlapped) && GetLastError() == ERROR_IO_PENDING;
  return transfer;
}

// A transfer left pending reports 0 unless the caller waits for it to finish.
int TSerial::Finish(TTransfer transfer, bool wait) {
  if (transfer.Pending && wait) GetOverlappedResult(FHandle, &FOverlapped, &transfer.Done, TRUE);
  return static_cast<int>(transfer.Done);
}

// ---- closed port: no system call ----

void TSerial::ReadStrClosed(AnsiString& S) { S.clear(); }
int TSerial::WriteBufClosed(const void*, int) { return 0; }
int TSerial::ReadBufClosed(void*, int) { return 0; }
int TSerial::WriteStrClosed(const AnsiString&) { return 0; }

// ---- buffers and strings ----
// A pending write needs nothing kept: the Win32 layer copies the bytes it has
// not written yet. A pending ReadBufNoWait fills the caller's buffer, as on Windows.

int TSerial::WriteBufNoWait(const void* Buf, int Count) { return Finish(StartWrite(Buf, Count), false); }
int TSerial::WriteBufWait(const void* Buf, int Count) { return Finish(StartWrite(Buf, Count), true); }
int TSerial::ReadBufNoWait(void* Buf, int Count) { return Finish(StartRead(Buf, Count), false); }
int TSerial::ReadBufWait(void* Buf, int Count) { return Finish(StartRead(Buf, Count), true); }

int TSerial::WriteStrNoWait(const AnsiString& S) {
  return Finish(StartWrite(S.data(), static_cast<int>(S.size())), false);
}

int TSerial::WriteStrWait(const AnsiString& S) {
  return Finish(StartWrite(S.data(), static_cast<int>(S.size())), true);
}

// S receives the bytes waiting now, exactly as many as the read delivered.
void TSerial::ReadStrWait(AnsiString& S) {
  S.resize(static_cast<std::size_t>(InQueCount()));
  S.resize(static_cast<std::size_t>(Finish(StartRead(S.data(), static_cast<int>(S.size())), true)));
}

// A read left pending goes on filling a buffer of this object, kept until the
// port closes; S stays empty then.
void TSerial::ReadStrNoWait(AnsiString& S) {
  AnsiString& buffer = FPendingReads.emplace_back(static_cast<std::size_t>(InQueCount()), '\0');
  const TTransfer transfer = StartRead(buffer.data(), static_cast<int>(buffer.size()));
  S.assign(buffer, 0, transfer.Pending ? 0 : transfer.Done);
  if (!transfer.Pending) FPendingReads.pop_back();
}
