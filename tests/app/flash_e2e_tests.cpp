// "flash" end to end: the real button, our cmd run without a terminal window,
// the program's avrdude front before the real avrdude, and the board emulator
// mapped as COM3 of the prefix.
#include <fcntl.h>
#include <unistd.h>

#include <QTest>
#include <cstdint>
#include <cstdio>

#include "board_emulator.h"
#include "flash_fixture.h"
#include "front.h"
#include "intel_hex.h"
#include "paths.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The 256 KiB flash after writing the program into an erased part.
std::string FlashImage(const Bytes& program) {
  const Bytes flash = FlashAfterWriting({{0, program}});
  return {flash.begin(), flash.end()};
}

const Bytes Program = [] {
  Bytes bytes(700);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  return bytes;
}();

// The process's standard files pointed elsewhere while the object lives, so
// that the cmd which "flash" starts reads an empty input (its pause ends at
// once) and writes into a file of the test.
class StandardFiles {
 public:
  explicit StandardFiles(const std::string& output) {
    std::fflush(stdout);
    std::fflush(stderr);
    for (int fd : {0, 1, 2}) FSaved[fd] = dup(fd);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    close(in);
    close(out);
  }
  ~StandardFiles() {
    for (int fd : {0, 1, 2}) {
      dup2(FSaved[fd], fd);
      close(FSaved[fd]);
    }
  }
  StandardFiles(const StandardFiles&) = delete;
  StandardFiles& operator=(const StandardFiles&) = delete;

 private:
  int FSaved[3];
};

const char* const PausePrompt = "Drücken Sie eine beliebige Taste";

class FlashBoard : public ::testing::Test {
 protected:
  // Lays out the project with the hex file, starts the emulator and the window.
  void Start(const std::string& hexName, const std::vector<std::string>& emulatorOptions) {
    ASSERT_TRUE(fs::exists(ProgramFolder() + "/cmd")) << "the build puts cmd next to this test program";
    project.Write("drive_c/proj/default/" + hexName, IntelHex({{0, Program}}));
    std::vector<std::string> options = {"--flash-out", project.Host("flash.bin")};
    options.insert(options.end(), emulatorOptions.begin(), emulatorOptions.end());
    emulator = std::make_unique<BoardEmulator>(project.Prefix.Dir() + "/dosdevices/com3", options);
    ASSERT_TRUE(emulator->Linked()) << "boardemu did not link COM3";
    ProbePorts();
    ForgetDiscovery();
    form = std::make_unique<TForm1>(nullptr);
    form->Show();
    Application->ProcessMessages();
    ASSERT_EQ(form->COMComboBox1->Text(), "COM3");
    ASSERT_EQ(form->Edit3->Text(), Ansi(win32paths::WindowsName(hexName).c_str()));  // as the layer lists it
    ASSERT_EQ(AvrdudeCmd, "avrdude");
  }
  // Presses "flash" and returns what the command printed once it has ended.
  std::string Flash() {
    const std::string output = project.Host("cmd.out");
    {
      const StandardFiles files(output);
      QTest::mouseClick(WidgetOf(form->Btn_flash), Qt::LeftButton);
    }
    // cmd writes its own text at its end, the prompt of pause last but one.
    EXPECT_TRUE(Eventually([&] { return ReadText(output).find(PausePrompt) != std::string::npos; }))
        << ReadText(output);
    return ReadText(output);
  }
  std::string FlashContent() const { return ReadText(project.Host("flash.bin")); }

  Project project;
  EnvVar terminal{"QUORVEL_TERMINAL", "none"};
  EnvVar avr32{"AVR32_HOME", nullptr};
  std::unique_ptr<BoardEmulator> emulator;
  std::unique_ptr<TForm1> form;
  ModalBoxes boxes;
};

// Both kinds of bootloader: one that takes the chip erase, and the stock
// Mega 2560's, which refuses it and erases each page as it writes it.
struct BoardRow {
  const char* name;
  std::vector<std::string> emulatorOptions;
  bool pageEraseNotice;
};
void PrintTo(const BoardRow& row, std::ostream* out) { *out << row.name; }

class FlashBoards : public FlashBoard, public testing::WithParamInterface<BoardRow> {};

TEST_P(FlashBoards, WritesTheHexFileIntoTheBoard) {
  Start("main.hex", GetParam().emulatorOptions);
  const std::string output = Flash();
  EXPECT_NE(output.find("bytes of flash verified"), std::string::npos) << output;
  EXPECT_NE(output.find("avrdude done.  Thank you."), std::string::npos) << output;
  EXPECT_EQ(output.find(avrdudefront::PageEraseNotice) != std::string::npos, GetParam().pageEraseNotice) << output;
  EXPECT_TRUE(Eventually([&] { return FlashContent() == FlashImage(Program); })) << output;
  EXPECT_TRUE(form->Btn_flash->Enabled());
  EXPECT_TRUE(boxes.Messages.empty());
  EXPECT_EQ(emulator->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, FlashBoards,
                         testing::Values(BoardRow{"EraseAccepted", {}, false},
                                         BoardRow{"StockBootloaderRefusesErase", {"--refuse-erase"}, true}),
                         [](const testing::TestParamInfo<BoardRow>& info) { return std::string(info.param.name); });

TEST_F(FlashBoard, AFileNameWithAmpersandsBlanksAndQuotesAddsNoCommand) {
  const std::string name = "my hex & touch pwned & it's.hex";
  Start(name, {});
  const std::string output = Flash();
  EXPECT_TRUE(Eventually([&] { return FlashContent() == FlashImage(Program); })) << output;
  EXPECT_NE(output.find("avrdude done.  Thank you."), std::string::npos) << output;
  for (const char* folder : {"drive_c", "drive_c/proj", "drive_c/proj/default", ""})
    EXPECT_FALSE(fs::exists(project.Host(folder) + "/pwned")) << folder;
  EXPECT_FALSE(fs::exists("pwned"));
}

// A name that spells a path elsewhere is shown and flashed under its short
// name: the file flashed is exactly that one, never the one its name spells.
TEST_F(FlashBoard, AFileNamedLikeAPathElsewhereIsFlashedItself) {
  project.Write("drive_c/decoy.hex", IntelHex({{0, Bytes(64, 0x55)}}));
  Start("x\\..\\..\\..\\decoy.hex", {});  // spells C:\decoy.hex from the project's default folder
  const std::string output = Flash();
  EXPECT_NE(output.find("avrdude done.  Thank you."), std::string::npos) << output;
  EXPECT_TRUE(Eventually([&] { return FlashContent() == FlashImage(Program); })) << output;
  EXPECT_EQ(emulator->Stop(), 0);
}

}  // namespace
