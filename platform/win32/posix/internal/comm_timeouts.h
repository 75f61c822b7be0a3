// The COMMTIMEOUTS rules of a port's transfers as one pure function: given
// the time-outs a transfer was issued with and how far it got, whether it is
// finished and when a time-out would end it. Touches no device or clock, so
// every rule is checked as a table.
#pragma once

#include <chrono>

#include "win32.h"

using CommClock = std::chrono::steady_clock;

// The time-outs a port applies: Win32's record, plus the layer's own limit
// for a write that moves no byte (0: none). SetCommTimeouts sets the record
// and clears the limit, so a program that sets time-outs gets exactly Win32's.
struct PortTimeouts {
  COMMTIMEOUTS win32{};
  std::chrono::milliseconds writeStall{0};
};

// What a port uses until SetCommTimeouts, the driver's choice in Win32:
// reads without a time-out (all 0), writes without a total time-out but ended
// once no byte moved on the line for FreshWriteStall (output stopped by XOFF or
// CTS), with the bytes written so far: a key typed into a stopped line is
// dropped only when the line stayed stopped a whole second since. The port
// keeps the line's last movement while it stays stalled, so later writes to
// it end at once, until the stop ends (XON). A slow reader that keeps taking
// bytes gets a write of any size whole.
inline constexpr std::chrono::milliseconds FreshWriteStall{1000};
PortTimeouts FreshPortTimeouts();
PortTimeouts SetByProgram(const COMMTIMEOUTS& timeouts);

// A transfer at the head of its queue.
struct TransferClock {
  bool isRead = true;
  DWORD count = 0;                  // bytes asked for
  DWORD done = 0;                   // bytes moved so far
  CommClock::time_point started;    // became the head of its queue
  CommClock::time_point lastMoved;  // its last byte moved; started before the first
};

struct TimeoutVerdict {
  bool finished = false;  // all bytes moved, or a time-out ended it (Win32: a success with fewer bytes)
  CommClock::time_point recheck = CommClock::time_point::max();  // when a time-out would end it; max: never
  bool operator==(const TimeoutVerdict&) const = default;
};

// Win32's read rules: a MAXDWORD interval with no totals returns at once;
// MAXDWORD interval and multiplier with a constant below MAXDWORD return on
// the first bytes or after the constant; otherwise a total limit (multiplier
// * count + constant from the start) and, once a byte came, an interval limit
// between bytes; all 0 means none. Writes: a total limit from the write
// multiplier and constant, and the stall limit from the last byte moved.
TimeoutVerdict JudgeTransfer(const PortTimeouts& timeouts, const TransferClock& transfer, CommClock::time_point now);
