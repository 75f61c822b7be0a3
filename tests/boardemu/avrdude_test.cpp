// boardemu against the real avrdude: a hex file written and verified, the flash
// image it leaves, and a refused chip erase; then the program's avrdude front
// in front of the real avrdude: the stock bootloader's refusal taken in its
// stride, and what it finds and passes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "emulator_process.h"
#include "front.h"
#include "intel_hex.h"

namespace {

// Flashes an emulated board with the real avrdude, directly through Flash or by way of the front
// through RunFront. The flashing tests write an Intel hex file into a temporary folder, start the
// emulator, run the command, and then judge the exit code, the output and the flash image the
// emulator leaves in that folder. The last two tests need no board and look only at how the front
// finds and runs a program. TempDir belongs to the fixture and the emulator to the test body, so
// the emulator is gone before its folder is removed.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char path[] = "/tmp/boardemu-test-XXXXXX";
    if (!mkdtemp(path)) throw std::runtime_error("mkdtemp failed");
    FPath = path;
  }
  ~TempDir() { std::filesystem::remove_all(FPath); }
  std::string operator/(const std::string& name) const { return (FPath / name).string(); }

 private:
  std::filesystem::path FPath;
};

// Byte i is seed + 31 * i + i / 256, cut to eight bits. With seed 1 the bytes start 1, 32, 63, and
// byte 256 is 1 + 7936 + 1 = 7938, which is 2 after the cut. Without the last term it would be 1
// again and each stretch of 256 bytes would look the same, hiding one written in another's place.
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 31 + (i >> 8));
  return bytes;
}

// A file that cannot be opened gives an empty vector, so a missing flash image fails the
// comparison instead of throwing.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the content is written out before
// the next program starts and reads it.
void WriteFile(const std::string& path, const std::string& content) { std::ofstream(path) << content; }

std::vector<std::string> FlashArguments(const std::string& port, const std::string& hexFile) {
  return {"-c", "stk500v2", "-p", "m2560", "-P", port, "-B", "115200", "-U", "flash:w:" + hexFile + ":i"};
}

ProgramResult Flash(const std::string& port, const std::string& hexFile) {
  std::vector<std::string> argv = FlashArguments(port, hexFile);
  argv.insert(argv.begin(), AVRDUDE_PATH);
  return RunProgram(argv);
}

// The front as installed: its own folder (where it is named avrdude) first
// on PATH, as it well may be, then the system's PATH.
ProgramResult RunFront(std::vector<std::string> args, const std::vector<std::string>& environment = {}) {
  const std::string folder = std::filesystem::path(AVRDUDE_FRONT).parent_path().string();
  std::vector<std::string> argv = {"/usr/bin/env", "PATH=" + folder + ":" + std::getenv("PATH")};
  // env takes NAME=value words up to the first word without an equals sign, which it runs; extra
  // variables therefore have to stand before the front's path.
  argv.insert(argv.end(), environment.begin(), environment.end());
  argv.push_back(AVRDUDE_FRONT);
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv);
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class AvrdudeTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing avrdude gives this
    // one message.
    ASSERT_EQ(access(AVRDUDE_PATH, X_OK), 0) << "avrdude is missing at " AVRDUDE_PATH << " (Debian package avrdude)";
  }

  TempDir dir;
  // Three sections: one at 0, one across a page boundary, one near the top of
  // flash, which only extended (bit 31) addressing reaches.
  const HexImage image = {{0x00000, Pattern(300, 1)}, {0x010F0, Pattern(40, 2)}, {0x3FF80, Pattern(128, 3)}};
};

TEST_F(AvrdudeTest, WritesAndVerifiesAHexFile) {
  const std::string hexFile = dir / "blink.hex";
  WriteFile(hexFile, IntelHex(image));
  EmulatorProcess emulator(BOARDEMU_PATH, {"--link", dir / "port", "--flash-out", dir / "flash.bin"});

  const ProgramResult result = Flash(dir / "port", hexFile);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  // 468 is the sum of the three sections: 300 + 40 + 128.
  EXPECT_NE(result.output.find("468 bytes of flash verified"), std::string::npos) << result.output;
  EXPECT_TRUE(ReadFile(dir / "flash.bin") == FlashAfterWriting(image));
  EXPECT_TRUE(emulator.Running());
}

