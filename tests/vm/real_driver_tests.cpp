// The Win32 layer on the kernel's real serial drivers, in the lab's guest
// (tests/vm/in-vm): cdc_acm (/dev/ttyACM0, the gadget's /dev/ttyGS0 as the
// board) and 8250 (/dev/ttyS1 joined by a null-modem cable to /dev/ttyS2).
// Each case is one a pseudo-terminal cannot show: rates and framing the
// driver must take, modem lines, their events, the hardware handshake,
// exclusive opening and unplugging.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Serial.h"
#include "child_process.h"
#include "lab_devices.h"
#include "temp_prefix.h"
#include "wait_until.h"
#include "win32.h"

namespace {

struct Driver {
  const char* name;
  const char* portVariable;  // the port under test, COM1
  const char* farVariable;   // the board's end
  DWORD fastestRate;         // the driver's top rate; 0: none below the table's
};

// qemu's 16550A runs from a 1.8432 MHz clock: 115200 at most.
const Driver CdcAcm{"cdc_acm", "QUORVEL_VM_ACM", "QUORVEL_VM_GADGET", 0};
const Driver Uart{"i8250", "QUORVEL_VM_UART", "QUORVEL_VM_UART_PEER", 115200};

std::string DriverName(const testing::TestParamInfo<Driver>& info) { return info.param.name; }
void PrintTo(const Driver& driver, std::ostream* out) { *out << driver.name; }

// CMSPAR as the kernel's termbits spell it, which <termios.h> hides without
// _DEFAULT_SOURCE.
constexpr unsigned KernelCmspar = 010000000000;

HANDLE OpenCom(const char* name) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
}

DCB LineDcb(const char* mode) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  EXPECT_TRUE(BuildCommDCBA(mode, &dcb)) << mode;
  return dcb;
}

// COM1 on the driver's device in a prefix of the test's own, the far end
// opened as the board's.
class OnDriver : public testing::TestWithParam<Driver> {
 protected:
  void SetUp() override {
    device = LabDevice(GetParam().portVariable);
    far = std::make_unique<FarEnd>(LabDevice(GetParam().farVariable));
    prefix.Link("com1", device);
  }
  void TearDown() override {
    if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  }
  void Open(const char* mode) {
    port = OpenCom("COM1");
    ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
    DCB dcb = LineDcb(mode);
    ASSERT_TRUE(SetCommState(port, &dcb)) << GetLastError();
  }

  TempPrefix prefix;
  std::string device;
  std::unique_ptr<FarEnd> far;
  HANDLE port = INVALID_HANDLE_VALUE;
};

// Every rate of the program's table reaches the driver, the odd ones
// (14400, 56000, 128000, 256000) through termios2; a rate beyond what the
// driver can run at is refused, as Win32 refuses it on such a UART, rather
// than left at the old rate while SetCommState says yes.
TEST_P(OnDriver, TakesEveryRateOfTheTableItCanRunAt) {
  Open("baud=9600 parity=N data=8 stop=1");
  for (const DWORD rate : BaudRates) {
    SCOPED_TRACE(rate);
    DCB dcb = LineDcb("baud=9600 parity=N data=8 stop=1");
    dcb.BaudRate = rate;
    const bool runs = GetParam().fastestRate == 0 || rate <= GetParam().fastestRate;
    if (runs) {
      EXPECT_TRUE(SetCommState(port, &dcb)) << GetLastError();
      EXPECT_EQ(KeptSettingOf(device).rate, rate);
    } else {
      EXPECT_FALSE(SetCommState(port, &dcb));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
  }
}

// 5 to 8 data bits, every parity (mark and space too) and the stop bits each
// size allows reach the driver as asked.
TEST_P(OnDriver, TakesEveryFraming) {
  Open("baud=115200 parity=N data=8 stop=1");
  struct Parity {
    BYTE parity;
    unsigned cflag;
  };
  const Parity parities[] = {{NOPARITY, 0},
                             {ODDPARITY, PARENB | PARODD},
                             {EVENPARITY, PARENB},
                             {MARKPARITY, PARENB | PARODD | KernelCmspar},
                             {SPACEPARITY, PARENB | KernelCmspar}};
  const unsigned sizes[] = {CS5, CS6, CS7, CS8};
  for (BYTE size = 5; size <= 8; ++size)
    for (const Parity& p : parities)
      for (const BYTE stop : {ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS}) {
        if ((stop == ONE5STOPBITS) != (size == 5) && stop != ONESTOPBIT) continue;
        SCOPED_TRACE(testing::Message() << int(size) << " bits, parity " << int(p.parity) << ", stop " << int(stop));
        DCB dcb = LineDcb("baud=115200 parity=N data=8 stop=1");
        dcb.ByteSize = size;
        dcb.Parity = p.parity;
        dcb.StopBits = stop;
        ASSERT_TRUE(SetCommState(port, &dcb)) << GetLastError();
        const unsigned kept = KeptSettingOf(device).cflag;
        EXPECT_EQ(kept & CSIZE, sizes[size - 5]);
        EXPECT_EQ(kept & (PARENB | PARODD | KernelCmspar), p.cflag);
        EXPECT_EQ((kept & CSTOPB) != 0, stop != ONESTOPBIT);
      }
}

// Bytes pass both ways unchanged and in order, all 256 values.
TEST_P(OnDriver, CarriesEveryByteBothWays) {
  Open("baud=115200 parity=N data=8 stop=1");
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  OVERLAPPED write{};
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(port, all.data(), static_cast<DWORD>(all.size()), &done, &write) ||
              GetLastError() == ERROR_IO_PENDING);
  EXPECT_EQ(far->Receive(all.size()), all);
  far->Send(all);
  std::string got;
  ASSERT_TRUE(WaitUntil([&] {
    char buffer[512];
    DWORD n = 0;
    OVERLAPPED read{};
    COMSTAT stat{};
    DWORD errors = 0;
    if (ClearCommError(port, &errors, &stat) && stat.cbInQue > 0 &&
        ReadFile(port, buffer, std::min<DWORD>(stat.cbInQue, sizeof buffer), &n, &read))
      got.append(buffer, n);
    return got.size() >= all.size();
  }));
  EXPECT_EQ(got, all);
}

INSTANTIATE_TEST_SUITE_P(RealDrivers, OnDriver, testing::Values(CdcAcm, Uart), DriverName);

}  // namespace
