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

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../win32/posix/comm_fixture.h"
#include "Serial.h"
#include "child_process.h"
#include "emulator_process.h"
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

// The 8250 with its null-modem cable: the far end sees COM1's DTR as DSR and
// DCD and its RTS as CTS, and drives COM1's the same way.
class OnUart : public OnDriver {
 protected:
  void SetUp() override {
    device = LabDevice(Uart.portVariable);
    far = std::make_unique<FarEnd>(LabDevice(Uart.farVariable));
    prefix.Link("com1", device);
  }
  // Waits until the far end sees COM1's lines as `dtr` and `rts`.
  bool FarSees(bool dtr, bool rts) const {
    return WaitUntil([&] {
      const int lines = far->Lines();
      return ((lines & TIOCM_DSR) != 0) == dtr && ((lines & TIOCM_CD) != 0) == dtr && ((lines & TIOCM_CTS) != 0) == rts;
    });
  }
};

// DTR and RTS as the DCB sets them (the program's DTRActive and RTSActive,
// its "rts" box), seen on the line, and both dropped when the port closes.
TEST_F(OnUart, DtrAndRtsFollowTheDcbAndDropAtClosing) {
  for (const bool dtr : {true, false})
    for (const bool rts : {true, false}) {
      SCOPED_TRACE(testing::Message() << "DTR " << dtr << ", RTS " << rts);
      port = OpenCom("COM1");
      ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
      DCB dcb = LineDcb("baud=115200 parity=N data=8 stop=1");
      dcb.fDtrControl = dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
      dcb.fRtsControl = rts ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
      ASSERT_TRUE(SetCommState(port, &dcb)) << GetLastError();
      EXPECT_TRUE(FarSees(dtr, rts));
      CloseHandle(port);
      port = INVALID_HANDLE_VALUE;
      EXPECT_TRUE(FarSees(false, false));
    }
}

// Opened with DTR off, the port raises DTR once, for an instant, and never
// again: the kernel raises DTR and RTS at every open of a tty whose kept rate
// is not 0, and when a rate of 0 is left (measured: keeping 0 at closing only
// moves the pulse to the first SetCommState). A Mega 2560 resets on it; the
// README says so. More than one pulse would be the layer's own.
TEST_F(OnUart, DtrOffRisesOnlyTheKernelsOneInstantAtOpening) {
  for (const char* mode : {"baud=115200 parity=N data=8 stop=1 dtr=off", "baud=14400 parity=E data=7 stop=1 dtr=off"}) {
    SCOPED_TRACE(mode);
    const unsigned before = DtrRaisesOfUart();
    Open(mode);
    EXPECT_TRUE(FarSees(false, true));
    DCB dcb = LineDcb(mode);
    ASSERT_TRUE(SetCommState(port, &dcb)) << GetLastError();
    CloseHandle(port);
    port = INVALID_HANDLE_VALUE;
    EXPECT_EQ(DtrRaisesOfUart(), before + 1);
  }
}

// "mode COM1 dtr=on", as "flash" runs it before avrdude: our cmd raises DTR
// once (the reset a Mega 2560 needs) and the line drops as cmd ends.
TEST_F(OnUart, ModeOfOurCmdRaisesDtrOnceAndDropsItAtItsEnd) {
  const unsigned before = DtrRaisesOfUart();
  const ProgramResult mode = RunProgram({CMD_EXE, "/c", "mode COM1 dtr=on"});
  EXPECT_EQ(mode.exitCode, 0) << mode.output;
  EXPECT_NE(mode.output.find("Status von Gerät COM1"), std::string::npos) << mode.output;
  EXPECT_EQ(DtrRaisesOfUart(), before + 1);
  EXPECT_TRUE(FarSees(false, false));
}

// WaitCommEvent ends once per change of CTS, DSR or DCD, with the line that
// changed: each wait below must still be pending until the far end acts.
TEST_F(OnUart, LineEventsComeOncePerChange) {
  Open("baud=115200 parity=N data=8 stop=1");
  ASSERT_TRUE(SetCommMask(port, EV_CTS | EV_DSR | EV_RLSD));
  far->Drive(TIOCM_DTR | TIOCM_RTS, true);
  ASSERT_TRUE(WaitUntil([&] {
    DWORD status = 0;
    return GetCommModemStatus(port, &status) && status == (MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON);
  }));
  const struct {
    int line;
    bool on;
    DWORD events;
    DWORD status;
  } steps[] = {{TIOCM_RTS, false, EV_CTS, MS_DSR_ON | MS_RLSD_ON},
               {TIOCM_DTR, false, EV_DSR | EV_RLSD, 0},
               {TIOCM_RTS, true, EV_CTS, MS_CTS_ON},
               {TIOCM_DTR, true, EV_DSR | EV_RLSD, MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON}};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "line " << step.line << " to " << step.on);
    EventOverlapped wait;
    DWORD events = 0;
    ASSERT_FALSE(WaitCommEvent(port, &events, &wait.record));
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    ASSERT_EQ(WaitForSingleObject(wait.record.hEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "an event without a change";
    far->Drive(step.line, step.on);
    DWORD done = 0;
    ASSERT_TRUE(GetOverlappedResult(port, &wait.record, &done, TRUE)) << GetLastError();
    EXPECT_EQ(events, step.events);
    DWORD status = 0;
    ASSERT_TRUE(GetCommModemStatus(port, &status)) << GetLastError();
    EXPECT_EQ(status, step.status);
  }
}

