/*
 * Checks how port events reach their handlers and how the thread that delivers them starts and
 * ends. The first tests call DispatchEvents by hand on a suspended thread, so the handlers run in
 * the test's own thread. The later ones open a port, mostly send bytes through Board, and poll
 * with Eventually because a live thread does the dispatching. Recorder collects names, threads and
 * senders under a mutex. With synchronised handling the calls run in the GUI thread, here the
 * test's own, once it pumps its queue.
 */
#include <mutex>
#include <thread>
#include <vector>

#include "cpu_time.h"
#include "serial_fixture.h"

namespace {

// Records which handlers ran, in which thread, with which sender.
struct Recorder {
  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads;
  std::vector<TObject*> senders;

  // The three lists grow together under one lock, so the same index in each describes the same
  // call. The closure keeps its own copy of the name.
  TNotifyEvent Handler(std::string name) {
    return [this, name](TObject* sender) {
      std::lock_guard lock(mutex);
      calls.push_back(name);
      threads.push_back(std::this_thread::get_id());
      senders.push_back(sender);
    };
  }
  // Takes the mutex itself, so a caller must not already hold it: std::mutex is not recursive.
  std::size_t Count() {
    std::lock_guard lock(mutex);
    return calls.size();
  }
};

// Assigns in exactly the reverse of the order the dispatch test expects, so a dispatcher that
// followed the order of assignment would fail.
void AssignAll(TSerial& s, Recorder& r) {
  s.SetOnTxEmpty(r.Handler("TxEmpty"));
  s.SetOnEventChar(r.Handler("EventChar"));
  s.SetOnRxChar(r.Handler("RxChar"));
  s.SetOnDcd(r.Handler("Dcd"));
  s.SetOnRing(r.Handler("Ring"));
  s.SetOnError(r.Handler("Error"));
  s.SetOnDsr(r.Handler("Dsr"));
  s.SetOnCts(r.Handler("Cts"));
  s.SetOnBreak(r.Handler("Break"));
}

// A thread that never starts, so the test feeds its event word by hand.
struct Dispatcher {
  explicit Dispatcher(TSerial& s) : thread(new TSerThread(&s, true)) {}
  // The tests declare a Dispatcher after its TSerial, so the thread is deleted while the object it
  // was given still exists.
  ~Dispatcher() { delete thread; }
  TSerThread* thread;
};

TEST(DispatchEvents, RunsTheHandlersOfTheEventWordInTableOrder) {
  struct Case {
    DWORD word;
    std::vector<std::string> calls;
  };
  // EV_RXCHAR is 0x0001 and EV_BREAK 0x0040, yet Break comes first: the order is not that of the
  // bits. 0x01FF sets all nine event bits, and 0 must run nothing.
  const std::vector<Case> cases{
      {EV_RXCHAR | EV_BREAK, {"Break", "RxChar"}},
      {0x01FF, {"Break", "Cts", "Dsr", "Error", "Ring", "Dcd", "RxChar", "EventChar", "TxEmpty"}},
      {EV_TXEMPTY | EV_RXFLAG | EV_RLSD | EV_ERR, {"Error", "Dcd", "EventChar", "TxEmpty"}},
      {0, {}},
  };
  for (const Case& c : cases) {
    TSerial s(nullptr);
    Recorder r;
    AssignAll(s, r);
    Dispatcher d(s);
    d.thread->EventWord = c.word;
    d.thread->DispatchEvents();
    EXPECT_EQ(r.calls, c.calls);
    for (TObject* sender : r.senders) EXPECT_EQ(sender, &s);
  }
}

TEST(DispatchEvents, SkipsUnassignedHandlers) {
  TSerial s(nullptr);
  Recorder r;
  s.SetOnRxChar(r.Handler("RxChar"));
  Dispatcher d(s);
  d.thread->EventWord = 0x01FF;
  d.thread->DispatchEvents();
  EXPECT_EQ(r.calls, std::vector<std::string>{"RxChar"});
}

TEST(DispatchEvents, RunsNothingWhenEventsAreDisabledOrTheThreadIsEnding) {
  // Two separate conditions suppress the handlers: first EnableEvents off, then a terminated
  // thread with events still enabled.
  for (const bool ending : {false, true}) {
    TSerial s(nullptr);
    Recorder r;
    AssignAll(s, r);
    Dispatcher d(s);
    d.thread->EventWord = 0x01FF;
    if (ending)
      d.thread->Terminate();
    else
      s.SetEnableEvents(false);
    d.thread->DispatchEvents();
    EXPECT_EQ(r.Count(), 0u);
  }
}

TEST_F(SerialTest, APortWithoutHandlersHasNoEventThread) {
  TTestSerial s;
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.RunningEventThreads(), 0);
}

