// boardemu's firmware side over its pseudo-terminal: a greeting on every open,
// an echo of every byte, and a clean exit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "emulator_process.h"

namespace {

// The greeting given without --greeting. A text set with that option gets its line ending from the
// emulator, as the next test shows.
const std::string kGreeting = "Quorvel board emulator ready\r\n";

TEST(BoardemuFirmware, GreetsOnOpenAndEchoesEveryByte) {
  EmulatorProcess emulator(BOARDEMU_PATH, {});
  PortUser user(emulator.Port());
  EXPECT_EQ(user.Receive(kGreeting.size()), kGreeting);
  std::string bytes;
  // These 255 values include zero, line ends and control characters, which a terminal that is not
  // in raw mode would change or swallow.
  for (int value = 0; value < 256; ++value)
    if (value != 0x1B) bytes += static_cast<char>(value);  // 0x1B would start a frame
  user.Send(bytes);
  EXPECT_EQ(user.Receive(bytes.size()), bytes);
}

TEST(BoardemuFirmware, GreetsAgainAfterAReopen) {
  EmulatorProcess emulator(BOARDEMU_PATH, {"--greeting", "hi there"});
  {
    // The inner block ends the first user before the second opens the port. The 10 bytes are 8 of
    // text and the added line ending.
    PortUser first(emulator.Port());
    EXPECT_EQ(first.Receive(10), "hi there\r\n");
  }
  PortUser second(emulator.Port());
  EXPECT_EQ(second.Receive(10), "hi there\r\n");
}

TEST(BoardemuFirmware, ExitsCleanlyOnSigtermRemovingItsLink) {
  char dir[] = "/tmp/boardemu-test-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string link = std::string(dir) + "/port";
  EmulatorProcess emulator(BOARDEMU_PATH, {"--link", link});
  // readlink writes no terminating zero; the zeroed array, read into one byte short, supplies it.
  char target[256] = {};
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(emulator.Port(), target);
  EXPECT_EQ(emulator.Stop(), 0);
  struct stat info;
  // lstat asks about the link itself. stat would also fail on a link left behind whose target is
  // gone.
  EXPECT_NE(lstat(link.c_str(), &info), 0);
  rmdir(dir);
}

TEST(BoardemuFirmware, RejectsAnUnknownOption) {
  const ProgramResult result = RunProgram({BOARDEMU_PATH, "--frobnicate"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.output.find("usage"), std::string::npos) << result.output;
}

}  // namespace
