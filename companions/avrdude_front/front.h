// The avrdude that "flash" runs: a front of ours for the real avrdude, built
// and installed as `avrdude` (`avrdude.exe`) next to the program and cmd.
//
// How it works: the front runs the real avrdude (the program that
// QUORVEL_AVRDUDE names; on Windows else avrdude\avrdude.exe beside the
// front, the one the setup brings; else the first avrdude on PATH that is not
// the front itself, on Windows avrdude.exe) with the arguments as given. avrdude's standard output and input
// are its own; its standard error, where avrdude writes everything, comes
// through a pipe that the front passes on as it arrives and watches for the
// shape of avrdude's own failure at the chip erase, a bootloader refusing it
// as the stock ATmega2560 bootloader does (it erases each page as it writes
// it instead): the line "avrdude: erasing chip", then avrdude's whole line
// for a failed STK500v2 command ("avrdude error: command failed"), and the
// exit status avrdude ends with then on this host; with -qq, which hides the first line, that failure line as the
// only output. Lines are matched whole, never searched: a file name that
// avrdude repeats ("command failed.hex") sits inside a line of another shape,
// and arguments holding a line break, which could forge avrdude's lines, rule
// out the retry. When the run failed so and the user gave none of -D, -e, -n,
// the front says so in one line and runs avrdude once more with -D.
// Otherwise nothing changes; the exit status is that of avrdude's last run.
// The rules are pure, for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace avrdudefront {

// Whether the arguments (after the program name) leave the erase to avrdude:
// none of -D, -e, -n is given, alone or in a group such as -vD, read as
// avrdude's option parser reads them (an option's value is not an option);
// and none holds a line break.
bool AllowsPageEraseRetry(const std::vector<std::string>& args);

// avrdude's exit status when the chip erase failed: its main returns -1,
// which a Windows process keeps (0xFFFFFFFF) and POSIX cuts to 255.
#ifdef _WIN32
inline constexpr int EraseFailedStatus = -1;
#else
inline constexpr int EraseFailedStatus = 255;
#endif

// Watches avrdude's error output, fed in pieces as they come, for a refused
// chip erase.
class EraseRefusalWatch {
 public:
  void Feed(std::string_view output);
  // Whether the run, ended with this exit status, was refused the chip erase.
  bool Seen(int exitStatus) const;

 private:
  void EndLine();

  std::string FLine;       // the current line, up to a length no line of the shape exceeds
  bool FOverlong = false;  // the current line is longer: of no shape
  bool FErasing = false;   // the last non-blank line was "avrdude: erasing chip"
  bool FFailedAfterErasing = false;
  std::size_t FLines = 0;         // non-blank lines so far
  bool FFirstLineFailed = false;  // the first was a failed command
};

// The one line the front writes before it runs avrdude again with -D.
// German as the program's texts, in ASCII: it reads the same in every
// console's code page (xterm's UTF-8, cmd.exe's 850 or 437).
inline constexpr const char* PageEraseNotice =
    "Quorvel: Der Bootloader verweigert das Chip-Erase - neuer Versuch mit -D "
    "(der Bootloader leert jede Seite vor dem Schreiben)";

}  // namespace avrdudefront
