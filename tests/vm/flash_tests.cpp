// "flash" over the real cdc_acm driver: the program's avrdude front and the
// real avrdude write /dev/ttyACM0, the board emulator answers on the gadget's
// /dev/ttyGS0 as a Mega 2560 with its stock bootloader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emulator_process.h"
#include "intel_hex.h"
#include "lab_devices.h"

namespace {

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 31 + (i >> 8));
  return bytes;
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(FlashOverCdcAcm, TheFrontWritesAndVerifiesTheBoard) {
  const std::string port = LabDevice("QUORVEL_VM_ACM");
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lab-flash";
  std::filesystem::create_directories(dir);
  const HexImage image = {{0x00000, Pattern(4096, 1)}, {0x3FF80, Pattern(128, 3)}};
  std::ofstream(dir / "blink.hex") << IntelHex(image);
  EmulatorProcess board(BOARDEMU_PATH, {"--device", LabDevice("QUORVEL_VM_GADGET"), "--refuse-erase", "--flash-out",
                                        (dir / "flash.bin").string()});
  // As "flash" starts it: the front named avrdude, first on PATH.
  const std::string folder = std::filesystem::path(AVRDUDE_FRONT).parent_path().string();
  const ProgramResult result =
      RunProgram({"/usr/bin/env", "PATH=" + folder + ":/usr/bin:/bin", AVRDUDE_FRONT, "-c", "stk500v2", "-p", "m2560",
                  "-P", port, "-B", "115200", "-U", "flash:w:" + (dir / "blink.hex").string() + ":i"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("4224 bytes of flash verified"), std::string::npos) << result.output;
  EXPECT_EQ(board.Stop(), 0);
  EXPECT_TRUE(FileBytes((dir / "flash.bin").string()) == FlashAfterWriting(image));
  std::filesystem::remove_all(dir);
}

}  // namespace
