// The window framework's base classes: objects, components with an owner that
// frees them, string lists, notify events and threads.
//
// How it works: a TComponent registers with its owner, which destroys its
// components (last created first) when it is destroyed itself. A TThread runs
// Execute on a thread of its own; Synchronize hands a call to the GUI thread
// (the main thread, unless another one marked itself with MarkMainThread) and
// blocks until it has run there. The GUI thread runs queued calls in
// CheckSynchronize, which the application's message loop calls whenever
// WakeMainThread signals it.
// Nothing here includes Qt: the Qt application installs WakeMainThread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Program strings: 8-bit text in the ANSI code page (Windows-1252 here).
using AnsiString = std::string;

class TObject {
 public:
  virtual ~TObject() = default;
};

// A method together with its object; empty when unassigned.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// The framework's exception: a message in the ANSI code page.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const AnsiString& message) : std::runtime_error(message) {}
  AnsiString Message() const { return what(); }
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents.at(static_cast<std::size_t>(index)); }
  AnsiString Name;

 private:
  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
};

class TStringList : public TObject {
 public:
  int Add(const AnsiString& s);
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  const AnsiString& Strings(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
  const AnsiString& operator[](int index) const { return Strings(index); }
  int IndexOf(const AnsiString& s) const;

 private:
  std::vector<AnsiString> FItems;
};

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// Win32's thread priority for each TThreadPriority (tpIdle -15 .. tpTimeCritical 15).
int Win32ThreadPriority(TThreadPriority priority);

class TThread : public TObject {
 public:
  // A thread created suspended runs once Start is called; a derived class that
  // wants to run at once calls Start at the end of its own constructor.
  explicit TThread(bool CreateSuspended);
  ~TThread() override;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void Start();
  void Terminate() { FTerminated.store(true); }
  bool Terminated() const { return FTerminated.load(); }
  // When set, the thread object deletes itself once Execute has returned;
  // nobody may WaitFor or delete it then.
  std::atomic<bool> FreeOnTerminate{false};
  // Applies at once when the thread runs, else when it starts. Windows takes
  // it as the thread's priority; Linux as its nice value (tpIdle 19 ..
  // tpTimeCritical -20), where raising it needs privileges, and without them
  // the request is ignored.
  void SetPriority(TThreadPriority priority);
  TThreadPriority Priority() const { return FPriority.load(); }
  // Waits for Execute to return; from the GUI thread it keeps running
  // Synchronize calls meanwhile, so a thread queued there cannot deadlock it.
  void WaitFor();

 protected:
  virtual void Execute() = 0;
  // Runs method in the GUI thread and blocks until it has run there; an
  // exception it raises is raised again here.
  void Synchronize(const std::function<void()>& method);

 private:
  struct State;
  std::shared_ptr<State> FState;
  std::atomic<bool> FTerminated{false};
  std::atomic<TThreadPriority> FPriority{tpNormal};
  static void Run(TThread* self, std::shared_ptr<State> state);
};

// True in the GUI thread: the main thread, or the one that called MarkMainThread.
bool IsMainThread();
void MarkMainThread();
// GUI thread only: runs every queued Synchronize call; true when one ran. With
// a Timeout (ms) and nothing queued it first waits up to that long for a call
// to be queued or for a TThread to end.
bool CheckSynchronize(int Timeout = 0);
// Called (from any thread) when a Synchronize call was queued; the application
// installs a function that makes its message loop call CheckSynchronize.
extern std::atomic<void (*)()> WakeMainThread;
