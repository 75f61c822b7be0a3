#include <chrono>
#include <system_error>
#include <thread>

#include "Serial.h"
#include "event_threads.h"

namespace {

// A failed wait (a vanished device, say) is tried again after this pause, so
// the thread never spins.
constexpr auto kRetryPause = std::chrono::milliseconds(50);

HANDLE NewWaitEvent() {
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!event) throw std::system_error(std::make_error_code(std::errc::not_enough_memory), "CreateEventA");
  return event;
}

}  // namespace

TSerThread::TSerThread(TSerial* AOwnerSerial, bool CreateSuspended)
    : TThread(CreateSuspended),
      OwnerSerial(AOwnerSerial),
      FPort(AOwnerSerial->FHandle),
      FBook(AOwnerSerial->FEventThreads),
      FWaitEvent(NewWaitEvent()) {
  SetPriority(OwnerSerial->ThreadPriority());
  FreeOnTerminate = true;
  {
    std::lock_guard lock(FBook->Mutex);
    FBook->Current = this;
    ++FBook->Running;
  }
  if (CreateSuspended) return;
  try {
    Start();
  } catch (...) {
    Unregister();
    throw;
  }
}

// Runs in the thread itself once Execute has returned: from here on the
// serial object may go.
TSerThread::~TSerThread() {
  Unregister();
  CloseHandle(FWaitEvent);
}

void TSerThread::Unregister() {
  {
    std::lock_guard lock(FBook->Mutex);
    if (FBook->Current == this) FBook->Current = nullptr;
    --FBook->Running;
  }
  FBook->Ended.notify_all();
}

void TSerThread::Execute() {
  while (!Terminated()) {
    if (!WaitForEvent()) {
      std::this_thread::sleep_for(kRetryPause);
    } else if (OwnerSerial->SyncEventHandling()) {
      Synchronize([this] { DispatchEvents(); });
    } else {
      DispatchEvents();
    }
  }
}

// Blocks until an event of the port's mask happens or the mask is changed.
bool TSerThread::WaitForEvent() {
  OVERLAPPED overlapped{};
  overlapped.hEvent = FWaitEvent;
  if (WaitCommEvent(FPort, &EventWord, &overlapped)) return true;
  if (GetLastError() != ERROR_IO_PENDING) return false;
  DWORD unused = 0;
  return GetOverlappedResult(FPort, &overlapped, &unused, TRUE) != 0;
}

void TSerThread::DispatchEvents() {
  if (!OwnerSerial->EnableEvents()) return;
  for (std::size_t row = 0; row < TSerial::LineEventBits.size(); ++row) {
    if (Terminated()) return;
    const TNotifyEvent& handler = OwnerSerial->FHandlers[row];
    if ((EventWord & TSerial::LineEventBits[row]) && handler) handler(OwnerSerial);
  }
}