TEST_F(SerialTest, ReceivedDataRunsOnRxCharInTheEventThread) {
  TTestSerial s;
  Recorder r;
  s.SetOnRxChar(r.Handler("RxChar"));
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.RunningEventThreads(), 1);
  Board.Send("x");
  ASSERT_TRUE(Eventually([&] { return r.Count() >= 1; }));
  // Locked because the event thread is still running and may append. It comes after the wait,
  // whose Count calls need the same mutex.
  std::lock_guard lock(r.mutex);
  EXPECT_EQ(r.calls.front(), "RxChar");
  EXPECT_EQ(r.senders.front(), &s);
  EXPECT_NE(r.threads.front(), std::this_thread::get_id());
}

TEST_F(SerialTest, SynchronisedHandlersRunInTheGuiThread) {
  TTestSerial s;
  Recorder r;
  s.SetOnRxChar(r.Handler("RxChar"));
  s.SetSyncEventHandling(true);
  ASSERT_TRUE(s.Open());
  Board.Send("x");
  ASSERT_TRUE(Eventually([&] { return r.Count() >= 1; }));
  std::lock_guard lock(r.mutex);
  EXPECT_EQ(r.threads.front(), std::this_thread::get_id());
}

// In synchronised mode each dispatch is a call that CheckSynchronize runs, so
// the test knows when an event word was consumed.
TEST_F(SerialTest, DisabledEventsAreDroppedAndLaterOnesReported) {
  TTestSerial s;
  Recorder r;
  s.SetOnRxChar(r.Handler("RxChar"));
  s.SetSyncEventHandling(true);
  s.SetEnableEvents(false);
  ASSERT_TRUE(s.Open());
  Board.Send("a");
  // CheckSynchronize returns true once it has run a queued call, here the dispatch for "a".
  // Pump::Nothing leaves that call to the lambda. Enabling events before this point could let "a"
  // be reported after all.
  ASSERT_TRUE(Eventually([] { return CheckSynchronize(); }, Pump::Nothing));
  EXPECT_EQ(r.Count(), 0u);
  s.SetEnableEvents(true);
  Board.Send("b");
  ASSERT_TRUE(Eventually([&] { return r.Count() >= 1; }));
  // A count of 1 belongs to "b"; a 2 would mean that the dropped event had been kept.
  EXPECT_EQ(r.Count(), 1u);
}

TEST_F(SerialTest, ClosingWhileTheThreadWaitsEndsItWithoutAHandler) {
  for (const bool sync : {false, true}) {
    TTestSerial s;
    Recorder r;
    // With handlers assigned the event mask is not zero, so a thread does run and wait although no
    // data is sent.
    AssignAll(s, r);
    s.SetSyncEventHandling(sync);
    ASSERT_TRUE(s.Open());
    s.Close();
    EXPECT_TRUE(Eventually([&] { return s.RunningEventThreads() == 0; }));
    EXPECT_EQ(r.Count(), 0u);
  }
}

TEST_F(SerialTest, AHandlerThatThrowsEndsTheThreadAndThePortStaysUsable) {
  for (const bool sync : {false, true}) {
    TTestSerial s;
    s.SetOnRxChar([](TObject*) { throw Exception("handler failed"); });
    s.SetSyncEventHandling(sync);
    ASSERT_TRUE(s.Open());
    Board.Send("x");
    EXPECT_TRUE(Eventually([&] { return s.RunningEventThreads() == 0; }));
    EXPECT_TRUE(s.Active());
    AnsiString got;
    // The handler threw before reading anything, so the byte must still be in the receive queue.
    ASSERT_TRUE(Eventually([&] { return s.InQueCount() == 1; }));
    s.ReadStr(got);
    EXPECT_EQ(got, "x");
    s.Close();
  }
}

