// The time-out rules of a port's transfers, as a table; and the size rule of
// the input queue.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "comm_port.h"
#include "comm_timeouts.h"

namespace {

using std::chrono::milliseconds;

const CommClock::time_point T0{};  // the transfer became the head of its queue
CommClock::time_point At(int ms) { return T0 + milliseconds(ms); }
const CommClock::time_point Never = CommClock::time_point::max();

struct TimeoutCase {
  const char* what;
  PortTimeouts timeouts;
  bool isRead;
  DWORD count, done;
  int lastMovedMs;  // when the last byte moved
  int nowMs;
  TimeoutVerdict expected;
};

PortTimeouts Set(DWORD interval, DWORD rMult, DWORD rConst, DWORD wMult = 0, DWORD wConst = 0) {
  return SetByProgram(COMMTIMEOUTS{interval, rMult, rConst, wMult, wConst});
}

const TimeoutCase kCases[] = {
    // reads
    {"read without time-outs waits for all bytes", Set(0, 0, 0), true, 10, 3, 5, 60'000, {false, Never}},
    {"read with all bytes is done", Set(0, 0, 0), true, 10, 10, 5, 5, {true, Never}},
    {"MAXDWORD interval returns at once", Set(MAXDWORD, 0, 0), true, 10, 0, 0, 0, {true, Never}},
    {"total time-out: constant plus multiplier per byte", Set(0, 10, 100), true, 10, 2, 5, 150, {false, At(200)}},
    {"total time-out reached", Set(0, 10, 100), true, 10, 2, 5, 200, {true, Never}},
    {"interval counts only after a first byte", Set(50, 0, 0), true, 10, 0, 0, 1000, {false, Never}},
    {"interval from the last byte", Set(50, 0, 0), true, 10, 4, 20, 30, {false, At(70)}},
    {"interval over", Set(50, 0, 0), true, 10, 4, 20, 70, {true, Never}},
    {"interval earlier than the total", Set(50, 0, 1000), true, 10, 1, 10, 20, {false, At(60)}},
    {"total earlier than the interval", Set(50, 0, 40), true, 10, 1, 10, 20, {false, At(40)}},
    {"first bytes end the MAXDWORD/MAXDWORD wait", Set(MAXDWORD, MAXDWORD, 5000), true, 10, 2, 5, 5, {true, Never}},
    {"MAXDWORD/MAXDWORD waits the constant for a first byte",
     Set(MAXDWORD, MAXDWORD, 5000),
     true,
     10,
     0,
     0,
     10,
     {false, At(5000)}},
    // reads at the extremes: a limit beyond the clock's range is none, never an overflow
    {"huge multiplier per byte is no limit", Set(0, 0xFFFFFFFE, 0), true, 4096, 0, 0, 600'000, {false, Never}},
    {"largest multiplier, count and constant are no limit",
     Set(0, 0xFFFFFFFE, 0xFFFFFFFE),
     true,
     MAXDWORD,
     0,
     0,
     600'000,
     {false, Never}},
    {"large total within the clock's range still counts",
     Set(0, 1000, 0),
     true,
     2'000'000,
     0,
     0,
     600'000,
     {false, T0 + milliseconds(2'000'000'000)}},
    {"largest interval from the last byte",
     Set(0xFFFFFFFE, 0, 0),
     true,
     10,
     1,
     20,
     30,
     {false, T0 + milliseconds(20 + std::int64_t{0xFFFFFFFE})}},
    // writes, time-outs set by the program
    {"write without time-outs waits however long", Set(0, 0, 0), false, 10, 0, 0, 600'000, {false, Never}},
    {"write total time-out", Set(0, 0, 0, 2, 100), false, 10, 3, 50, 110, {false, At(120)}},
    {"write total time-out reached: ends with the bytes moved",
     Set(0, 0, 0, 2, 100),
     false,
     10,
     3,
     50,
     120,
     {true, Never}},
    {"write with all bytes is done", Set(0, 0, 0, 2, 100), false, 10, 10, 50, 60, {true, Never}},
    {"MAXDWORD write multiplier is no limit", Set(0, 0, 0, MAXDWORD, 0), false, 4096, 0, 0, 600'000, {false, Never}},
    {"largest write multiplier, count and constant are no limit",
     Set(0, 0, 0, MAXDWORD, MAXDWORD),
     false,
     MAXDWORD,
     0,
     0,
     600'000,
     {false, Never}},
    // writes on a fresh port: the stall limit
    {"fresh port: a stalled write waits the stall limit",
     FreshPortTimeouts(),
     false,
     1,
     0,
     0,
     100,
     {false, At(FreshWriteStall.count())}},
    {"fresh port: a stalled write ends", FreshPortTimeouts(), false, 1, 0, 0, FreshWriteStall.count(), {true, Never}},
    // a key is dropped only when the line stayed stopped a whole second
    {"fresh port: a write stopped 0.9 s still waits", FreshPortTimeouts(), false, 1, 0, 0, 900, {false, At(1000)}},
    {"fresh port: a write stopped 0.999 s still waits", FreshPortTimeouts(), false, 1, 0, 0, 999, {false, At(1000)}},
    {"fresh port: a write stopped 1 s ends", FreshPortTimeouts(), false, 1, 0, 0, 1000, {true, Never}},
    {"fresh port: a moving write has no end",
     FreshPortTimeouts(),
     false,
     100'000,
     90'000,
     60'000,
     60'100,
     {false, At(60'000 + FreshWriteStall.count())}},
    {"fresh port: reads have no time-out", FreshPortTimeouts(), true, 10, 0, 0, 600'000, {false, Never}},
};

void PrintTo(const TimeoutCase& c, std::ostream* os) { *os << c.what; }

class CommTimeouts : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(CommTimeouts, Verdict) {
  const TimeoutCase& c = GetParam();
  const TransferClock clock{c.isRead, c.count, c.done, T0, At(c.lastMovedMs)};
  const TimeoutVerdict v = JudgeTransfer(c.timeouts, clock, At(c.nowMs));
  EXPECT_EQ(v.finished, c.expected.finished);
  EXPECT_EQ(v.recheck, c.expected.recheck);
}

std::string CaseName(const ::testing::TestParamInfo<TimeoutCase>& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Rules, CommTimeouts, ::testing::ValuesIn(kCases), CaseName);

TEST(CommInputQueue, SizeRule) {
  const struct {
    DWORD requested;
    std::size_t capacity;
  } cases[] = {
      {1, InputQueueFloor},
      {2048, InputQueueFloor},
      {InputQueueFloor, InputQueueFloor},
      {InputQueueFloor + 1, InputQueueFloor + 1},
      {32u << 20, std::size_t{32} << 20},
  };
  for (const auto& c : cases) EXPECT_EQ(InputQueueCapacity(c.requested), c.capacity) << c.requested;
  // 300 ms of a 200,000 bytes/s line, the poll of the program, fit several times over.
  EXPECT_GE(InputQueueFloor, 4 * 200'000 * 300 / 1000);
  // So do 300 ms of a line only as fast as its reader, as a terminal reading
  // without pause (picocom) drains it: some 12 MB/s.
  EXPECT_GE(InputQueueFloor, std::size_t{12'000'000} * 300 / 1000 * 4);
}

}  // namespace
