// Writes that cannot go on: output stopped by the board's XOFF, or a reader
// that takes nothing. A fresh port ends a write that moves no byte; a port
// with write time-outs ends it at its time-out; either way with the bytes
// that went out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "comm_fixture.h"
#include "comm_timeouts.h"

namespace {

constexpr char XON = 0x11, XOFF = 0x13;

class CommXoff : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenAndSetCom1(port, "baud=115200 parity=N data=8 stop=1 xon=on", [](DCB& dcb) {
      dcb.XonChar = XON;
      dcb.XoffChar = XOFF;
    });
  }
  void TearDown() override {
    if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  }

  // The board sends XOFF (or XON); a marker byte behind it shows when the
  // line discipline has taken it.
  void Board(char flow) {
    com.pty.Send(std::string{flow, 'm'});
    ASSERT_TRUE(WaitUntil([&] { return InQueue(port) == 1; }));
    char marker = 0;
    DWORD done = 0;
    ASSERT_TRUE(ReadFile(port, &marker, 1, &done, nullptr));
  }

  // Starts an overlapped write and waits, with a generous deadline, for it to
  // end; a write still running then is closed away and fails the test.
  DWORD WriteAndWait(const std::string& bytes, BOOL& result) {
    DWORD done = 0;
    OVERLAPPED ovl{};
    result = WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &done, &ovl);
    if (result || GetLastError() != ERROR_IO_PENDING) return done;
    const bool ended = WaitUntil(
        [&] { return GetOverlappedResult(port, &ovl, &done, FALSE) || GetLastError() != ERROR_IO_INCOMPLETE; });
    if (!ended) {
      ADD_FAILURE() << "the write never ended";
      CloseHandle(std::exchange(port, INVALID_HANDLE_VALUE));
      return done;
    }
    result = GetOverlappedResult(port, &ovl, &done, TRUE);
    return done;
  }

  PtyCom com;
  HANDLE port = INVALID_HANDLE_VALUE;
};

TEST_F(CommXoff, OnAFreshPortAStoppedWriteEndsWithNothingWritten) {
  Board(XOFF);
  BOOL result = FALSE;
  EXPECT_EQ(WriteAndWait("k", result), 0u);
  EXPECT_TRUE(result) << "a time-out is a success with fewer bytes";
  Board(XON);
  EXPECT_EQ(WriteAndWait("j", result), 1u);
  EXPECT_TRUE(result);
  EXPECT_EQ(com.pty.Drain(), "j") << "the key that timed out never goes out later";
}

// The stall limit is the line's: once a write stalled, further writes while
// the line stays stopped end within the call (not pending), with nothing
// written; a new stop after XON holds the next write again.
TEST_F(CommXoff, OnAFreshPortWritesToALineStillStoppedEndAtOnce) {
  Board(XOFF);
  BOOL result = FALSE;
  ASSERT_EQ(WriteAndWait("k", result), 0u);
  for (const std::string& bytes : {std::string("l"), std::string("\r\n"), std::string(4096, 'p')}) {
    OVERLAPPED ovl{};
    DWORD done = 99;
    EXPECT_TRUE(WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &done, &ovl))
        << bytes.size() << " bytes: " << GetLastError();
    EXPECT_EQ(done, 0u);
  }
  Board(XON);
  EXPECT_EQ(WriteAndWait("j", result), 1u);
  EXPECT_EQ(com.pty.Receive(1), "j");
  Board(XOFF);
  OVERLAPPED ovl{};
  DWORD done = 0;
  EXPECT_FALSE(WriteFile(port, "m", 1, &done, &ovl)) << "a new stop holds the first write again";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  EXPECT_TRUE(GetOverlappedResult(port, &ovl, &done, TRUE));
  EXPECT_EQ(done, 0u);
  Board(XON);
  EXPECT_EQ(com.pty.Drain(), "") << "no key written to the stopped line goes out later";
}

// A key written into a stopped line goes out when the stop ends within a
// second of the write, and is dropped when it lasts longer. The stop's length
// is what the board makes it; a stop that overran the second it was meant to
// stay below cannot show the case and fails.
TEST_F(CommXoff, OnAFreshPortAKeyIsDroppedOnlyAfterAWholeSecondStopped) {
  using namespace std::chrono;
  const struct {
    milliseconds stop;
    DWORD sent;
  } stops[] = {{milliseconds(300), 1}, {milliseconds(850), 1}, {milliseconds(1500), 0}};
  for (const auto& c : stops) {
    SCOPED_TRACE(std::to_string(c.stop.count()) + " ms stopped");
    Board(XOFF);
    EventOverlapped ovl;  // the board's reads signal the handle
    DWORD done = 0;
    const auto typed = steady_clock::now();
    ASSERT_FALSE(WriteFile(port, "k", 1, &done, &ovl.record));
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    if (c.sent == 0) {
      EXPECT_TRUE(GetOverlappedResult(port, &ovl.record, &done, TRUE));
      EXPECT_EQ(done, 0u);
      Board(XON);
    } else {
      std::this_thread::sleep_until(typed + c.stop);
      Board(XON);
      ASSERT_LT(steady_clock::now() - typed, FreshWriteStall) << "the stop overran: the case was not shown";
      EXPECT_TRUE(GetOverlappedResult(port, &ovl.record, &done, TRUE));
      EXPECT_EQ(done, 1u);
    }
    EXPECT_EQ(com.pty.Drain(), std::string(c.sent, 'k'));
  }
}