TEST_F(SerialTest, ReopeningStartsAFreshThreadAndTheOldOneEnds) {
  TTestSerial s;
  Recorder r;
  s.SetOnRxChar(r.Handler("RxChar"));
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(s.Open());
    s.Close();
  }
  ASSERT_TRUE(s.Open());
  Board.Send("x");
  ASSERT_TRUE(Eventually([&] { return r.Count() >= 1; }));
  // Closing does not promise that the old thread has already gone, so the count may need a moment
  // to fall to the current thread alone.
  EXPECT_TRUE(Eventually([&] { return s.RunningEventThreads() == 1; }));
  // The ended threads left the current one for the closing to address.
  s.Close();
  EXPECT_TRUE(Eventually([&] { return s.RunningEventThreads() == 0; }));
}

// A handler that uses its sender, so a thread outliving the object would show.
TNotifyEvent TouchSender(std::atomic<int>& calls) {
  // Counts after using the sender, so a raised count means that the access is complete. The
  // counter is captured by reference and must outlive the serial object; both tests declare it
  // first.
  return [&calls](TObject* sender) {
    static_cast<TSerial*>(sender)->EnableEvents();
    ++calls;
  };
}

// Every other round destroys the object while its thread may be dispatching.
TEST_F(SerialTest, DestroyingAnOpenSerialWaitsForItsThread) {
  std::atomic<int> calls{0};
  for (int round = 0; round < 20; ++round) {
    auto s = std::make_unique<TTestSerial>();
    s->SetOnRxChar(TouchSender(calls));
    ASSERT_TRUE(s->Open());
    // The counter runs on across the rounds, so the wait compares with its value just before this
    // round's byte.
    const int before = calls.load();
    Board.Send("z");
    // Even rounds destroy the object after a handler has run, odd ones straight after sending.
    if (round % 2 == 0) {
      ASSERT_TRUE(Eventually([&] { return calls.load() > before; }));
    }
    s.reset();
  }
}

// The thread is blocked in Synchronize, behind a GUI thread that has not run it.
TEST_F(SerialTest, DestroyingAnOpenSerialReleasesAThreadQueuedForTheGuiThread) {
  // Static storage lets the lambdas use the counter without capturing it.
  static std::atomic<int> wakes{0};
  WakeMainThread = [] { ++wakes; };
  std::atomic<int> calls{0};
  auto s = std::make_unique<TTestSerial>();
  s->SetOnRxChar(TouchSender(calls));
  s->SetSyncEventHandling(true);
  ASSERT_TRUE(s->Open());
  Board.Send("x");
  // Pump::Nothing keeps the queued call unrun, so the thread stays blocked. The hook is global and
  // is cleared before the assertion, which would otherwise leave it set when it returns early.
  const bool queued = Eventually([] { return wakes > 0; }, Pump::Nothing);
  WakeMainThread = nullptr;
  ASSERT_TRUE(queued);
  // The destructor runs in the very thread that the blocked one is waiting for. Merely joining
  // would hang, so the pending call has to be released, and the zero count shows that its handler
  // did not run.
  s.reset();
  EXPECT_EQ(calls.load(), 0);
}

TEST_F(SerialTest, AVanishedDeviceLetsTheThreadEndWhenClosed) {
  TTestSerial s;
  Recorder r;
  s.SetOnRxChar(r.Handler("RxChar"));
  ASSERT_TRUE(s.Open());
  Board.Hangup();
  EXPECT_EQ(s.InQueCount(), 0);
  // Its waits now fail at once; retried without a pause they would keep a core
  // busy. A tenth of a core over a second is far beyond any paused retry.
  const double cpuBefore = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_LT(ProcessCpuSeconds() - cpuBefore, 0.1);
  s.Close();
  EXPECT_TRUE(Eventually([&] { return s.RunningEventThreads() == 0; }));
}

}  // namespace
