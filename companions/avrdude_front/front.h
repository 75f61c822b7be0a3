// The avrdude that "flash" runs: a front of ours for the real avrdude, built
// and installed as `avrdude` next to the program and cmd.
//
// How it works: the front runs the real avrdude (the program that
// QUORVEL_AVRDUDE names, else the first avrdude on PATH that is not the front
// itself) with the arguments as given. avrdude's standard output and input
// are its own; its standard error, where avrdude writes everything, comes
// through a pipe that the front passes on as it arrives and watches for one
// signature: the line "erasing chip" followed by "command failed", a
// bootloader refusing the chip erase, as the stock ATmega2560 bootloader
// does (it erases each page as it writes it instead). When the run failed so
// and the user gave none of -D, -e, -n, the front says so in one line and
// runs avrdude once more with -D. Otherwise nothing changes; the exit status
// is that of avrdude's last run. The rules are pure, for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace avrdudefront {

// Whether the arguments (after the program name) leave the erase to avrdude:
// none of -D, -e, -n is given, alone or in a group such as -vD, read as
// avrdude's option parser reads them (an option's value is not an option).
bool AllowsPageEraseRetry(const std::vector<std::string>& args);

// Watches avrdude's error output, fed in pieces as they come, for a refused
// chip erase.
class EraseRefusalWatch {
 public:
  void Feed(std::string_view output);
  bool Seen() const { return FSeen; }

 private:
  void EndLine();

  std::string FLine;      // the current line's end, bounded
  bool FErasing = false;  // the last non-blank line said "erasing chip"
  bool FSeen = false;
};

// The one line the front writes before it runs avrdude again with -D.
inline constexpr const char* PageEraseNotice =
    "Quorvel: the bootloader refused the chip erase - flashing again with -D "
    "(the bootloader erases each page as it writes it)";

}  // namespace avrdudefront
