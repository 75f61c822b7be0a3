// A stand-in for a program that "flash" runs, for tests where the real one
// cannot run (Wine's cmd.exe has no `mode`; a Linux avrdude started from Wine
// gives no exit code). Built as `mode` and as `avrdude` in a folder of their
// own, it acts by its own name:
// - every run appends a line to the file QUORVEL_STANDIN_RUNS names: its name
//   (mode or avrdude) and then each argument in brackets, "avrdude [-D] [-c]";
// - mode ends with exit code 0;
// - avrdude writes avrdude 7.1's error output for the board that
//   QUORVEL_STANDIN_BOARD describes and ends with avrdude's exit code:
//     stock    a stock bootloader: it refuses the chip erase (exit 255 on
//              POSIX, -1 on Windows, as avrdude's main returns -1), and
//              writes the flash when -D is given (exit 0)
//     erasing  a bootloader that erases the chip: the write succeeds (exit 0)
//     absent   no answer: a failure before any erase (exit 1), in its
//              lines but not its minutes
//     lingering  as erasing, by an avrdude that leaves a program of its own
//              behind, holding its error output until its input ends (as a
//              wrapper's child may)
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "process.h"

namespace {

const char* const Greeting =
    "\navrdude: AVR device initialized and ready to accept instructions\n"
    "avrdude: device signature = 0x1e9801 (probably m2560)\n";
const char* const EraseNote =
    "avrdude: Note: flash memory has been specified, an erase cycle will be performed.\n"
    "         To disable this feature, specify the -D option.\n"
    "avrdude: erasing chip\n";
const char* const Written =
    "avrdude: writing 180 bytes flash ...\n"
    "avrdude: 180 bytes of flash verified\n\navrdude done.  Thank you.\n\n";
const char* const Refused = "avrdude error: command failed\n\navrdude done.  Thank you.\n\n";
// What avrdude 7.1 writes, over seven minutes, when no board answers: its
// tries to sign on, each a run of timeouts, for entering and for leaving
// programming mode (taken from the real one on a port that nobody answers).
std::string NoAnswer() {
  std::string text;
  const auto triesToSignOn = [&](int tries, int timeouts) {
    for (int t = 0; t < tries; ++t) {
      for (int i = 0; i < timeouts; ++i) text += "avrdude error: timeout\n";
      text += "avrdude error: timeout communicating with programmer\n";
    }
  };
  triesToSignOn(1, 6);
  text += "\n";
  triesToSignOn(6, 7);
  text +=
      "avrdude error: failed to execute command 0x10\n"
      "avrdude error: initialization failed, rc=-1\n"
      "        - double check the connections and try again\n"
      "        - use -B to set lower ISP clock frequency, e.g. -B 125kHz\n"
      "        - use -F to override this check\n\n";
  triesToSignOn(6, 7);
  text +=
      "avrdude error: failed to execute command 0x11\n"
      "avrdude error: unable to leave programming mode\n\navrdude done.  Thank you.\n\n";
  return text;
}

// What avrdude's main returning -1 leaves as its exit status.
#ifdef _WIN32
constexpr int EraseFailed = -1;
#else
constexpr int EraseFailed = 255;
#endif
constexpr const char* HoldOutput = "--hold-output";  // the program a lingering avrdude leaves behind

// This program's name without folder and extension, in lower case.
std::string OwnName() {
  std::string file = process::ProgramFile().value_or("");
  file = file.substr(file.find_last_of("\\/") + 1);
  file = file.substr(0, file.find('.'));
  for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return file;
}

void Record(const std::string& name, const std::vector<std::string>& args) {
  const char* runs = std::getenv("QUORVEL_STANDIN_RUNS");
  if (!runs) return;
  std::string line = name;
  for (const std::string& arg : args) line += " [" + arg + "]";
  std::ofstream(runs, std::ios::app | std::ios::binary) << line << "\n";
}

int Avrdude(const std::vector<std::string>& args) {
  const char* described = std::getenv("QUORVEL_STANDIN_BOARD");
  const std::string board = described ? described : "";
  bool noErase = false;
  for (const std::string& arg : args) noErase = noErase || arg == "-D";
  if (board == "lingering") {
    const std::optional<std::string> self = process::ProgramFile();
    if (!self || !process::StartDetached({*self, HoldOutput})) return 2;
  }
  if (board == "absent") {
    std::fputs(NoAnswer().c_str(), stderr);
    return 1;
  }
  std::fputs(Greeting, stderr);
  if (!noErase) std::fputs(EraseNote, stderr);
  const bool refused = board == "stock" && !noErase;
  std::fputs(refused ? Refused : Written, stderr);
  return refused ? EraseFailed : 0;
}

// Holds the error output it inherited until its input ends.
int HoldOutputUntilInputEnds() {
  while (std::fgetc(stdin) != EOF) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = OwnName();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args == std::vector<std::string>{HoldOutput}) return HoldOutputUntilInputEnds();
  Record(name, args);
  if (name == "avrdude") return Avrdude(args);
  return name == "mode" ? 0 : 2;
}
