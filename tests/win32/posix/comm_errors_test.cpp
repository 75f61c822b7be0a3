/*
 * Checks the error and version calls the serial code relies on: the mapping from errno to Win32
 * codes, the last error kept separately for each thread, and the size check of GetVersionExA.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "errors.h"

namespace {

struct ErrnoCase {
  int err;
  DWORD code;
};

TEST(CommErrors, EachErrnoHasItsWin32Code) {
  // Several errno values share one code. EIO, ENXIO and ENODEV all become
  // ERROR_DEVICE_NOT_CONNECTED, so callers see a lost device the same way whichever of them the
  // system reports.
  const ErrnoCase cases[] = {
      {ENOENT, ERROR_FILE_NOT_FOUND},      {ENOTDIR, ERROR_PATH_NOT_FOUND},     {EACCES, ERROR_ACCESS_DENIED},
      {EPERM, ERROR_ACCESS_DENIED},        {EBUSY, ERROR_GEN_FAILURE},          {EWOULDBLOCK, ERROR_GEN_FAILURE},
      {EBADF, ERROR_INVALID_HANDLE},       {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},   {EINVAL, ERROR_INVALID_PARAMETER},
      {EIO, ERROR_DEVICE_NOT_CONNECTED},   {ENXIO, ERROR_DEVICE_NOT_CONNECTED}, {ENODEV, ERROR_DEVICE_NOT_CONNECTED},
      {EMFILE, ERROR_TOO_MANY_OPEN_FILES}, {ENOTTY, ERROR_NOT_SUPPORTED},       {EEXIST, ERROR_FILE_EXISTS},
      {EPIPE, ERROR_GEN_FAILURE},
  };
  for (const auto& c : cases) EXPECT_EQ(Win32ErrorFromErrno(c.err), c.code) << "errno " << c.err;
}

TEST(CommErrors, FailWithErrnoSetsTheCodeAndReturnsFalse) {
  EXPECT_EQ(FailWithErrno(EACCES), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(CommErrors, LastErrorBelongsToItsThread) {
  // The new thread must start from ERROR_SUCCESS rather than this value, and its own SetLastError
  // must not show here after the join.
  SetLastError(ERROR_IO_PENDING);
  std::thread([] {
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    SetLastError(ERROR_GEN_FAILURE);
  }).join();
  EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
}

TEST(CommVersion, ReportsTheNtFamily) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_GE(info.dwMajorVersion, 5u);
}

TEST(CommVersion, RefusesAWrongRecordSize) {
  OSVERSIONINFOA info{};
  // 100 does not match the structure, which takes 148 bytes: five DWORDs and 128 characters.
  info.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExA(&info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
