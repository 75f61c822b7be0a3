// boardemu against the real avrdude: a hex file written and verified, the flash
// image it leaves, and a refused chip erase.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "emulator_harness.h"
#include "intel_hex.h"

namespace {

class TempDir {
 public:
  TempDir() {
    char path[] = "/tmp/boardemu-test-XXXXXX";
    if (!mkdtemp(path)) throw std::runtime_error("mkdtemp failed");
    FPath = path;
  }
  ~TempDir() { std::filesystem::remove_all(FPath); }
  std::string operator/(const std::string& name) const { return (FPath / name).string(); }

 private:
  std::filesystem::path FPath;
};

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 31 + (i >> 8));
  return bytes;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& content) { std::ofstream(path) << content; }

ProgramResult Flash(const std::string& port, const std::string& hexFile) {
  return RunProgram({AVRDUDE_PATH, "-c", "stk500v2", "-p", "m2560", "-P", port, "-B", "115200",
                     "-U", "flash:w:" + hexFile + ":i"});
}

class AvrdudeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(AVRDUDE_PATH, X_OK), 0) << "avrdude is missing at " AVRDUDE_PATH
                                             << " (Debian package avrdude)";
  }

  TempDir dir;
  // Three sections: one at 0, one across a page boundary, one near the top of
  // flash, which only extended (bit 31) addressing reaches.
  const HexImage image = {{0x00000, Pattern(300, 1)}, {0x010F0, Pattern(40, 2)}, {0x3FF80, Pattern(128, 3)}};
};

TEST_F(AvrdudeTest, WritesAndVerifiesAHexFile) {
  const std::string hexFile = dir / "blink.hex";
  WriteFile(hexFile, IntelHex(image));
  EmulatorProcess emulator({"--link", dir / "port", "--flash-out", dir / "flash.bin"});

  const ProgramResult result = Flash(dir / "port", hexFile);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("468 bytes of flash verified"), std::string::npos) << result.output;
  EXPECT_TRUE(ReadFile(dir / "flash.bin") == FlashAfterWriting(image));
  EXPECT_TRUE(emulator.Running());
}

TEST_F(AvrdudeTest, WritesTwiceInARowOnOneBoard) {
  const std::string hexFile = dir / "blink.hex";
  WriteFile(hexFile, IntelHex(image));
  EmulatorProcess emulator({"--flash-out", dir / "flash.bin"});
  for (int run = 0; run < 2; ++run) {
    const ProgramResult result = Flash(emulator.Port(), hexFile);
    EXPECT_EQ(result.exitCode, 0) << "run " << run << ":\n" << result.output;
  }
  EXPECT_TRUE(ReadFile(dir / "flash.bin") == FlashAfterWriting(image));
}

TEST_F(AvrdudeTest, RefusedChipEraseFailsVisiblyAndTheBoardLivesOn) {
  const std::string hexFile = dir / "blink.hex";
  WriteFile(hexFile, IntelHex(image));
  EmulatorProcess emulator({"--refuse-erase", "--flash-out", dir / "flash.bin"});

  const ProgramResult result = Flash(emulator.Port(), hexFile);
  EXPECT_NE(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("command failed"), std::string::npos) << result.output;
  ASSERT_TRUE(emulator.Running());
  PortUser user(emulator.Port());
  const std::string greeting = "Quorvel board emulator ready\r\n";
  EXPECT_EQ(user.Receive(greeting.size()), greeting);
  EXPECT_EQ(emulator.Stop(), 0);
  EXPECT_TRUE(ReadFile(dir / "flash.bin") == std::vector<std::uint8_t>(256 * 1024, 0xFF));
}

}  // namespace
