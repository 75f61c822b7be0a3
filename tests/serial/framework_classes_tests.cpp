// The framework's base classes as the serial unit relies on them.
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

#include "serial_fixture.h"

namespace {

// Logs its name on destruction, which makes the order of freeing visible. The log is held by
// reference and must outlive the component.
class TRecorded : public TComponent {
 public:
  TRecorded(TComponent* AOwner, std::vector<std::string>& log, std::string name)
      : TComponent(AOwner), FLog(log), FName(std::move(name)) {}
  // This body runs before the TComponent destructor, so an owner's name is logged ahead of those
  // of the components it frees.
  ~TRecorded() override { FLog.push_back(FName); }

 private:
  std::vector<std::string>& FLog;
  std::string FName;
};

TEST(TComponent, AnOwnerFreesItsComponentsLastFirst) {
  std::vector<std::string> freed;
  auto* owner = new TRecorded(nullptr, freed, "owner");
  new TRecorded(owner, freed, "a");
  auto* b = new TRecorded(owner, freed, "b");
  new TRecorded(b, freed, "b1");
  new TRecorded(owner, freed, "c");
  // "b1" belongs to b, so the owner counts three components, not four.
  EXPECT_EQ(owner->ComponentCount(), 3);
  EXPECT_EQ(b->Owner(), owner);
  delete owner;
  // "owner" is logged first, then its components from the last: c, b and a. Freeing b frees b1
  // before the turn of a.
  EXPECT_EQ(freed, (std::vector<std::string>{"owner", "c", "b", "b1", "a"}));
}

TEST(TComponent, AFreedComponentLeavesItsOwner) {
  std::vector<std::string> freed;
  TRecorded owner(nullptr, freed, "owner");
  auto* a = new TRecorded(&owner, freed, "a");
  new TRecorded(&owner, freed, "b");
  // If a stayed in the list, the owner's destructor would free it a second time.
  delete a;
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_NE(owner.Components(0), a);
}

TEST(TStringList, AddsInOrderAndFindsWithoutRegardToCase) {
  TStringList list;
  EXPECT_EQ(list.Add("COM1"), 0);
  EXPECT_EQ(list.Add("COM3"), 1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list[1], "COM3");
  EXPECT_EQ(list.IndexOf("com3"), 1);
  EXPECT_EQ(list.IndexOf("COM2"), -1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

// Runs a function as its body.
class TBodyThread : public TThread {
 public:
  // Created suspended, because FBody is initialised after the base class and a thread already
  // running could call it too early.
  explicit TBodyThread(std::function<void(TBodyThread&)> body) : TThread(true), FBody(std::move(body)) {}
  using TThread::Synchronize;

 protected:
  void Execute() override { FBody(*this); }

 private:
  std::function<void(TBodyThread&)> FBody;
};

TEST(TThread, SynchronizeRunsInTheGuiThreadWhileItWaits) {
  ASSERT_TRUE(IsMainThread());
  std::thread::id ranIn;
  // The body blocks in Synchronize while this thread blocks in WaitFor, so WaitFor itself must run
  // queued calls or both would hang.
  TBodyThread thread([&](TBodyThread& self) { self.Synchronize([&] { ranIn = std::this_thread::get_id(); }); });
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(ranIn, std::this_thread::get_id());
}

TEST(TThread, AnErrorInASynchronizedCallComesBackToTheThread) {
  std::string caught;
  TBodyThread thread([&](TBodyThread& self) {
    try {
      // Thrown in the GUI thread but caught in the body, so Synchronize has to carry the exception
      // back with its text unchanged, including the non-ASCII letter.
      self.Synchronize([] { throw Exception("geöffnet?"); });
    } catch (const Exception& e) {
      caught = e.Message();
    }
  });
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(caught, "geöffnet?");
}

TEST(TThread, SynchronizeInTheGuiThreadRunsAtOnce) {
  bool ran = false;
  TBodyThread thread([](TBodyThread&) {});
  thread.Synchronize([&] { ran = true; });
  EXPECT_TRUE(ran);
  // False means that nothing was queued: the call ran directly, on a thread that was never
  // started.
  EXPECT_FALSE(CheckSynchronize());
}

TEST(TThread, AFreeOnTerminateThreadFreesItselfAlsoAfterAnError) {
  struct TLeaving : TBodyThread {
    TLeaving(std::atomic<bool>& freed, bool fail)
        : TBodyThread([fail](TBodyThread&) {
            if (fail) throw Exception("body failed");
          }),
          FFreed(freed) {}
    // The flag lives outside the object, so it can still be read once the thread has freed itself.
    ~TLeaving() override { FFreed = true; }
    std::atomic<bool>& FFreed;
  };
  for (const bool fail : {false, true}) {
    std::atomic<bool> freed{false};
    auto* thread = new TLeaving(freed, fail);
    // Set before Start, since the body may finish at once. After Start the pointer is not used
    // again.
    thread->FreeOnTerminate = true;
    thread->Start();
    EXPECT_TRUE(Eventually([&] { return freed.load(); }));
  }
}

TEST(TThread, TerminateIsSeenByTheBody) {
  TBodyThread thread([](TBodyThread& self) {
    while (!self.Terminated()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  thread.Start();
  // May come before the body has begun, so the request must persist until the body first looks.
  thread.Terminate();
  thread.WaitFor();
  EXPECT_TRUE(thread.Terminated());
}

TEST(TThread, PrioritiesMapToWin32AndLoweringTakesEffect) {
  const std::vector<std::pair<TThreadPriority, int>> win32{
      {tpIdle, -15}, {tpLowest, -2}, {tpLower, -1}, {tpNormal, 0}, {tpHigher, 1}, {tpHighest, 2}, {tpTimeCritical, 15}};
  for (const auto& [priority, value] : win32) EXPECT_EQ(Win32ThreadPriority(priority), value);

  int nice = 0;
  TBodyThread thread([&](TBodyThread&) {
    errno = 0;
    // On Linux the nice value belongs to the single thread, so it is read inside the body with
    // that thread's id.
    nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  });
  thread.SetPriority(tpLower);
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(thread.Priority(), tpLower);
  // Lowering needs no privilege on Linux, unlike raising, so this holds for an ordinary user. The
  // priority was set before Start and must be applied to the new thread.
  EXPECT_EQ(nice, 5);
}

}  // namespace
