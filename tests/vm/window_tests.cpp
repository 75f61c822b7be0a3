// The program end to end on cdc_acm, in a real window on the guest's own X
// server: "&Verbinden", keys on the wire byte for byte, the board unplugged
// while connected (the window closes the port: "device gone") and plugged in
// again; "flash" with the project's hex file through cmd, the avrdude front
// and the real avrdude to the board emulator on the gadget's side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "emulator_process.h"
#include "intel_hex.h"
#include "lab_devices.h"
#include "process.h"
#include "temp_prefix.h"
#include "wait_until.h"
#include "x_server.h"

namespace {

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The program with COM2 on the driver's device, the test holding the far end.
class ProgramOnPort : public testing::Test {
 protected:
  ProgramOnPort(const char* portVariable, const char* farVariable)
      : device(LabDevice(portVariable)), board(std::make_unique<FarEnd>(LabDevice(farVariable))) {}
  void SetUp() override {
    prefix.Link("com2", device);
    // The demo's AVR Studio project, C:\\work\\blink, with a hex file of the test.
    prefix.Link("c:", "../drive_c");
    for (const char* file : {"user.reg", "blink.aps"})
      prefix.WriteFile(file == std::string("user.reg") ? file : std::string("drive_c/work/blink/") + file,
                       FileText(std::string(DEMO_DIR) + "/" + file));
    prefix.WriteFile("drive_c/work/blink/default/blink.hex", IntelHex(image));
    trace = prefix.Dir() + "/trace.txt";
    const int errors = open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(errors, 0);
    program = process::Start({QUORVEL_PROGRAM},
                             {.environment = {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb",
                                              "WINEPREFIX=" + prefix.Dir(), "HOME=/nonexistent", "QUORVEL_TRACE=1"},
                              .errors = errors});
    close(errors);
    ASSERT_TRUE(program) << "the program did not start";
    main = x.Window("Quorvel");
    ASSERT_FALSE(main.empty()) << "the main window never showed";
  }
  void TearDown() override {
    if (!main.empty()) x.Xdotool({"windowclose", main});
    if (program) {
      EXPECT_EQ(program->WaitOrKill(std::chrono::steady_clock::now() + WaitDeadline).code, 0);
    }
    if (!std::filesystem::exists(device)) RunInLab("modprobe g_serial");
  }
  void Keys(const std::vector<std::string>& keys) const {
    x.Xdotool({"windowfocus", "--sync", main});
    std::vector<std::string> args = {"key", "--delay", "20"};
    args.insert(args.end(), keys.begin(), keys.end());
    x.Xdotool(args);
  }
  // True while the program holds the board's device open.
  bool HoldsPort() const {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(program->Id()) + "/fd", ec))
      if (std::filesystem::read_symlink(fd.path(), ec) == device) return true;
    return false;
  }
  std::string Trace() const { return FileText(trace); }
  // "&Verbinden", then "a" until the send pane, which takes the focus once
  // the port is open, sends it: the window shows no state a test could read.
  void Connect() {
    Keys({"alt+v"});
    ASSERT_TRUE(WaitUntil([&] { return HoldsPort(); })) << "the program did not connect\n" << Trace();
    std::string got;
    ASSERT_TRUE(WaitUntil([&] {
      Keys({"a"});
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      got += board->Available();
      return !got.empty();
    }));
    EXPECT_EQ(got.find_first_not_of('a'), std::string::npos) << got;
  }

  const HexImage image = {{0x00000, std::vector<std::uint8_t>(1000, 0x5A)}, {0x01000, {1, 2, 3, 4}}};
  const std::string device;
  std::unique_ptr<FarEnd> board;
  const XServer x;
  TempPrefix prefix;
  std::string trace;
  std::optional<process::Child> program;
  std::string main;
};

class ProgramOnAcm : public ProgramOnPort {
 protected:
  ProgramOnAcm() : ProgramOnPort("QUORVEL_VM_ACM", "QUORVEL_VM_GADGET") {}
};

class ProgramOnUart : public ProgramOnPort {
 protected:
  ProgramOnUart() : ProgramOnPort("QUORVEL_VM_UART", "QUORVEL_VM_UART_PEER") {}
  bool BoardSeesDtr(bool on) const {
    return WaitUntil([&] { return ((board->Lines() & TIOCM_DSR) != 0) == on; });
  }
};

// The "rts" box drives DTR at the next "&Verbinden" (clear at start: DTR
// stays low); "&Trennen" drops it. RTS stays low throughout.
TEST_F(ProgramOnUart, DtrFollowsTheRtsBoxAndDropsAtTrennen) {
  Connect();
  EXPECT_TRUE(BoardSeesDtr(false));
  Keys({"alt+t"});  // "&Trennen"
  ASSERT_TRUE(WaitUntil([&] { return !HoldsPort(); }));
  // The box at its place in the window: its panel's {336, 11, 49, 17}.
  x.Xdotool({"mousemove", "--window", main, "352", "36", "click", "1"});
  Connect();
  EXPECT_TRUE(BoardSeesDtr(true));
  EXPECT_EQ(board->Lines() & TIOCM_CTS, 0);
  Keys({"alt+t"});
  ASSERT_TRUE(WaitUntil([&] { return !HoldsPort(); }));
  EXPECT_TRUE(BoardSeesDtr(false));
}

TEST_F(ProgramOnAcm, KeysGoOutByteForByteAndAnUnpluggedBoardClosesThePort) {
  Connect();
  Keys({"B", "1", "Return"});
  EXPECT_EQ(board->Receive(4), "B1\r\n");

  board.reset();  // the gadget waits for its end to close
  ASSERT_TRUE(RunInLab("modprobe -r g_serial"));
  EXPECT_TRUE(WaitUntil([&] { return !HoldsPort(); })) << "the window kept the lost port";
  EXPECT_TRUE(WaitUntil([&] { return Trace().find("COM2: device gone (hang-up) -> 1167\n") != std::string::npos; }))
      << Trace();

  ASSERT_TRUE(RunInLab("modprobe g_serial"));
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(device); }));
  board = std::make_unique<FarEnd>(LabDevice("QUORVEL_VM_GADGET"));
  Connect();
  Keys({"x", "ctrl+Return"});
  EXPECT_EQ(board->Receive(2), "x\n");
}

// "flash", clicked where the window has it (its panel's {197, 7, 40, 25}
// below the menu bar), runs cmd in a terminal window, which runs our avrdude
// front and the real avrdude on COM2, /dev/ttyACM0; the board emulator,
// refusing the chip erase as the stock bootloader does, ends up holding the
// project's program.
TEST_F(ProgramOnAcm, FlashWritesTheProjectsHexThroughTheRealAvrdude) {
  board.reset();
  const std::string flashed = prefix.Dir() + "/board-flash.bin";
  EmulatorProcess emulator(BOARDEMU_PATH,
                           {"--device", LabDevice("QUORVEL_VM_GADGET"), "--refuse-erase", "--flash-out", flashed});
  x.Xdotool({"mousemove", "--window", main, "225", "36", "click", "1"});
  const std::vector<std::uint8_t> expected = FlashAfterWriting(image);
  EXPECT_TRUE(WaitUntil([&] {
    const std::string now = FileText(flashed);
    return std::vector<std::uint8_t>(now.begin(), now.end()) == expected;
  })) << Trace();
}

}  // namespace
