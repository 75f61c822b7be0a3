// When a write into a stopped line (XOFF, CTS) is given up: the rule a user
// can rely on, the same on every host. A key is dropped only when the line
// has stayed stopped for a whole second since it was written; once one was
// dropped, further writes are dropped at once for the rest of that stop, so
// the window is held once per stop, not once per key. The end of a stop is
// what the driver reports through COMSTAT's hold flags; a driver that never
// reports a hold (Wine's) gives no such end, and there the stop counts as
// over a second after its last drop, so a later stop never loses its first
// key early to an earlier one.
#pragma once

#include <chrono>
#include <optional>

class TWriteStall {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds Limit{1000};

  // How long a write that starts now may wait for the line: the second, plus
  // the time its bytes take at the line's rate (sending), so a long write to a
  // line that moves goes out whole; held: whether the driver reports its
  // output held now.
  std::chrono::milliseconds Budget(Clock::time_point now, bool held, std::chrono::milliseconds sending) const;
  // A write ended, with all its bytes or not; held as above, at its end.
  void Ended(Clock::time_point now, bool complete, bool held);
  // Whether a write starting now needs to know if the output is held.
  bool InStop() const { return FDropped.has_value(); }

 private:
  std::optional<Clock::time_point> FDropped;  // the last drop of the current stop
  bool FDriverReportsHolds = false;           // a drop came with a hold reported
};
