// How a program learns that an overlapped transfer ended, as in Win32: the
// record's event is reset when the transfer starts and set when it ends; a
// record without an event makes GetOverlappedResult wait on the port handle,
// which any transfer of the port signals when it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "comm_fixture.h"

namespace {

class CommOverlapped : public ::testing::Test {
 protected:
  void SetUp() override { OpenAndSetCom1(port, "baud=115200 parity=N data=8 stop=1"); }
  void TearDown() override {
    if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  }
  // Starts a read of `count` bytes into buf that must go pending.
  void StartRead(OVERLAPPED& record, DWORD count) {
    DWORD done = 0;
    ASSERT_FALSE(ReadFile(port, buf, count, &done, &record));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  }

  PtyCom com;
  HANDLE port = INVALID_HANDLE_VALUE;
  char buf[16] = {};
};

TEST_F(CommOverlapped, TheRecordsEventIsResetAtTheStartAndSetAtTheEnd) {
  EventOverlapped read;
  ASSERT_TRUE(SetEvent(read.record.hEvent));
  StartRead(read.record, 3);
  EXPECT_EQ(WaitForSingleObject(read.record.hEvent, 0), WAIT_TIMEOUT) << "reset when the read started";
  com.pty.Send("abc");
  EXPECT_EQ(WaitForSingleObject(read.record.hEvent, INFINITE), WAIT_OBJECT_0);
  DWORD done = 0;
  ASSERT_TRUE(GetOverlappedResult(port, &read.record, &done, FALSE));
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(std::string(buf, 3), "abc");
}

TEST_F(CommOverlapped, ATransferThatEndsAtOnceSetsItsEventToo) {
  EventOverlapped write;
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(port, "hi", 2, &done, &write.record));
  EXPECT_EQ(WaitForSingleObject(write.record.hEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(com.pty.Receive(2), "hi");
}

// The pitfall Win32 warns of: the waiter of an event-less record wakes when
// another transfer on the same port ends, and finds its own still running.
TEST_F(CommOverlapped, WithoutAnEventAnotherTransfersEndWakesTheWaiter) {
  OVERLAPPED read{};
  StartRead(read, 4);
  EventOverlapped write;
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(port, "out", 3, &written, &write.record));
  auto result = std::async(std::launch::async, [&] {
    DWORD done = 99;
    const BOOL ok = GetOverlappedResult(port, &read, &done, TRUE);
    return std::make_pair(ok, done);
  });
  const bool woke = WaitUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  if (!woke) com.pty.Send("in!!");  // lets a waiter that waits for the read itself end
  ASSERT_TRUE(woke) << "the write's end did not wake the waiter";
  const auto [ok, done] = result.get();
  EXPECT_TRUE(ok) << "a record still pending counts as a success";
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(com.pty.Receive(3), "out");
  com.pty.Send("in!!");  // the read itself goes on and ends
  ASSERT_TRUE(WaitUntil([&] {
    DWORD n = 0;
    return GetOverlappedResult(port, &read, &n, FALSE) && n == 4;
  }));
  EXPECT_EQ(std::string(buf, 4), "in!!");
}

TEST_F(CommOverlapped, AnHEventThatIsNoEventFailsTheCall) {
  OVERLAPPED record{};
  record.hEvent = port;
  DWORD done = 0;
  EXPECT_FALSE(ReadFile(port, buf, 1, &done, &record));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Win32Events, ManualAndAutoReset) {
  const struct {
    BOOL manual;
    DWORD secondWait;  // after one wait took the signal
  } cases[] = {{TRUE, WAIT_OBJECT_0}, {FALSE, WAIT_TIMEOUT}};
  for (const auto& c : cases) {
    const HANDLE event = CreateEventA(nullptr, c.manual, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << c.manual;
    ASSERT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << c.manual;
    EXPECT_EQ(WaitForSingleObject(event, 0), c.secondWait) << c.manual;
    ASSERT_TRUE(SetEvent(event));
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << c.manual;
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

TEST(Win32Events, ASetFromAnotherThreadEndsAWait) {
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  auto setter = std::async(std::launch::async, [&] { return SetEvent(event); });
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(setter.get());
  CloseHandle(event);
}

}  // namespace
