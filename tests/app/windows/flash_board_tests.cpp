// "flash" end to end on Windows, with nothing standing in but the board: the
// program's button, Wine's real cmd.exe (which has no mode and says so), our
// avrdude front and the real avrdude.exe beside it, against the board
// emulator on COM3, which ctest's fixture starts from the Linux side as a
// stock Mega 2560 bootloader (it refuses the chip erase): the front runs
// avrdude again with -D, and the board's flash then holds the hex file.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app_fixture.h"
#include "build_path.h"
#include "recent_project.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FlashBoard, AStockBootloaderOnCom3GetsTheHexFileThroughCmdTheFrontAndTheRealAvrdude) {
  const RecentProject project;
  fs::copy_file(BuildPath(DEMO_HEX), project.Folder() + "default\\blink.hex", fs::copy_options::overwrite_existing);
  const std::string expected = Contents(BuildPath(DEMO_FLASH));
  ASSERT_EQ(expected.size(), 256u * 1024) << "the flash that the hex file leaves in an erased part";
  const std::string boardFlash = "C:\\boardemu-com3.bin";  // tests/wine/board's --flash-out
  Window w(BoardOnCom2);
  w->COMComboBox1->SetSelectedPort(3);
  ASSERT_EQ(w->COMComboBox1->Text(), "COM3") << "the fixture's board emulator is not COM3";
  w->Btn_flash->Click();
  const bool flashed = Eventually([&] { return Contents(boardFlash) == expected; });
  EndStartedCmd();
  EXPECT_TRUE(flashed) << "the board's flash is not the hex file";
}

}  // namespace
