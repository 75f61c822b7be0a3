/*
 * Checks which COM names GetDefaultCommConfigA reports as present and what configuration it hands
 * back. Names are resolved through links in a temporary prefix; when the prefix has none, they
 * fall back to the host's own serial devices. The expected fallback order is worked out separately
 * here and compared with the library's answer.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "comm_fixture.h"
#include "prefix.h"

namespace {

// Reduces the call to a yes or no for one port name. size is a by-value copy, so whatever the call
// writes to it stays in here.
BOOL Probe(const char* name, DWORD size = sizeof(COMMCONFIG)) {
  COMMCONFIG config{};
  return GetDefaultCommConfigA(name, &config, &size);
}

TEST(DefaultCommConfig, LinkedPseudoTerminalIsPresentWithADefaultConfig) {
  PtyCom com;
  COMMCONFIG config{};
  DWORD size = sizeof config;
  ASSERT_TRUE(GetDefaultCommConfigA("COM1", &config, &size));
  // 52 is 8 bytes of header, the 28-byte DCB, three DWORDs of provider data (12), and one 2-byte
  // character padded to 4.
  EXPECT_EQ(config.dwSize, 52u);
  EXPECT_EQ(config.dcb.DCBlength, 28u);
  EXPECT_EQ(config.dcb.BaudRate, 9600u);
  EXPECT_EQ(config.dcb.ByteSize, 8);
  EXPECT_EQ(config.dcb.Parity, NOPARITY);
  EXPECT_EQ(config.dcb.StopBits, ONESTOPBIT);
}

TEST(DefaultCommConfig, OnceOneLinkExistsOnlyLinksCount) {
  PtyCom com;
  // One link whose target does not exist and one to a directory: both must look the same as a name
  // with no link at all. COM2 has no link either, and must not fall back to a host device.
  com.prefix.Link("com3", "/dev/null-missing");
  com.prefix.Link("com4", com.prefix.Dir());  // not a character device
  EXPECT_TRUE(Probe("COM1"));
  EXPECT_TRUE(Probe("com1")) << "names are case-insensitive";
  for (const char* name : {"COM2", "COM3", "COM4", "COM5", "COM6"}) {
    SetLastError(0);
    EXPECT_FALSE(Probe(name)) << name;
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << name;
  }
}

// The host's serial devices in COM order, found the plain way.
std::vector<std::string> ExpectedHostPorts() {
  std::vector<std::string> ports;
  for (const char* family : {"ttyS", "ttyUSB", "ttyACM"})
    for (int i = 0; i < 256; ++i) {
      const std::string name = family + std::to_string(i);
      struct stat st {};
      if (stat(("/dev/" + name).c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
      std::ifstream type("/sys/class/tty/" + name + "/type");
      int value = 1;
      // Linux creates ttyS nodes even where no UART exists, and their sysfs type is then 0. Such
      // nodes are skipped, as are those whose type cannot be read; the USB families need no such
      // check.
      if (std::string(family) == "ttyS" && (!(type >> value) || value == 0)) continue;
      ports.push_back("/dev/" + name);
    }
  return ports;
}

TEST(DefaultCommConfig, WithoutLinksTheHostsPresentDevicesAreGivenInOrder) {
  TempPrefix empty;
  const auto expected = ExpectedHostPorts();
  for (int n = 1; n <= 6; ++n) {
    const std::string name = "COM" + std::to_string(n);
    // Devices are numbered without gaps: with two found, COM1 and COM2 are present and COM3 to
    // COM6 are not.
    const bool present = static_cast<std::size_t>(n) <= expected.size();
    EXPECT_EQ(Probe(name.c_str()) != FALSE, present) << name;
    if (present) {
      EXPECT_EQ(win32prefix::ComPortDevice(n), expected[n - 1]) << name;
    }
  }
  EXPECT_FALSE(Probe("COM7")) << "only COM1 to COM6 are given to host devices";
}

TEST(DefaultCommConfig, SmallBufferAsksForItsSize) {
  PtyCom com;
  COMMCONFIG config{};
  // 20 is below the 52 bytes needed; the call must fail and write the needed size back here.
  DWORD size = 20;
  EXPECT_FALSE(GetDefaultCommConfigA("COM1", &config, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, 52u);
}

TEST(DefaultCommConfig, AnOpenPortStillCountsAsPresent) {
  PtyCom com;
  // OpenCom1 asks for share mode 0, and the lookup must succeed while that handle is still held.
  const HANDLE port = OpenCom1();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Probe("COM1"));
  CloseHandle(port);
}

}  // namespace
