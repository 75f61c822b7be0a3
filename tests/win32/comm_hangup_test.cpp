/*
 * Opens COM1 on a pseudo-terminal and checks how calls end once the port is lost, either by a
 * hang-up of the line or by closing the handle. Work already pending must finish with an error,
 * and new calls must fail themselves.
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
  ASSERT_TRUE(SetCommMask(port, EV_RXFLAG));
  // Each pending operation needs its own record; both records and buf must outlive it.
  OVERLAPPED readOvl{}, waitOvl{};
  char buf[16];
  DWORD done = 0, events = 0;
  ASSERT_FALSE(ReadFile(port, buf, sizeof buf, &done, &readOvl));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  ASSERT_FALSE(WaitCommEvent(port, &events, &waitOvl));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);

  com.pty.Hangup();

  // TRUE blocks until the operation ends, so one left pending would stall the test here.
  EXPECT_FALSE(GetOverlappedResult(port, &readOvl, &done, TRUE));
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(GetOverlappedResult(port, &waitOvl, &done, TRUE));
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);

  COMSTAT stat{};
  DWORD errors = 0;
  EXPECT_FALSE(ClearCommError(port, &errors, &stat));
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(ReadFile(port, buf, sizeof buf, &done, nullptr));
  EXPECT_FALSE(WriteFile(port, "x", 1, &done, nullptr));
  EXPECT_FALSE(WaitCommEvent(port, &events, nullptr));
  // Losing the device does not invalidate the handle; it still has to be closed.
  EXPECT_TRUE(CloseHandle(port));
}

// Nothing is pending or waited for in between, so the query itself must detect the loss.
TEST(CommHangup, ClearCommErrorNoticesAHangupBeforeTheEngine) {
  PtyCom com;
  const HANDLE port = OpenCom1();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  com.pty.Hangup();
  COMSTAT stat{};
  DWORD errors = 0;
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
  EXPECT_FALSE(CloseHandle(port));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