// A drop belongs to its stop: after XON and a pause (idle, nothing written),
// the next stop holds a key for the whole limit again.
TEST_F(CommXoff, OnAFreshPortAStopAfterADroppedKeyKeepsItsKey) {
  Board(XOFF);
  BOOL result = FALSE;
  ASSERT_EQ(WriteAndWait("a", result), 0u);
  Board(XON);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Board(XOFF);
  EventOverlapped ovl;  // the board's reads signal the handle
  DWORD done = 0;
  const auto typed = std::chrono::steady_clock::now();
  ASSERT_FALSE(WriteFile(port, "b", 1, &done, &ovl.record)) << "the new stop holds the key";
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  std::this_thread::sleep_until(typed + std::chrono::milliseconds(300));
  Board(XON);
  ASSERT_LT(std::chrono::steady_clock::now() - typed, FreshWriteStall) << "the stop overran: the case was not shown";
  EXPECT_TRUE(GetOverlappedResult(port, &ovl.record, &done, TRUE));
  EXPECT_EQ(done, 1u);
  EXPECT_EQ(com.pty.Drain(), "b");
}

// What the serial unit's stall rule rests on: CancelIoEx gives a stopped
// write up, and COMSTAT tells the output held until XON.
TEST_F(CommXoff, ACancelledStoppedWriteHoldsTheLineUntilXon) {
  auto held = [&] {
    COMSTAT stat{};
    DWORD errors = 0;
    EXPECT_TRUE(ClearCommError(port, &errors, &stat));
    return stat.fXoffHold != 0;
  };
  Board(XOFF);
  EventOverlapped ovl;
  DWORD done = 99;
  ASSERT_FALSE(WriteFile(port, "k", 1, &done, &ovl.record));
  EXPECT_FALSE(held()) << "a write still waiting is no stall yet";
  EXPECT_TRUE(CancelIoEx(port, &ovl.record));
  EXPECT_FALSE(GetOverlappedResult(port, &ovl.record, &done, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(held());
  EXPECT_FALSE(CancelIoEx(port, &ovl.record));
  EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);
  Board(XON);
  EXPECT_TRUE(WaitUntil([&] { return !held(); })) << "XON ends the hold";
  BOOL result = FALSE;
  EXPECT_EQ(WriteAndWait("j", result), 1u);
  EXPECT_EQ(com.pty.Drain(), "j") << "the cancelled key never goes out";
}

TEST_F(CommXoff, WriteTimeoutEndsAStoppedWrite) {
  COMMTIMEOUTS timeouts{0, 0, 0, 1, 100};
  ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
  Board(XOFF);
  BOOL result = FALSE;
  EXPECT_EQ(WriteAndWait("abc", result), 0u);
  EXPECT_TRUE(result);
}

TEST_F(CommXoff, WriteTimeoutReportsTheBytesThatWentOut) {
  COMMTIMEOUTS timeouts{0, 0, 0, 0, 200};
  ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
  const std::string bytes(512 * 1024, 'w');  // far more than a pty holds while nobody reads
  BOOL result = FALSE;
  const DWORD done = WriteAndWait(bytes, result);
  EXPECT_TRUE(result);
  EXPECT_GT(done, 0u);
  EXPECT_LT(done, bytes.size());
  EXPECT_EQ(com.pty.Drain().size(), done);
}

// A reader that pauses, but never as long as the stall limit, gets a write
// far larger than what the pty holds whole.
TEST_F(CommXoff, OnAFreshPortAWriteToASlowButMovingReaderArrivesWhole) {
  std::string bytes(160 * 1024, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + i / 251);
  std::string got;
  std::thread reader([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got.size() < bytes.size() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      got +=
          com.pty.Receive(std::min<std::size_t>(16 * 1024, bytes.size() - got.size()), std::chrono::milliseconds(100));
    }
  });
  BOOL result = FALSE;
  EXPECT_EQ(WriteAndWait(bytes, result), bytes.size());
  EXPECT_TRUE(result);
  reader.join();
  EXPECT_EQ(got, bytes);
}

// Disconnecting while output is stopped: the close neither waits for the
// stopped output nor leaves the pending write running.
TEST_F(CommXoff, ClosingWithStoppedOutputEndsAtOnce) {
  Board(XOFF);
  OVERLAPPED ovl{};
  DWORD done = 0;
  const std::string bytes(64 * 1024, 'z');
  ASSERT_FALSE(WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &done, &ovl));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  auto closing =
      std::async(std::launch::async, [h = std::exchange(port, INVALID_HANDLE_VALUE)] { return CloseHandle(h); });
  ASSERT_EQ(closing.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(closing.get());
  EXPECT_EQ(static_cast<DWORD>(ovl.Internal), ERROR_OPERATION_ABORTED);
}

}  // namespace
