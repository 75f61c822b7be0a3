// The avrdude front as a program: it finds the stand-in avrdude on PATH past
// its own folder, passes avrdude's error output on, retries with -D only when
// the bootloader refused the chip erase, and ends with avrdude's exit code.
#include <fcntl.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "build_path.h"
#include "front.h"
#include "process.h"
#include "test_pipe.h"
#include "wait_until.h"

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char PathListSeparator = ';';
#else
constexpr char PathListSeparator = ':';
#endif

const std::string Front = BuildPath(AVRDUDE_FRONT);
const std::string StandinFolder = BuildPath(STANDIN_FOLDER);

#ifdef _WIN32
constexpr const char* ProgramSuffix = ".exe";
#else
constexpr const char* ProgramSuffix = "";
#endif

struct FrontRun {
  std::string errors;  // the front's error output
  int exitCode = -1;
  bool ended = false;             // the front ended by itself, before the deadline
  std::vector<std::string> runs;  // the stand-in's runs, "avrdude [arg] ..."
};

// The front runs from a folder of the test's own (front/), where the test
// decides what lies beside it.
class AvrdudeFrontRun : public testing::Test {
 protected:
  AvrdudeFrontRun() : FFolder(fs::temp_directory_path() / ("quorvel-front." + std::to_string(std::random_device{}()))) {
    fs::create_directories(FrontFolder());
    fs::copy_file(Front, FrontFolder() / fs::path(Front).filename());
  }
  ~AvrdudeFrontRun() override { fs::remove_all(FFolder); }

  fs::path FrontFolder() const { return FFolder / "front"; }
  fs::path Missing() const { return FFolder / "missing"; }  // a PATH folder that holds nothing

  // Runs the front with args, PATH holding the front's own folder first (as
  // the flash line's command window has it on Windows) and then pathTail,
  // QUORVEL_AVRDUDE set to configured. Its input is a pipe that stays open
  // until the front has ended.
  FrontRun Run(const std::string& board, const std::vector<std::string>& args, const std::string& pathTail,
               const std::string& configured = "") const {
    const std::string runs = (FFolder / "runs").string();
    fs::remove(runs);
    std::vector<std::string> argv{(FrontFolder() / fs::path(Front).filename()).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    Pipe input, errors;
    std::optional<process::Child> front =
        process::Start(argv, {.environment = {"PATH=" + FrontFolder().string() + PathListSeparator + pathTail,
                                              "QUORVEL_AVRDUDE=" + configured, "QUORVEL_STANDIN_BOARD=" + board,
                                              "QUORVEL_STANDIN_RUNS=" + runs},
                              .input = input.read,
                              .errors = errors.write});
    EXPECT_TRUE(front) << "cannot start " << argv.front();
    FrontRun run;
    if (front) {
      errors.CloseWrite();
      run.ended = WaitUntil([&] { return !front->Running(); });
      run.exitCode = front->WaitOrKill(std::chrono::steady_clock::now()).ShellCode();
    }
    input.CloseWrite();  // what the front's avrdude left behind ends with it
    run.errors = errors.ReadAll();
    std::ifstream recorded(runs);
    for (std::string line; std::getline(recorded, line);) run.runs.push_back(line);
    return run;
  }

 private:
  fs::path FFolder;
};

// The brackets keep the argument boundaries visible: {"-c", "stk500v2"} gives "avrdude [-c]
// [stk500v2]", while one argument "-c stk500v2" would give "avrdude [-c stk500v2]".
std::string Recorded(const std::vector<std::string>& args) {
  std::string line = "avrdude";
  for (const std::string& arg : args) line += " [" + arg + "]";
  return line;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<std::string> FlashArgs = {
    "-c", "stk500v2", "-p", "m2560", "-PCOM3", "-B", "115200", "-U", "flash:w:..\\proj\\default\\main.hex"};

TEST_F(AvrdudeFrontRun, RetriesWithPageEraseOnlyWhenTheBootloaderRefusedTheChipErase) {
  const struct {
    const char* name;
    const char* board;  // the stand-in's QUORVEL_STANDIN_BOARD
    std::vector<std::string> args;
    bool retried;
    int exitCode;
  } cases[] = {
      {"stock bootloader", "stock", FlashArgs, true, 0},
      {"erasing bootloader", "erasing", FlashArgs, false, 0},
      {"no board", "absent", FlashArgs, false, 1},
      {"the user chose the chip erase", "stock", Joined(FlashArgs, {"-e"}), false, avrdudefront::EraseFailedStatus},
      {"the user chose no erase", "stock", Joined({"-D"}, FlashArgs), false, 0}};
  for (const auto& c : cases) {
    const FrontRun run = Run(c.board, c.args, StandinFolder);
    std::vector<std::string> expectedRuns{Recorded(c.args)};
    if (c.retried) expectedRuns.push_back(Recorded(Joined({"-D"}, c.args)));
    EXPECT_TRUE(run.ended) << c.name;
    EXPECT_EQ(run.runs, expectedRuns) << c.name;
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(run.errors.find(avrdudefront::PageEraseNotice) != std::string::npos, c.retried) << c.name;
    EXPECT_NE(run.errors.find("avrdude done.  Thank you."), std::string::npos) << "avrdude's output passes on";
  }
}

TEST_F(AvrdudeFrontRun, EndsWithAvrdudeThoughAProgramItLeftBehindHoldsItsOutput) {
  const FrontRun run = Run("lingering", FlashArgs, StandinFolder);
  EXPECT_TRUE(run.ended) << "the front waited for the error output to close, not for avrdude";
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.runs, std::vector<std::string>{Recorded(FlashArgs)});
  EXPECT_NE(run.errors.find("avrdude done.  Thank you."), std::string::npos) << "what avrdude printed passes on";
}

TEST_F(AvrdudeFrontRun, QuorvelAvrdudeWinsOverEveryOther) {
#ifdef _WIN32
  // A copy of the front as the avrdude beside it: run, it would say so.
  fs::create_directories(FrontFolder() / "avrdude");
  fs::copy_file(Front, FrontFolder() / "avrdude" / "avrdude.exe");
#endif
  const std::string standin = (fs::path(StandinFolder) / (std::string("avrdude") + ProgramSuffix)).string();
  const FrontRun run = Run("erasing", FlashArgs, Missing().string(), standin);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.runs, std::vector<std::string>{Recorded(FlashArgs)});
}

#ifdef _WIN32
TEST_F(AvrdudeFrontRun, TheAvrdudeBroughtBesideItComesBeforePath) {
  fs::create_directories(FrontFolder() / "avrdude");
  fs::copy_file(fs::path(StandinFolder) / "avrdude.exe", FrontFolder() / "avrdude" / "avrdude.exe");
  const FrontRun run = Run("stock", FlashArgs, Missing().string());
  EXPECT_EQ(run.runs, (std::vector<std::string>{Recorded(FlashArgs), Recorded(Joined({"-D"}, FlashArgs))}));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
}
#endif

TEST_F(AvrdudeFrontRun, WithNoAvrdudeButItselfOnPathItSaysSo) {
  const FrontRun run = Run("stock", FlashArgs, Missing().string());
  EXPECT_EQ(run.exitCode, 127);
  EXPECT_NE(run.errors.find("Quorvel: avrdude not found on PATH"), std::string::npos) << run.errors;
  EXPECT_TRUE(run.runs.empty());
}

}  // namespace
