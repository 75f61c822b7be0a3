// boardemu's firmware side over its pseudo-terminal: a greeting on every open,
// an echo of every byte, and a clean exit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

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

// A fresh pseudo-terminal whose slave is left as the kernel makes it: cooked,
// with ECHO and CR LF output, as a USB gadget's tty starts.
class CookedPty {
 public:
  CookedPty() : FMaster(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    EXPECT_TRUE(FMaster >= 0 && grantpt(FMaster) == 0 && unlockpt(FMaster) == 0);
    FSlave = ptsname(FMaster);
  }
  ~CookedPty() { close(FMaster); }
  const std::string& Slave() const { return FSlave; }
  void Send(const std::string& bytes) const {
    EXPECT_EQ(write(FMaster, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads until `count` bytes came (or a generous deadline passed).
  std::string Receive(std::size_t count) const {
    std::string got;
    char buffer[256];
    while (got.size() < count) {
      pollfd p{FMaster, POLLIN, 0};
      if (poll(&p, 1, 20'000) <= 0) break;
      const ssize_t n = read(FMaster, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int FMaster;
  std::string FSlave;
};

// --device serves a tty that exists already, made raw by the emulator: the
// greeting keeps its CR LF, and each byte comes back once, from the firmware
// only, not also from the tty's own echo.
TEST(BoardemuFirmware, ServesAnExistingTtyRawGreetingOnceAtStart) {
  const CookedPty line;
  EmulatorProcess emulator(BOARDEMU_PATH, {"--device", line.Slave()});
  EXPECT_EQ(emulator.Port(), line.Slave());
  EXPECT_EQ(line.Receive(kGreeting.size()), kGreeting);
  line.Send("hello\n");
  EXPECT_EQ(line.Receive(6), "hello\n");
  EXPECT_EQ(emulator.Stop(), 0);
}

TEST(BoardemuFirmware, RefusesADeviceItCannotServe) {
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* says;
  } cases[] = {{{"--device", "/nonexistent/tty"}, 1, "cannot open /nonexistent/tty"},
               {{"--device", "/dev/null"}, 1, "/dev/null is not a tty"},
               {{"--device", "/dev/null", "--link", "/tmp/x"}, 2, "usage"}};
  for (const auto& c : cases) {
    std::vector<std::string> argv = {BOARDEMU_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProgramResult result = RunProgram(argv);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.says;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
  }
}

TEST(BoardemuFirmware, RejectsAnUnknownOption) {
  const ProgramResult result = RunProgram({BOARDEMU_PATH, "--frobnicate"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.output.find("usage"), std::string::npos) << result.output;
}

}  // namespace
