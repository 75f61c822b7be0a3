// The flash launcher on the Windows build: the discovery at start finds the
// avrdude next to the program and the project AVR Studio 4 opened last (the
// registry's recent project); "flash" runs its line through cmd.exe in a
// window of its own, with stand-ins for mode and avrdude behind our avrdude
// front (Wine's cmd.exe has no mode, and a Linux avrdude gives no exit code).
#include <filesystem>
#include <fstream>

#include "app_fixture.h"
#include "build_path.h"
#include "env_var.h"
#include "recent_project.h"

namespace {

namespace fs = std::filesystem;

std::string ProgramFolder() {
  char path[MAX_PATH];
  const std::string file(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
  return file.substr(0, file.find_last_of('\\') + 1);
}

TEST(Discovery, RecentProjectItsHexFileAndAvrdudeNextToTheProgram) {
  ASSERT_TRUE(fs::exists(ProgramFolder() + "avrdude.exe")) << "the build puts our avrdude front next to this program";
  const RecentProject project;
  Window w(BoardOnCom2);
  EXPECT_EQ(w->Edit1->Text(), project.Folder());
  EXPECT_EQ(w->Edit2->Text(), "m2560");
  EXPECT_EQ(w->Edit3->Text(), "blink.hex");
  EXPECT_EQ(ProjectDir, project.Folder());
  EXPECT_EQ(ProjectDrive, project.Folder().substr(0, 2));
  EXPECT_EQ(HexDirRel, project.Folder().substr(3) + "default\\");
  EXPECT_EQ(AvrdudeCmd, "avrdude");
  EXPECT_EQ(ExeDir, ProgramFolder());
  EXPECT_EQ(w->Serial1->COMPort(), 2);
}

std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Flash, TheLineRunsThroughCmdWithModeAndAvrdudeWhichRetriesWithoutChipErase) {
  const RecentProject project;
  const std::string runs = project.Root() + "\\runs";
  const EnvVar board("QUORVEL_STANDIN_BOARD", "stock");
  const EnvVar recorded("QUORVEL_STANDIN_RUNS", runs.c_str());
  const EnvVar path("PATH", BuildPath(STANDIN_FOLDER).c_str());
  // Over the real avrdude that the build brings beside the front.
  const EnvVar standinAvrdude("QUORVEL_AVRDUDE", (BuildPath(STANDIN_FOLDER) + "\\avrdude.exe").c_str());
  Window w(BoardOnCom2);
  w->Btn_flash->Click();
  const bool ran = Eventually([&] { return Lines(runs).size() >= 3; });
  EndStartedCmd();
  ASSERT_TRUE(ran) << "the stand-ins ran " << Lines(runs).size() << " times";
  const std::string file = "flash:w:..\\" + project.Folder().substr(3) + "default\\blink.hex";
  const std::string avrdude = "avrdude [-c] [stk500v2] [-p] [m2560] [-PCOM2] [-B] [115200] [-U] [" + file + "]";
  EXPECT_EQ(Lines(runs),
            (std::vector<std::string>{"mode [COM2] [dtr=on]", avrdude, "avrdude [-D] " + avrdude.substr(8)}));
  EXPECT_EQ(w->StatusBar1->SimpleText(), Ansi("Bereit – Schnittstelle wählen und verbinden"));
}

}  // namespace
