// The program end to end on cdc_acm, in a real window on the guest's own X
// server: "&Verbinden", keys on the wire byte for byte, the board unplugged
// while connected (the window closes the port: "device gone") and plugged in
// again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lab_devices.h"
#include "process.h"
#include "temp_prefix.h"
#include "wait_until.h"
#include "x_server.h"

namespace {

class ProgramOnAcm : public testing::Test {
 protected:
  void SetUp() override {
    prefix.Link("com2", device);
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
  std::string Trace() const {
    std::ifstream file(trace);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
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

  const std::string device = LabDevice("QUORVEL_VM_ACM");
  std::unique_ptr<FarEnd> board = std::make_unique<FarEnd>(LabDevice("QUORVEL_VM_GADGET"));
  const XServer x;
  TempPrefix prefix;
  std::string trace;
  std::optional<process::Child> program;
  std::string main;
};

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

}  // namespace
