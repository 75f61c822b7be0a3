// The flash line on Windows, run by the real cmd.exe: the stand-ins for mode
// and avrdude record what they receive, behind our avrdude front that the
// line's bare "avrdude" finds through the PATH "flash" gives its window. And
// hex files whose path holds '%', which cmd.exe would read as a variable.
#include <windows.h>
// After <windows.h>:
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "build_path.h"
#include "env_var.h"
#include "flash_launcher.h"
#include "process.h"
#include "wait_until.h"
#include "windows/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string Front = BuildPath(AVRDUDE_FRONT);
const std::string StandinFolder = BuildPath(STANDIN_FOLDER);

// A project folder "...\proj\" on the temporary folder's drive, with the
// discovery's variables pointing at its default\ folder, as FormCreate sets them.
class FlashProject : public testing::Test {
 protected:
  FlashProject() : FRoot(NewTempFolder("quorvel-flash")) {
    ProjectDir = FRoot + "\\proj\\";
    ProjectDrive = DrivePart(ProjectDir);
    HexDirRel = RelativeForm(ProjectDir + "default\\", ProjectDrive);
    AvrdudeCmd = "avrdude";
    ExeDir = fs::path(Front).parent_path().string() + "\\";
  }
  ~FlashProject() override {
    std::error_code ignored;
    fs::remove_all(FRoot, ignored);
  }

  // Makes the file name of the project's default\ folder (sub\file names
  // its own folder) and chooses it as "h" does.
  std::string HexFile(const std::string& name) {
    const std::string file = ProjectDir + "default\\" + name;
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file) << ":00000001FF\n";
    HexDirRel = RelativeForm(FolderPart(file), ProjectDrive);
    return NamePart(file);
  }

  std::string FRoot;
};

// What the line's avrdude file word names, without "flash:w:".
std::string HexWord(const std::string& line) {
  const std::size_t start = line.find("flash:w:") + 8;
  return line.substr(start, line.find(" & pause") - start);
}

TEST_F(FlashProject, AHexPathHoldingPercentGoesByItsShortNameOrIsRefused) {
  const struct {
    const char* name;
    bool shortened;                           // else refused
  } cases[] = {{"longfilename%1.hex", true},  // the short name keeps the first characters only
               {"projects%old\\main.hex", true},
               {"a%b.hex", false},  // a valid short name itself
               {"fw%PATH%x.hex", false},
               {"100%\\main.hex", false}};
  for (const auto& c : cases) {
    const std::string name = HexFile(c.name);
    if (!c.shortened) {
      EXPECT_THROW(FlashParameterLine("COM3", name), Exception) << c.name;
      continue;
    }
    const std::string word = HexWord(FlashParameterLine("COM3", name));
    EXPECT_EQ(word.find('%'), std::string::npos) << word;
    EXPECT_TRUE(process::IsSameFile(word, ProjectDir + "default\\" + c.name)) << word;
  }
}

TEST_F(FlashProject, APathWithoutPercentStaysAsItWas) {
  const std::string name = HexFile("main.hex");
  EXPECT_EQ(HexWord(FlashParameterLine("COM3", name)), "..\\" + HexDirRel + "main.hex");
}

// Runs cmd.exe with the parameter line as ShellExecuteA gives it: the line
// as it is, after the program's name; no input (pause goes on at once).
// Its exit code; nothing when it did not end by the deadline.
std::optional<DWORD> RunCmd(const std::string& line) {
  char system[MAX_PATH];
  const std::string cmd = std::string(system, GetSystemDirectoryA(system, MAX_PATH)) + "\\cmd.exe";
  std::string commandLine = "cmd " + line;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE none = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                  OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = none;
  PROCESS_INFORMATION started{};
  const bool ran =
      CreateProcessA(cmd.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started);
  CloseHandle(none);
  if (!ran) return std::nullopt;
  CloseHandle(started.hThread);
  std::optional<DWORD> code;
  DWORD exitCode = 0;
  if (WaitForSingleObject(started.hProcess, static_cast<DWORD>(WaitDeadline.count() * 1000)) == WAIT_OBJECT_0 &&
      GetExitCodeProcess(started.hProcess, &exitCode))
    code = exitCode;
  else
    TerminateProcess(started.hProcess, 1);
  CloseHandle(started.hProcess);
  return code;
}

// The line as "flash" builds it, run by cmd.exe with the PATH that "flash"
// gives its window, then the stand-ins' folder as the user's PATH.
class FlashLineRun : public FlashProject {
 protected:
  // The stand-ins' runs, a line each: "mode [COM3] [dtr=on]", "avrdude [-c] ...".
  std::vector<std::string> Run(const std::string& line) {
    const std::string runs = FRoot + "\\runs";
    fs::remove(runs);
    const EnvVar board("QUORVEL_STANDIN_BOARD", "stock");
    const EnvVar recorded("QUORVEL_STANDIN_RUNS", runs.c_str());
    const EnvVar user("PATH", StandinFolder.c_str());
    // Over the real avrdude that the build brings beside the front.
    const EnvVar standinAvrdude("QUORVEL_AVRDUDE", (StandinFolder + "\\avrdude.exe").c_str());
    const ProgramFolderFirstOnPath windowPath;
    EXPECT_EQ(RunCmd(line), 0u) << line;
    std::vector<std::string> entries;
    std::ifstream in(runs);
    for (std::string entry; std::getline(in, entry);) entries.push_back(entry);
    return entries;
  }
};

std::string Recorded(const char* program, const std::vector<std::string>& args) {
  std::string line = program;
  for (const std::string& arg : args) line += " [" + arg + "]";
  return line;
}

TEST_F(FlashLineRun, ModeAndAvrdudeGetTheirArgumentsAndTheFrontRetriesWithPageErase) {
  const struct {
    const char* name;
    bool shortName;  // the line names the file by its short name
  } cases[] = {{"main.hex", false}, {"My Projects & more\\a & b (1);x=y^z.hex", false}, {"longfilename%1.hex", true}};
  for (const auto& c : cases) {
    const std::string name = HexFile(c.name);
    const std::string line = FlashParameterLine("COM3", name);
    const std::string file = c.shortName ? HexWord(line) : "..\\" + HexDirRel + name;
    const std::vector<std::string> avrdudeArgs = {"-c", "stk500v2", "-p", "m2560",          "-PCOM3",
                                                  "-B", "115200",   "-U", "flash:w:" + file};
    std::vector<std::string> retried = avrdudeArgs;
    retried.insert(retried.begin(), "-D");
    EXPECT_EQ(Run(line), (std::vector<std::string>{Recorded("mode", {"COM3", "dtr=on"}),
                                                   Recorded("avrdude", avrdudeArgs), Recorded("avrdude", retried)}))
        << line;
  }
}

}  // namespace
