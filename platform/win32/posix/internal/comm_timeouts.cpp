#include "comm_timeouts.h"

#include <algorithm>
#include <cstdint>

namespace {

using std::chrono::milliseconds;
using TimePoint = CommClock::time_point;
constexpr TimePoint Never = TimePoint::max();

// from + ms, or Never when that lies beyond the clock's range: a limit of
// centuries is none, and the clock's count must not overflow. (Clock times
// are never before the clock's epoch.)
TimePoint After(TimePoint from, std::uint64_t ms) {
  const auto room = std::chrono::floor<milliseconds>(Never - from).count();
  return ms >= static_cast<std::uint64_t>(room) ? Never : from + milliseconds(static_cast<milliseconds::rep>(ms));
}

// multiplier * count + constant milliseconds from the start, in 64 bits: with
// 32 bits MAXDWORD per byte would wrap to a short time-out.
TimePoint TotalDeadline(TimePoint started, DWORD multiplier, DWORD count, DWORD constant) {
  const std::uint64_t total = std::uint64_t{multiplier} * count + constant;
  return total == 0 ? Never : After(started, total);
}

TimeoutVerdict Verdict(bool done, TimePoint deadline, TimePoint now) {
  if (done || now >= deadline) return {true, Never};
  return {false, deadline};
}

TimeoutVerdict JudgeRead(const COMMTIMEOUTS& c, const TransferClock& t, TimePoint now) {
  const bool returnAtOnce =
      c.ReadIntervalTimeout == MAXDWORD && c.ReadTotalTimeoutMultiplier == 0 && c.ReadTotalTimeoutConstant == 0;
  const bool returnOnFirstBytes = c.ReadIntervalTimeout == MAXDWORD && c.ReadTotalTimeoutMultiplier == MAXDWORD &&
                                  c.ReadTotalTimeoutConstant > 0 && c.ReadTotalTimeoutConstant < MAXDWORD;
  const bool satisfied = t.done == t.count || returnAtOnce || (returnOnFirstBytes && t.done > 0);
  const DWORD multiplier = c.ReadTotalTimeoutMultiplier == MAXDWORD ? 0 : c.ReadTotalTimeoutMultiplier;
  TimePoint deadline = TotalDeadline(t.started, multiplier, t.count, c.ReadTotalTimeoutConstant);
  const DWORD interval = c.ReadIntervalTimeout;
  if (interval != 0 && interval != MAXDWORD && t.done > 0) deadline = std::min(deadline, After(t.lastMoved, interval));
  return Verdict(satisfied, deadline, now);
}

TimeoutVerdict JudgeWrite(const PortTimeouts& p, const TransferClock& t, TimePoint now) {
  const COMMTIMEOUTS& c = p.win32;
  TimePoint deadline = TotalDeadline(t.started, c.WriteTotalTimeoutMultiplier, t.count, c.WriteTotalTimeoutConstant);
  if (p.writeStall.count() > 0) deadline = std::min(deadline, t.lastMoved + p.writeStall);
  return Verdict(t.done == t.count, deadline, now);
}

}  // namespace

PortTimeouts FreshPortTimeouts() { return {COMMTIMEOUTS{}, FreshWriteStall}; }

PortTimeouts SetByProgram(const COMMTIMEOUTS& timeouts) { return {timeouts, milliseconds(0)}; }

TimeoutVerdict JudgeTransfer(const PortTimeouts& timeouts, const TransferClock& transfer, TimePoint now) {
  return transfer.isRead ? JudgeRead(timeouts.win32, transfer, now) : JudgeWrite(timeouts, transfer, now);
}