TEST_F(AvrdudeTest, WritesTwiceInARowOnOneBoard) {
  const std::string hexFile = dir / "blink.hex";
  WriteFile(hexFile, IntelHex(image));
  EmulatorProcess emulator(BOARDEMU_PATH, {"--flash-out", dir / "flash.bin"});
  // Both runs use the same emulator process, so the board has to be ready for a new programming
  // session after the first one ends.
  for (int run = 0; run < 2; ++run) {
    const ProgramResult result = Flash(emulator.Port(), hexFile);
    EXPECT_EQ(result.exitCode, 0) << "run " << run << ":\n" << result.output;
  }
  EXPECT_TRUE(ReadFile(dir / "flash.bin") == FlashAfterWriting(image));
}

TEST_F(AvrdudeTest, RefusedChipEraseFailsVisiblyAndTheBoardLivesOn) {
  const std::string hexFile = dir / "blink.hex";
  WriteFile(hexFile, IntelHex(image));
  EmulatorProcess emulator(BOARDEMU_PATH, {"--refuse-erase", "--flash-out", dir / "flash.bin"});

  const ProgramResult result = Flash(emulator.Port(), hexFile);
  EXPECT_NE(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("command failed"), std::string::npos) << result.output;
  // What follows talks to the board, so the test stops here if the emulator has died.
  ASSERT_TRUE(emulator.Running());
  PortUser user(emulator.Port());
  const std::string greeting = "Quorvel board emulator ready\r\n";
  EXPECT_EQ(user.Receive(greeting.size()), greeting);
  EXPECT_EQ(emulator.Stop(), 0);
  // The whole flash, 256 * 1024 = 262,144 bytes, must still read as erased (0xFF): the refused
  // erase ended the run before any page was written.
  EXPECT_TRUE(ReadFile(dir / "flash.bin") == std::vector<std::uint8_t>(256 * 1024, 0xFF));
}

struct FrontRow {
  const char* name;
  std::vector<std::string> emulatorOptions;
  std::vector<std::string> userOptions;
  bool flashed;  // written and verified; else the run fails and the flash stays erased
  bool notice;   // the front's one line about page erase
  const char* hexName = "blink.hex";
  bool hexReadable = true;  // else the file holds no Intel hex that avrdude can read
};
void PrintTo(const FrontRow& row, std::ostream* out) { *out << row.name; }

// Deriving from AvrdudeTest brings its SetUp check, folder and image along; WithParamInterface
// adds only the table row.
class AvrdudeFront : public AvrdudeTest, public testing::WithParamInterface<FrontRow> {};

TEST_P(AvrdudeFront, FlashesAStockBootloaderAndChangesNothingElse) {
  const FrontRow& row = GetParam();
  const std::string hexFile = dir / row.hexName;
  WriteFile(hexFile, row.hexReadable ? IntelHex(image) : "no hex\n");
  std::vector<std::string> options = {"--flash-out", dir / "flash.bin"};
  options.insert(options.end(), row.emulatorOptions.begin(), row.emulatorOptions.end());
  EmulatorProcess emulator(BOARDEMU_PATH, options);

  std::vector<std::string> args = FlashArguments(emulator.Port(), hexFile);
  args.insert(args.end(), row.userOptions.begin(), row.userOptions.end());
  const ProgramResult result = RunFront(args);
  // The count is exact: a notice printed twice fails, as does one in a run where the front had
  // nothing to do.
  EXPECT_EQ(Count(result.output, avrdudefront::PageEraseNotice), row.notice ? 1u : 0u) << result.output;
  const bool quietest = std::ranges::count(row.userOptions, "-qq") > 0;  // no progress lines
  if (row.flashed) {
    EXPECT_EQ(result.exitCode, 0) << result.output;
    if (!quietest) {
      EXPECT_NE(result.output.find("468 bytes of flash verified"), std::string::npos) << result.output;
    }
    EXPECT_TRUE(ReadFile(dir / "flash.bin") == FlashAfterWriting(image));
  } else {
    EXPECT_NE(result.exitCode, 0) << result.output;
    // The two failures speak differently: a refused erase says "command failed", an unreadable
    // file "read from file". The second text is needed because the unreadable file is itself named
    // "command failed.hex", so finding the first would prove nothing.
    EXPECT_NE(result.output.find(row.hexReadable ? "command failed" : "read from file"), std::string::npos)
        << result.output;
    EXPECT_TRUE(ReadFile(dir / "flash.bin") == std::vector<std::uint8_t>(256 * 1024, 0xFF));
  }
  EXPECT_EQ(emulator.Stop(), 0);
}

