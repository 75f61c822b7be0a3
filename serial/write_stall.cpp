/*
 * Gives a write its waiting time from the last drop, which Ended records and a complete write
 * clears.
 */
#include "write_stall.h"

std::chrono::milliseconds TWriteStall::Budget(Clock::time_point now, bool held,
                                              std::chrono::milliseconds sending) const {
  const bool sameStop = FDropped && (FDriverReportsHolds ? held : now - *FDropped < Limit);
  return sameStop ? std::chrono::milliseconds(0) : Limit + sending;
}

void TWriteStall::Ended(Clock::time_point now, bool complete, bool held) {
  if (complete) {
    FDropped.reset();
    return;
  }
  FDropped = now;
  // Never reset, even by a complete write: after one reported hold, Budget goes by held, not
  // elapsed time.
  FDriverReportsHolds = FDriverReportsHolds || held;
}