// The serial unit's event thread on the same line: OnCts, OnDsr and OnDcd run
// once per change, and DTRActive and RTSActive hold at opening.
TEST_F(OnUart, TheEventThreadCallsEachLineHandlerOncePerChange) {
  far->Drive(TIOCM_DTR | TIOCM_RTS, true);
  ProbePorts();
  TSerial serial(nullptr);
  std::mutex mutex;
  std::vector<std::string> calls;
  const auto handler = [&](const char* name) {
    return [&, name](TObject*) {
      std::lock_guard lock(mutex);
      calls.emplace_back(name);
    };
  };
  serial.SetOnCts(handler("Cts"));
  serial.SetOnDsr(handler("Dsr"));
  serial.SetOnDcd(handler("Dcd"));
  serial.SetOnRing(handler("Ring"));
  serial.SetCOMPort(1);
  serial.SetDTRActive(true);
  serial.SetRTSActive(false);
  ASSERT_TRUE(serial.Open());
  EXPECT_TRUE(FarSees(true, false));
  const auto callsAre = [&](const std::vector<std::string>& expected) {
    return WaitUntil([&] {
      std::lock_guard lock(mutex);
      return calls == expected;
    });
  };
  far->Drive(TIOCM_RTS, false);
  EXPECT_TRUE(callsAre({"Cts"}));
  far->Drive(TIOCM_DTR, false);
  EXPECT_TRUE(callsAre({"Cts", "Dsr", "Dcd"}));
  far->Drive(TIOCM_RTS | TIOCM_DTR, true);
  EXPECT_TRUE(callsAre({"Cts", "Dsr", "Dcd", "Cts", "Dsr", "Dcd"}));
  serial.Close();
  std::lock_guard lock(mutex);
  EXPECT_EQ(calls.size(), 6u);
}

// With the RTS/CTS handshake, writes wait while CTS is low and all go out, in
// order, once it rises.
TEST_F(OnUart, CtsHoldsWritesUntilItRises) {
  far->Drive(TIOCM_RTS, false);
  Open("baud=115200 parity=N data=8 stop=1");
  DCB dcb = LineDcb("baud=115200 parity=N data=8 stop=1");
  dcb.fOutxCtsFlow = TRUE;
  dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
  ASSERT_TRUE(SetCommState(port, &dcb)) << GetLastError();
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
  OVERLAPPED write{};
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(port, text.data(), static_cast<DWORD>(text.size()), &done, &write) ||
              GetLastError() == ERROR_IO_PENDING);
  // The bytes wait: far more time than 40 lines take at 115200 baud passes
  // without one of them arriving, and all are still queued.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(far->Available(), "");
  COMSTAT stat{};
  DWORD errors = 0;
  ASSERT_TRUE(ClearCommError(port, &errors, &stat));
  EXPECT_EQ(stat.cbOutQue, text.size());
  far->Drive(TIOCM_RTS, true);
  EXPECT_EQ(far->Receive(text.size()), text);
}

// cdc_acm, the Mega 2560's USB chip: the gadget's end is the board.
class OnCdcAcm : public OnDriver {
 protected:
  void SetUp() override {
    device = LabDevice(CdcAcm.portVariable);
    far = std::make_unique<FarEnd>(LabDevice(CdcAcm.farVariable));
    prefix.Link("com1", device);
  }
  void TearDown() override {
    OnDriver::TearDown();
    // Each test finds the board plugged in, under its first node.
    if (!std::filesystem::exists(device)) Replug();
  }
  // The board's end must be closed first: the gadget waits for it.
  void Unplug() {
    far.reset();
    ASSERT_TRUE(RunInLab("modprobe -r g_serial"));
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(device); }));
  }
  void Replug(const std::string& node = "") {
    ASSERT_TRUE(RunInLab("modprobe g_serial"));
    const std::string appears = node.empty() ? device : node;
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(appears); })) << appears;
    far = std::make_unique<FarEnd>(LabDevice(CdcAcm.farVariable));
  }
};

