// What lies next to the program file: the avrdude search and "tools...". The
// program (flash_probe, the main window created as the program creates it) is
// copied into a folder of the test's making, since next to this test program
// the build has put avrdude and may put other things.
#include <cstdio>
#include <map>

#include "flash_fixture.h"
#include "paths.h"

namespace {

// What one run of flash_probe printed, sorted by Parse. Keys that may repeat go into the vectors
// in the order printed, and the rest into the map.
struct ProbeOutput {
  std::map<std::string, std::string> values;  // the last of each key
  std::vector<std::string> lines;             // the receive pane
  std::vector<std::string> messages;          // the message boxes shown
  bool done = false;
};

ProbeOutput Parse(const std::string& text) {
  ProbeOutput out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Only the first "=" separates, so a value may hold more of them. A line without one, such as
    // "done", is all key with an empty value, while "line=" still counts as an empty line of the
    // pane.
    const std::size_t eq = line.find('=');
    const std::string key = line.substr(0, eq), value = eq == std::string::npos ? "" : line.substr(eq + 1);
    if (key == "line")
      out.lines.push_back(value);
    else if (key == "message")
      out.messages.push_back(value);
    else if (key == "done")
      out.done = true;
    else
      out.values[key] = value;
  }
  return out;
}

// A folder "prog" in the prefix holding a copy of the program file.
class ProgramFolderCopy : public ::testing::Test {
 protected:
  // The folder comes first because copy_file doesn't create it.
  void SetUp() override {
    fs::create_directories(Prog(""));
    fs::copy_file(FLASH_PROBE, Prog("flash_probe"));
    project.Prefix.Link("f:", "../drive_f");
    fs::create_directories(project.Host("drive_f"));
  }
  std::string Prog(const std::string& rel) const { return project.Host("prog/" + rel); }
  void AvrdudeAtTheFixedPath() const { project.Write("drive_f/Atmel/avrdude3arduino/avrdude.exe", "MZ"); }

  ProbeOutput Run(const std::string& argument = "") const {
    // The quotation marks keep the path one word for the shell, and error output is joined in so
    // that a failure message shows it too.
    const std::string command = "'" + Prog("flash_probe") + "' " + argument + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string text;
    char buffer[4096];
    // Reads until the program closes its output, and only then does pclose wait for it and give
    // its status. Closing earlier could break the pipe while the program still writes.
    for (std::size_t got; pipe && (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    EXPECT_EQ(pipe ? pclose(pipe) : -1, 0) << text;
    const ProbeOutput out = Parse(text);
    EXPECT_TRUE(out.done) << text;
    // Shows that the copy takes its own folder as the program folder, on which the searches of
    // these tests rest.
    EXPECT_EQ(out.values.at("ExeDir"), FolderPart(win32paths::WindowsPathOf(Prog("flash_probe")))) << text;
    return out;
  }

  Project project;
  // Unset for the started program as well, which inherits the environment; this is why the
  // expected panes begin with an empty line.
  EnvVar avr32{"AVR32_HOME", nullptr};
};

// Both places hold a file, and the near one is named without a path or extension.
TEST_F(ProgramFolderCopy, AvrdudeNextToTheProgramWinsOverTheFixedPath) {
  project.Write("prog/avrdude.exe", "MZ");
  AvrdudeAtTheFixedPath();
  const ProbeOutput out = Run();
  EXPECT_EQ(out.values.at("AvrdudeCmd"), "avrdude");
  EXPECT_EQ(out.lines, std::vector<std::string>{""});
}

TEST_F(ProgramFolderCopy, AvrdudeOnlyAtTheFixedPathIsNamedWithoutExe) {
  AvrdudeAtTheFixedPath();
  const ProbeOutput out = Run();
  EXPECT_EQ(out.values.at("AvrdudeCmd"), "F:\\Atmel\\avrdude3arduino\\avrdude");
  EXPECT_EQ(out.lines, std::vector<std::string>{""});
}

// A folder of the right name beside the program is passed over and the search goes on to the fixed
// path.
TEST_F(ProgramFolderCopy, AFolderNamedAvrdudeExeDoesNotCount) {
  fs::create_directories(Prog("avrdude.exe"));
  AvrdudeAtTheFixedPath();
  EXPECT_EQ(Run().values.at("AvrdudeCmd"), "F:\\Atmel\\avrdude3arduino\\avrdude");
}

// Both places hold only folders, so both are refused: the command stays empty and the pane gets a
// second line.
TEST_F(ProgramFolderCopy, AvrdudeNowhereIsReported) {
  fs::create_directories(Prog("avrdude.exe"));
  fs::create_directories(project.Host("drive_f/Atmel/avrdude3arduino/avrdude.exe"));
  const ProbeOutput out = Run();
  EXPECT_EQ(out.values.at("AvrdudeCmd"), "");
  EXPECT_EQ(out.lines, (std::vector<std::string>{"", "avrdude not found"}));
}

TEST_F(ProgramFolderCopy, ToolsOpensTheFolderWithTheDesktopsOpener) {
  fs::create_directories(Prog("tools"));
  const std::string opener = project.Recorder("bin/xdg-open");
  const TestDesktop desktop(project.Host("desktop"), true);
  const EnvVar path("PATH", (project.Host("bin") + ":" + std::getenv("PATH")).c_str());
  const ProbeOutput out = Run("tools");
  EXPECT_TRUE(out.messages.empty());
  EXPECT_EQ(WaitForFile(opener + ".argv"), Prog("tools") + "\n");
}

// No file manager on the desktop (the real xdg-mime names no application
// for folders): the window says so, and xdg-open is not started to fail
// unseen.
TEST_F(ProgramFolderCopy, ToolsWithoutAFileManagerSaysWhy) {
  fs::create_directories(Prog("tools"));
  const std::string opener = project.Recorder("bin/xdg-open");
  const TestDesktop desktop(project.Host("desktop"), false);
  const EnvVar path("PATH", (project.Host("bin") + ":" + std::getenv("PATH")).c_str());
  const ProbeOutput out = Run("tools");
  EXPECT_EQ(out.messages, std::vector<std::string>{"err 31: kein Dateimanager für Ordner, bitte einen installieren"});
  EXPECT_FALSE(fs::exists(opener + ".argv"));
}

TEST_F(ProgramFolderCopy, ToolsMissingShowsTheShellsCode) {
  const std::string opener = project.Recorder("bin/xdg-open");
  const EnvVar path("PATH", (project.Host("bin") + ":" + std::getenv("PATH")).c_str());
  const ProbeOutput out = Run("tools");
  EXPECT_EQ(out.messages, std::vector<std::string>{"err 2: bitte Ordner tools erstellen"});
  // The recorder was ready on the path, so the missing record shows that nothing was started for a
  // folder that doesn't exist.
  EXPECT_FALSE(fs::exists(opener + ".argv"));
}

}  // namespace
