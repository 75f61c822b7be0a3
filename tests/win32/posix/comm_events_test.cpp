/*
 * Checks WaitCommEvent and how it ends: by received bytes, an empty transmitter, a changed mask or
 * a closed handle. The fixture opens COM1 overlapped over a pseudo-terminal, and the tests play
 * the far side through com.pty. A mask is set before each wait, and the event word is written when
 * the wait ends, so it has to outlive the wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "comm_fixture.h"

namespace {

// Shared setup for one open port. A test that closes the port itself must put INVALID_HANDLE_VALUE
// back, or TearDown closes it a second time.
class CommEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    port = OpenCom1();
    ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    ASSERT_TRUE(BuildCommDCBA("baud=115200 parity=N data=8 stop=1", &dcb));
    // The byte that raises EV_RXFLAG in these tests; it has to be set before any wait on that
    // event.
    dcb.EvtChar = '\r';
    ASSERT_TRUE(SetCommState(port, &dcb));
  }
  void TearDown() override {
    if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  }

  // Starts an overlapped wait that must go pending.
  void StartWait(DWORD mask) {
    ASSERT_TRUE(SetCommMask(port, mask));
    ASSERT_FALSE(WaitCommEvent(port, &events, &ovl));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  }

  // Takes all `count` bytes out of the input queue.
  void Consume(std::size_t count) {
    // With all bytes already queued, the read can finish at once. That matters because readOvl and
    // bytes are locals and must not be in use after the return. Emptying the queue also gives the
    // next table row a clean start.
    ASSERT_TRUE(WaitUntil([&] { return InQueue(port) == count; }));
    std::string bytes(count, '\0');
    DWORD n = 0;
    OVERLAPPED readOvl{};
    ASSERT_TRUE(ReadFile(port, bytes.data(), static_cast<DWORD>(count), &n, &readOvl));
  }

  PtyCom com;
  HANDLE port = INVALID_HANDLE_VALUE;
  EventOverlapped waitRecord;  // the wait overlaps reads and writes
  OVERLAPPED& ovl = waitRecord.record;
  // A value that no expected result equals, so a test can tell that nothing was written.
  DWORD events = 0xDEAD;
  DWORD done = 0;
};

// A pseudo-terminal has no modem lines to read (the lab reads real ones);
// a null record is refused first.
TEST_F(CommEvents, ModemStatusOfAPseudoTerminalIsNotSupported) {
  DWORD status = 0xDEAD;
  EXPECT_FALSE(GetCommModemStatus(port, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(status, 0xDEADu);
  EXPECT_FALSE(GetCommModemStatus(port, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CommEvents, ReceivedBytesAndTheEventCharacter) {
  // The reported word is limited to the mask: "ok\r" under EV_RXFLAG alone does not report
  // EV_RXCHAR. With both bits asked for, a plain "a" still gives only EV_RXCHAR.
  const struct {
    DWORD mask;
    const char* sent;
    DWORD expected;
  } cases[] = {
      {EV_RXCHAR, "a", EV_RXCHAR},
      {EV_RXCHAR | EV_RXFLAG, "a", EV_RXCHAR},
      {EV_RXCHAR | EV_RXFLAG, "line\r", EV_RXCHAR | EV_RXFLAG},
      {EV_RXFLAG, "ok\r", EV_RXFLAG},
  };
  for (const auto& c : cases) {
    StartWait(c.mask);
    com.pty.Send(c.sent);
    ASSERT_TRUE(GetOverlappedResult(port, &ovl, &done, TRUE)) << c.sent;
    EXPECT_EQ(events, c.expected) << c.sent;
    Consume(std::strlen(c.sent));
  }
}

TEST_F(CommEvents, BytesThatCameBeforeTheWaitAreReportedAtOnce) {
  ASSERT_TRUE(SetCommMask(port, EV_RXCHAR));
  com.pty.Send("x");
  // Seeing the byte in the queue first makes sure it came before the wait, so the call must return
  // TRUE instead of going pending.
  ASSERT_TRUE(WaitUntil([&] { return InQueue(port) == 1; }));
  EXPECT_TRUE(WaitCommEvent(port, &events, &ovl));
  EXPECT_EQ(events, EV_RXCHAR);
}

TEST_F(CommEvents, TransmitterEmptyAfterAWrite) {
  StartWait(EV_TXEMPTY);
  DWORD written = 0;
  OVERLAPPED wovl{};
  WriteFile(port, "hi", 2, &written, &wovl);
  ASSERT_TRUE(GetOverlappedResult(port, &ovl, &done, TRUE));
  EXPECT_EQ(events, EV_TXEMPTY);
  EXPECT_EQ(com.pty.Receive(2), "hi");
}

TEST_F(CommEvents, SetCommMaskReleasesAWaitWithAnEmptyWord) {
  StartWait(EV_RXCHAR);
  // Changing the mask counts as a successful end of the wait, with no event bits set.
  std::thread other([&] { SetCommMask(port, 0); });
  ASSERT_TRUE(GetOverlappedResult(port, &ovl, &done, TRUE));
  other.join();
  EXPECT_EQ(events, 0u);
}

TEST_F(CommEvents, BlockingWaitWithoutOverlapped) {
  ASSERT_TRUE(SetCommMask(port, EV_RXFLAG));
  std::thread board([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // These bytes lack the event character, so the wait must sleep through them and end only on
    // the '\r' sent later.
    com.pty.Send("no flag");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    com.pty.Send("\r");
  });
  EXPECT_TRUE(WaitCommEvent(port, &events, nullptr));
  board.join();
  EXPECT_EQ(events, EV_RXFLAG);
}

TEST_F(CommEvents, CloseHandleReleasesWaitsAndTransfersFromAnotherThread) {
  ASSERT_TRUE(SetCommMask(port, EV_RXCHAR));
  // Both stay 0 unless the call fails, so a non-zero value shows that the blocked call returned
  // with an error. They are atomic because other threads write them.
  std::atomic<DWORD> waitError{0}, readError{0};
  std::thread waiter([&] {
    DWORD word = 0;
    if (!WaitCommEvent(port, &word, nullptr)) waitError = GetLastError();
  });
  std::thread reader([&] {
    char buf[8];
    DWORD n = 0;
    if (!ReadFile(port, buf, sizeof buf, &n, nullptr)) readError = GetLastError();
  });
  // Let both block; closing works however far they got.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(CloseHandle(port));
  waiter.join();
  reader.join();
  EXPECT_NE(waitError, 0u);
  EXPECT_NE(readError, 0u);
  port = INVALID_HANDLE_VALUE;
}

TEST_F(CommEvents, CloseHandleAbortsAPendingOverlappedRead) {
  char buf[8];
  ASSERT_FALSE(ReadFile(port, buf, sizeof buf, &done, &ovl));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  ASSERT_TRUE(CloseHandle(port));
  port = INVALID_HANDLE_VALUE;
  // The handle is gone, so the status is read straight from the record. There is no wait in
  // between: CloseHandle must have ended the read by the time it returns.
  EXPECT_EQ(ovl.Internal, ERROR_OPERATION_ABORTED);
  com.pty.Send("late bytes");  // nothing may land in buf any more
}

}  // namespace
