/*
 * Checks what callers see when the device disappears or the handle is closed. com.pty.Hangup()
 * stands in for the vanished device, before or during transfers. Calls must fail with an error
 * instead of blocking, while CloseHandle must still work once on a dead port.
 */
#include <gtest/gtest.h>

#include <thread>

#include "comm_fixture.h"

namespace {

// The device vanishes (as a pulled USB adapter): calls fail, pending work
// ends with an error, nothing hangs.
TEST(CommHangup, VanishedDeviceFailsCallsAndEndsPendingWork) {
  PtyCom com;
  const HANDLE port = OpenCom1();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  // Nothing is sent in this test, so both the read and the wait for the event character are sure
  // to stay pending until the hangup.
  ASSERT_TRUE(SetCommMask(port, EV_RXFLAG));
  OVERLAPPED readOvl{}, waitOvl{};
  char buf[16];
  DWORD done = 0, events = 0;
  ASSERT_FALSE(ReadFile(port, buf, sizeof buf, &done, &readOvl));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  ASSERT_FALSE(WaitCommEvent(port, &events, &waitOvl));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);

  com.pty.Hangup();

  // TRUE makes the call wait, so this line also proves that the hangup wakes a waiter; without
  // that the test would never end.
  EXPECT_FALSE(GetOverlappedResult(port, &readOvl, &done, TRUE));
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(GetOverlappedResult(port, &waitOvl, &done, TRUE));
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);

  COMSTAT stat{};
  DWORD errors = 0;
  EXPECT_FALSE(ClearCommError(port, &errors, &stat));
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  // A null record asks for a blocking call. On a lost device it has to return with a failure, not
  // wait for data.
  EXPECT_FALSE(ReadFile(port, buf, sizeof buf, &done, nullptr));
  EXPECT_FALSE(WriteFile(port, "x", 1, &done, nullptr));
  EXPECT_FALSE(WaitCommEvent(port, &events, nullptr));
  // The handle stays valid after the hangup and still has to be closed by its owner.
  EXPECT_TRUE(CloseHandle(port));
}

TEST(CommHangup, ClearCommErrorNoticesAHangupBeforeTheEngine) {
  PtyCom com;
  const HANDLE port = OpenCom1();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  com.pty.Hangup();
  COMSTAT stat{};
  DWORD errors = 0;
  // No transfer is pending and no pause is made after the hangup, so this call has to find the
  // loss by itself.
  EXPECT_FALSE(ClearCommError(port, &errors, &stat));
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_TRUE(CloseHandle(port));
}

TEST(CommHangup, CallsOnAClosedHandleFail) {
  PtyCom com;
  const HANDLE port = OpenCom1();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(port));
  DWORD done = 0;
  EXPECT_FALSE(WriteFile(port, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A second close is refused with an error and does not count as success.
  EXPECT_FALSE(CloseHandle(port));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// A transfer issued an instant after the device hung up, before the engine
// noticed, ends like every other: with ERROR_DEVICE_NOT_CONNECTED, at once
// or once pending. Many rounds, as who notices first is a race.
TEST(CommHangup, TransfersIssuedRightAfterAHangupEnd) {
  const struct {
    const char* what;
    bool read;
    // In field order, the third number is the constant part of the read time-out, 200 ms. All
    // zeros means no time-outs, so only the hangup can end such a transfer.
    COMMTIMEOUTS timeouts;
  } cases[] = {
      {"read without time-outs", true, {0, 0, 0, 0, 0}},
      {"read with a total time-out", true, {0, 0, 200, 0, 0}},
      {"write", false, {0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    for (int round = 0; round < 40; ++round) {
      // A hung-up terminal cannot be used again, so each round makes a new one and opens it
      // afresh.
      PtyCom com;
      HANDLE port = OpenCom1();
      ASSERT_NE(port, INVALID_HANDLE_VALUE);
      COMMTIMEOUTS timeouts = c.timeouts;
      ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
      com.pty.Hangup();
      OVERLAPPED ovl{};
      // Seven letters and the final zero fill the 8 bytes, so the same buffer serves the write and
      // the read.
      char buf[8] = "written";
      DWORD done = 0;
      BOOL ok = c.read ? ReadFile(port, buf, sizeof buf, &done, &ovl) : WriteFile(port, buf, sizeof buf, &done, &ovl);
      if (!ok && GetLastError() == ERROR_IO_PENDING) {
        // Polling without blocking lets a stuck transfer fail with a message naming the round
        // instead of hanging the run. ERROR_IO_INCOMPLETE means still running; any other outcome
        // ends the poll.
        const bool ended = WaitUntil(
            [&] { return GetOverlappedResult(port, &ovl, &done, FALSE) || GetLastError() != ERROR_IO_INCOMPLETE; });
        ASSERT_TRUE(ended) << c.what << ", round " << round << ": still pending";
        // Asks once more after the poll, so that ok and the last error checked below come from
        // this transfer's final result.
        ok = GetOverlappedResult(port, &ovl, &done, TRUE);
      }
      EXPECT_FALSE(ok) << c.what << ", round " << round;
      // Read before CloseHandle, which could change the last error.
      EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED) << c.what << ", round " << round;
      EXPECT_TRUE(CloseHandle(port));
    }
  }
}

}  // namespace
