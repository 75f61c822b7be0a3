// A board that ends its XOFF stop from a thread of its own, while the key
// typed into the stop holds the test's thread: XON `stop` after `from`. The
// stop's real length is kept, so a test can tell a stop that overran the
// length it was meant to have (a loaded machine) from the case it shows.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#ifdef _WIN32
#include "windows/pty_port.h"
#else
#include "pty_port.h"
#endif

class StopEnding {
 public:
  static constexpr char XON = 0x11;

  StopEnding(const PtyPort& board, std::chrono::steady_clock::time_point from, std::chrono::milliseconds stop)
      : FFrom(from), FThread([&board, this, stop] {
          std::this_thread::sleep_until(FFrom + stop);
          board.Send(std::string(1, XON));
          FSent = std::chrono::steady_clock::now();
        }) {}
  ~StopEnding() {
    if (FThread.joinable()) FThread.join();
  }
  StopEnding(const StopEnding&) = delete;
  StopEnding& operator=(const StopEnding&) = delete;

  // Waits for the XON; how long the line was stopped from `from` on.
  std::chrono::steady_clock::duration Length() {
    FThread.join();
    return FSent - FFrom;
  }

 private:
  const std::chrono::steady_clock::time_point FFrom;
  std::chrono::steady_clock::time_point FSent;
  std::thread FThread;
};