// The two flags at the end of a short row are flashed and notice. They differ where the board
// takes the erase or the user gave -D: the flash is written without any word from the front. With
// -e against a refusing board both are false, as the user's choice stands and the run fails.
INSTANTIATE_TEST_SUITE_P(
    Table, AvrdudeFront,
    testing::Values(
        FrontRow{"AcceptedEraseChangesNothing", {}, {}, true, false},
        FrontRow{"RefusedEraseGoesOnWithPageErase", {"--refuse-erase"}, {}, true, true},
        FrontRow{"UsersOwnChipEraseIsKept", {"--refuse-erase"}, {"-e"}, false, false},
        FrontRow{"UsersOwnNoEraseIsKept", {}, {"-D"}, true, false},
        FrontRow{"RefusedEraseQuiet", {"--refuse-erase"}, {"-q"}, true, true},
        FrontRow{"RefusedEraseQuietest", {"--refuse-erase"}, {"-qq"}, true, true},
        FrontRow{"UnreadableFileNamedCommandFailedIsNoRefusal", {}, {}, false, false, "command failed.hex", false},
        FrontRow{"UnreadableFileNamedCommandFailedQuietest", {}, {"-qq"}, false, false, "command failed.hex", false}),
    [](const testing::TestParamInfo<FrontRow>& info) { return std::string(info.param.name); });

TEST_F(AvrdudeTest, FrontPassesTheOutputOnAsItComesAndTheExitStatus) {
  // The stand-in avrdude goes on only once its first line has reached the
  // front's error output, a file here; it gives up after a minute.
  const std::string standIn = dir / "avrdude";
  // The script waits until the file named by its first argument is no longer empty, at most 600
  // rounds of 0.1 s. A front that held the output back until its child ended would leave the file
  // empty, and the script would end with 9 instead of 3.
  WriteFile(standIn,
            "#!/bin/sh\necho first >&2\ni=0\nwhile [ ! -s \"$1\" ]; do\n"
            "  i=$((i+1)); [ $i -gt 600 ] && exit 9\n  sleep 0.1\ndone\necho second >&2\nexit 3\n");
  std::filesystem::permissions(standIn, std::filesystem::perms::owner_all);
  const std::string errors = dir / "errors.txt";
  const ProgramResult result = RunProgram({"/usr/bin/env", "QUORVEL_AVRDUDE=" + standIn, "/bin/sh", "-c",
                                           "exec \"$0\" \"$1\" 2>\"$1\"", AVRDUDE_FRONT, errors});
  EXPECT_EQ(result.exitCode, 3) << result.output;
  std::ifstream in(errors);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first\nsecond\n");
}

TEST_F(AvrdudeTest, FrontSkipsItselfOnPathAndSaysWhenNoAvrdudeIsThere) {
  const ProgramResult found = RunFront({"-?"});
  EXPECT_NE(found.output.find("avrdude version"), std::string::npos) << found.output;

  // The folder "empty" is never created, so PATH leads to no program at all; the front itself
  // starts because it is named by its path.
  const ProgramResult missing = RunProgram({"/usr/bin/env", "PATH=" + (dir / "empty"), AVRDUDE_FRONT, "-?"});
  EXPECT_EQ(missing.exitCode, 127);
  EXPECT_EQ(missing.output, "Quorvel: avrdude not found on PATH (install avrdude, or name it in QUORVEL_AVRDUDE)\n");

  // The copy has another path than the running front, so comparing paths would not expose it.
  // Started as avrdude, it would read the same QUORVEL_AVRDUDE and find itself again, hence the
  // separate message.
  const std::string copy = dir / "avrdude";
  std::filesystem::copy_file(AVRDUDE_FRONT, copy);
  const ProgramResult loop = RunProgram({"/usr/bin/env", "QUORVEL_AVRDUDE=" + copy, AVRDUDE_FRONT, "-?"});
  EXPECT_EQ(loop.exitCode, 127);
  EXPECT_EQ(loop.output, "Quorvel: the avrdude found is another copy of this front, not the real avrdude\n");
}

}  // namespace