// Another program gets the port refused, with the trace the README names:
// root meets the flock, everyone else the TIOCEXCL mark first.
TEST_F(OnCdcAcm, ASecondProgramIsRefusedTheOpenPort) {
  Open("baud=115200 parity=N data=8 stop=1");
  // The ordinary user reads the prefix and may open the device.
  ASSERT_EQ(chmod(prefix.Dir().c_str(), 0755), 0);
  ASSERT_EQ(chmod((prefix.Dir() + "/dosdevices").c_str(), 0755), 0);
  ASSERT_EQ(chmod(device.c_str(), 0666), 0);
  setenv("QUORVEL_TRACE", "1", 1);
  const auto openAgain = [] {
    const HANDLE second = OpenCom("COM1");
    if (second != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) _exit(3);
  };
  for (const auto& [asNobody, step] : {std::pair{false, "flock"}, std::pair{true, "open"}})
    EXPECT_EQ(StderrOf(openAgain, asNobody), "CreateFileA COM1: " + std::string(step) + " " + device +
                                                 " (held by another program): Device or resource busy -> 5\n");
  unsetenv("QUORVEL_TRACE");
}

// What the board sends while the port is closed waits for the next opening
// and is not echoed back to it: the layer leaves the driver's kept settings
// raw. (The first opening after each plug-in finds cdc_acm's cooked default
// again and may echo, measured; the README says so.)
TEST_F(OnCdcAcm, BytesSentWhileClosedAreNotEchoedToTheBoard) {
  Open("baud=115200 parity=N data=8 stop=1");
  CloseHandle(port);
  port = INVALID_HANDLE_VALUE;
  far->Send("greeting\r\n");
  Open("baud=115200 parity=N data=8 stop=1");
  COMSTAT stat{};
  DWORD errors = 0;
  ASSERT_TRUE(WaitUntil([&] { return ClearCommError(port, &errors, &stat) && stat.cbInQue == 10; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(far->Available(), "");
}

// Unplugged while a read or a write waits: each ends with "device not
// connected", later calls fail the same at once, and the board plugged in
// again under the same node opens and talks.
TEST_F(OnCdcAcm, UnplugEndsWaitingTransfersAndReplugOpensAgain) {
  for (const bool writing : {false, true}) {
    SCOPED_TRACE(writing ? "pending write" : "pending read");
    Open("baud=115200 parity=N data=8 stop=1");
    // The board reads nothing, so a large write stays queued.
    std::string buffer(writing ? 4 << 20 : 16, 'x');
    EventOverlapped transfer;
    DWORD done = 0;
    const BOOL started =
        writing ? WriteFile(port, buffer.data(), static_cast<DWORD>(buffer.size()), &done, &transfer.record)
                : ReadFile(port, buffer.data(), static_cast<DWORD>(buffer.size()), &done, &transfer.record);
    ASSERT_FALSE(started);
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    Unplug();
    EXPECT_FALSE(GetOverlappedResult(port, &transfer.record, &done, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    COMSTAT stat{};
    DWORD errors = 0;
    EXPECT_FALSE(ClearCommError(port, &errors, &stat));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    CloseHandle(port);
    port = INVALID_HANDLE_VALUE;
    EXPECT_EQ(OpenCom("COM1"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    Replug();
    Open("baud=115200 parity=N data=8 stop=1");
    far->Send("back\r\n");
    ASSERT_TRUE(WaitUntil([&] { return ClearCommError(port, &errors, &stat) && stat.cbInQue == 6; }));
    CloseHandle(port);
    port = INVALID_HANDLE_VALUE;
  }
}

// Plugged in again while the old descriptor is still held, the board comes
// back as the next node (ttyACM1): that one opens and talks, the old handle
// stays gone.
TEST_F(OnCdcAcm, ReplugWhileTheOldPortIsHeldGivesTheNextNode) {
  Open("baud=115200 parity=N data=8 stop=1");
  Unplug();
  const std::string next = std::filesystem::path(device).parent_path() / "ttyACM1";
  Replug(next);
  prefix.Link("com2", next);
  const HANDLE again = OpenCom("COM2");
  ASSERT_NE(again, INVALID_HANDLE_VALUE) << GetLastError();
  OVERLAPPED write{};
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(again, "hello", 5, &done, &write) || GetLastError() == ERROR_IO_PENDING);
  EXPECT_EQ(far->Receive(5), "hello");
  COMSTAT stat{};
  DWORD errors = 0;
  EXPECT_FALSE(ClearCommError(port, &errors, &stat));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  CloseHandle(again);
  CloseHandle(port);
  port = INVALID_HANDLE_VALUE;
  // Unplugged and plugged in with nothing held, the board is ttyACM0 again.
  Unplug();
  ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(next); }));
  Replug();
}

}  // namespace
