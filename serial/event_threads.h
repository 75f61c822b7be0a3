// The bookkeeping a TSerial shares with the event threads it starts. It is
// held by both sides, so a thread that ends after its serial object still
// finds it. The mutex guards both fields.
#pragma once

#include <condition_variable>
#include <mutex>

class TSerThread;

struct TEventThreads {
  std::mutex Mutex;
  std::condition_variable Ended;
  // The thread of the current opening while it runs; only that thread clears it.
  TSerThread* Current = nullptr;
  // Threads started and not yet ended, of this opening and earlier ones.
  int Running = 0;
};
