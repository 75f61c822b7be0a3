#include "classes.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "win32.h"

// ---- components ----

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  // Each owned component unregisters itself from FComponents as it goes.
  while (!FComponents.empty()) delete FComponents.back();
  if (FOwner) std::erase(FOwner->FComponents, this);
}

// ---- string list ----

int TStringList::Add(const AnsiString& s) {
  FItems.push_back(s);
  return Count() - 1;
}

// Like the framework's default list, IndexOf ignores case.
int TStringList::IndexOf(const AnsiString& s) const {
  const auto it = std::find_if(FItems.begin(), FItems.end(),
                               [&](const AnsiString& item) { return lstrcmpiA(item.c_str(), s.c_str()) == 0; });
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// ---- the GUI thread and its queue of Synchronize calls ----

std::atomic<void (*)()> WakeMainThread{nullptr};

namespace {

std::atomic<std::thread::id> gMainThread{std::this_thread::get_id()};  // static init runs in main

struct SyncRequest {
  std::function<void()> method;
  std::exception_ptr error;
  bool done = false;
};

// One lock guards the queue, each request's done flag and each thread's run
// state, so a GUI thread waiting in WaitFor hears both kinds of news. Never
// destroyed: a detached thread may still be using it while the program exits.
struct SyncState {
  std::mutex mutex;
  std::condition_variable mainWake;     // a call was queued or a thread ended
  std::condition_variable requestDone;  // the GUI thread ran a queued call
  std::deque<SyncRequest*> queue;
};

SyncState& Sync() {
  static SyncState* const state = new SyncState;
  return *state;
}

}  // namespace

bool IsMainThread() { return std::this_thread::get_id() == gMainThread.load(); }

void MarkMainThread() { gMainThread.store(std::this_thread::get_id()); }

bool CheckSynchronize(int Timeout) {
  if (!IsMainThread()) return false;
  SyncState& sync = Sync();
  std::deque<SyncRequest*> batch;
  {
    std::unique_lock lock(sync.mutex);
    if (sync.queue.empty() && Timeout > 0) sync.mainWake.wait_for(lock, std::chrono::milliseconds(Timeout));
    batch.swap(sync.queue);
  }
  for (SyncRequest* request : batch) {
    try {
      request->method();
    } catch (...) {
      request->error = std::current_exception();
    }
    // Once done is seen the request (on its thread's stack) may be gone.
    std::lock_guard lock(sync.mutex);
    request->done = true;
    sync.requestDone.notify_all();
  }
  return !batch.empty();
}

// ---- threads ----

int Win32ThreadPriority(TThreadPriority priority) {
  static constexpr std::array<int, 7> kWin32{-15, -2, -1, 0, 1, 2, 15};
  return kWin32.at(priority);
}

namespace {

#ifdef _WIN32
using TThreadTid = DWORD;
TThreadTid CurrentTid() { return GetCurrentThreadId(); }

void ApplyPriority(TThreadTid tid, TThreadPriority priority) {
  if (HANDLE thread = OpenThread(THREAD_SET_INFORMATION, FALSE, tid)) {
    SetThreadPriority(thread, Win32ThreadPriority(priority));
    CloseHandle(thread);
  }
}
#else
using TThreadTid = pid_t;
TThreadTid CurrentTid() { return gettid(); }

int NiceValue(TThreadPriority priority) {
  static constexpr std::array<int, 7> kNice{19, 10, 5, 0, -5, -10, -20};
  return kNice.at(priority);
}

// Linux keeps a nice value per thread; raising it without privilege fails,
// and such a request is ignored as the framework documents.
void ApplyPriority(TThreadTid tid, TThreadPriority priority) {
  setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceValue(priority));
}
#endif

}  // namespace

// Run state shared by the object and its thread; guarded by Sync().mutex. The
// thread keeps it alive, so it outlives a self-deleting object.
struct TThread::State {
  bool started = false;
  bool finished = false;
  std::thread::id id;
  TThreadTid tid = 0;  // set once the thread runs
};

TThread::TThread(bool CreateSuspended) : FState(std::make_shared<State>()) {
  // A derived constructor that wants to run at once calls Start itself: Execute
  // must not run before the whole object is built.
  (void)CreateSuspended;
}

TThread::~TThread() {
  bool running;
  {
    std::lock_guard lock(Sync().mutex);
    running = FState->started && !FState->finished && FState->id != std::this_thread::get_id();
  }
  if (running) {
    Terminate();
    WaitFor();
  }
}

void TThread::Start() {
  std::lock_guard lock(Sync().mutex);
  if (FState->started) return;
  std::thread thread(&TThread::Run, this, FState);  // throws when the system refuses
  FState->started = true;
  FState->id = thread.get_id();
  thread.detach();
}

void TThread::Run(TThread* self, std::shared_ptr<State> state) {
  SyncState& sync = Sync();
  {
    std::lock_guard lock(sync.mutex);
    state->tid = CurrentTid();
  }
  ApplyPriority(state->tid, self->Priority());
  try {
    self->Execute();
  } catch (...) {
    // An error ends the thread silently, as the framework's wrapper does.
  }
  if (self->FreeOnTerminate.load()) delete self;
  // Notified under the lock: a waiter that sees finished may return, and the
  // program may end, as soon as the lock is free.
  std::lock_guard lock(sync.mutex);
  state->finished = true;
  sync.mainWake.notify_all();
}

void TThread::SetPriority(TThreadPriority priority) {
  FPriority.store(priority);
  std::lock_guard lock(Sync().mutex);
  if (FState->tid != 0 && !FState->finished) ApplyPriority(FState->tid, priority);
}

void TThread::WaitFor() {
  SyncState& sync = Sync();
  std::unique_lock lock(sync.mutex);
  if (!FState->started) return;
  const bool gui = IsMainThread();
  while (!FState->finished) {
    if (gui && !sync.queue.empty()) {
      lock.unlock();
      CheckSynchronize();
      lock.lock();
    } else {
      sync.mainWake.wait(lock);
    }
  }
}

void TThread::Synchronize(const std::function<void()>& method) {
  if (IsMainThread()) {
    method();
    return;
  }
  SyncState& sync = Sync();
  SyncRequest request{method, nullptr, false};
  {
    std::lock_guard lock(sync.mutex);
    sync.queue.push_back(&request);
    sync.mainWake.notify_all();
  }
  if (auto wake = WakeMainThread.load()) wake();
  {
    std::unique_lock lock(sync.mutex);
    sync.requestDone.wait(lock, [&] { return request.done; });
  }
  if (request.error) std::rethrow_exception(request.error);
}
