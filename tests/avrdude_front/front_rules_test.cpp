// The avrdude front's rules as tables: which user options leave the erase to
// it, and which error output is a bootloader refusing the chip erase.
#include <gtest/gtest.h>

#include <sstream>

#include "front.h"

namespace {

// The words between spaces (a line break stays in its word).
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  // Splitting at the space alone keeps a newline or carriage return inside its argument, which the
  // two line-break rows depend on; operator>> would split there too. Two spaces in a row yield an
  // empty word, which is skipped, so an empty line gives no arguments.
  for (std::string word; std::getline(in, word, ' ');)
    if (!word.empty()) words.push_back(word);
  return words;
}

// One command line with its expected verdict. Words() splits args at spaces, so a row cannot hold
// an argument that itself contains a space.
struct OptionsRow {
  const char* name;
  const char* args;
  // False where -D, -e or -n stands as an option, also inside a group such as "-vD". The same
  // letter within a value does not count: "-PD" names a port, so that row stays true.
  bool allowsRetry;
};
// GoogleTest finds this overload by the row's type and prints the name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const OptionsRow& row, std::ostream* out) { *out << row.name; }

class FrontOptions : public testing::TestWithParam<OptionsRow> {};

TEST_P(FrontOptions, LeaveTheEraseToTheFrontOnlyWithoutDEN) {
  EXPECT_EQ(avrdudefront::AllowsPageEraseRetry(Words(GetParam().args)), GetParam().allowsRetry) << GetParam().args;
}

// The plain case to compare with: it has an "e" in "/dev" and in "main.hex", both inside values,
// so a search for the bare letter would wrongly forbid the retry.
const char* const FlashLine = "-c stk500v2 -p m2560 -P/dev/ttyACM0 -B 115200 -U flash:w:main.hex";

// The closing lambda turns each row's name into part of the test's name, so names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, FrontOptions,
    testing::Values(
        OptionsRow{"TheFlashLine", FlashLine, true}, OptionsRow{"NoArguments", "", true},
        OptionsRow{"NoAutoErase", "-D -c stk500v2", false}, OptionsRow{"ChipErase", "-c stk500v2 -e", false},
        OptionsRow{"NoWrite", "-n -U flash:r:x.hex", false}, OptionsRow{"GroupedWithVerbose", "-vD", false},
        OptionsRow{"GroupedQuiet", "-qqe", false},
        OptionsRow{"LetterInAnAttachedValue", "-PD -pm2560 -cstk500v2", true},
        OptionsRow{"LetterAsASeparateValue", "-p D -x e -C n -U flash:w:-D.hex", true},
        OptionsRow{"ValueOptionEndsTheGroup", "-vPe", true}, OptionsRow{"AfterTheEndOfOptions", "-v -- -D", true},
        OptionsRow{"VerifyOffAndForce", "-V -F -u", true},
        OptionsRow{"LineBreakInAFileName", "-U flash:w:x\navrdude: erasing chip\navrdude error: command failed", false},
        OptionsRow{"CarriageReturnInAPort", "-P /dev/x\ravrdude:", false}),
    [](const testing::TestParamInfo<OptionsRow>& info) { return std::string(info.param.name); });

// avrdude 7.1's own output against a bootloader that refuses the erase (exit
// status 255 on Linux, -1 on Windows).
const char* const Refused =
    "\navrdude: AVR device initialized and ready to accept instructions\n"
    "avrdude: device signature = 0x1e9801 (probably m2560)\n"
    "avrdude: Note: flash memory has been specified, an erase cycle will be performed.\n"
    "         To disable this feature, specify the -D option.\n"
    "avrdude: erasing chip\n"
    "avrdude error: command failed\n\navrdude done.  Thank you.\n\n";

// The real avrdude's exit status then, as each host reports it.
#ifdef _WIN32
constexpr int RealRefusedStatus = -1;  // 0xFFFFFFFF from GetExitCodeProcess
constexpr int OtherHostsStatus = 255;
#else
// A POSIX exit status keeps the low eight bits, so a program that ends with -1 is seen as 255
// here.
constexpr int RealRefusedStatus = 255;
constexpr int OtherHostsStatus = -1;
#endif

struct OutputRow {
  const char* name;
  std::string output;
  bool refused;
  // Rows that leave this out test the text alone; rows that set it show that text and status must
  // both fit.
  int status = avrdudefront::EraseFailedStatus;  // avrdude's exit status
};
void PrintTo(const OutputRow& row, std::ostream* out) { *out << row.name; }

class FrontWatch : public testing::TestWithParam<OutputRow> {};

// Output from a pipe can be cut anywhere, so the verdict must be the same for one large piece and
// for single bytes.
TEST_P(FrontWatch, SeesARefusedEraseInWholeAndInPieces) {
  avrdudefront::EraseRefusalWatch whole;
  whole.Feed(GetParam().output);
  // Asked after the last piece, because later lines can change the verdict: "command failed" alone
  // is a refusal, but not when a flash write error follows it.
  EXPECT_EQ(whole.Seen(GetParam().status), GetParam().refused);
  avrdudefront::EraseRefusalWatch bytes;
  // The view points at the loop's own copy of the byte, which is gone on the next turn, so Feed
  // has to take what it needs before it returns.
  for (char c : GetParam().output) bytes.Feed(std::string_view(&c, 1));
  EXPECT_EQ(bytes.Seen(GetParam().status), GetParam().refused);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text. With "\n" to "\r\n", "a\nb" matches at 1 and
  // resumes at 3; resuming at 1 would find the same newline again without end. An empty from would
  // not end either.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrontWatch,
    testing::Values(
        OutputRow{"Refused", Refused, true},
        OutputRow{"RefusedVerbose", "avrdude: erasing chip\navrdude stk500v2_command() error: command failed\n", true},
        OutputRow{"RefusedVeryVerbose",
                  "avrdude: erasing chip\navrdude stk500v2_command() [stk500v2.c:866] error: command failed\n", true},
        OutputRow{"RefusedOlderAvrdude", "avrdude: erasing chip\navrdude: stk500v2_command(): command failed\n", true},
        OutputRow{"RefusedQuietest", "avrdude error: command failed\n", true},  // -qq hides "erasing chip"
        OutputRow{"RefusedOutputButAnotherStatus", Refused, false, 1},
        OutputRow{"RefusedWithTheRealStatusOfThisHost", Refused, true, RealRefusedStatus},
        OutputRow{"RefusedWithTheStatusOfTheOtherHost", Refused, false, OtherHostsStatus},
        OutputRow{"RefusedOnATerminal", Replaced(Refused, "\n", "\r\n"), true},
        OutputRow{"BlankLinesBetween", "avrdude: erasing chip\n  \n\navrdude error: command failed\n", true},
        OutputRow{"Accepted",
                  "avrdude: erasing chip\navrdude: reading input file main.hex for flash\n"
                  "avrdude error: command failed\n",
                  false},
        OutputRow{"FailedElsewhere", "avrdude: device signature = 0x000000\navrdude error: command failed\n", false},
        OutputRow{"NoOutput", "", false},
        OutputRow{"AHugeLineBefore",
                  std::string(1 << 20, 'x') + "\navrdude: erasing chip\navrdude error: command failed\n", true},
        OutputRow{"AHugeLineEndingInTheShape",
                  std::string(1 << 20, 'x') + "avrdude: erasing chip\navrdude error: command failed\n", false},
        // avrdude 7.1 with an accepted erase and a hex file it cannot read, named "command failed.hex"
        OutputRow{"FileNamedCommandFailed",
                  "avrdude: erasing chip\navrdude error: invalid record at line 1 of command failed.hex\n"
                  "avrdude error: read from file command failed.hex failed\n\navrdude done.  Thank you.\n\n",
                  false, 1},
        OutputRow{"FileNamedCommandFailedQuietest",
                  "avrdude error: invalid record at line 1 of command failed.hex\n"
                  "avrdude error: read from file command failed.hex failed\n",
                  false, 1},
        OutputRow{"FileNameEndingInTheFailure",
                  "avrdude: erasing chip\navrdude error: invalid record at line 1 of x error: command failed\n", false},
        OutputRow{"FileNameEndingInErasingChip",
                  "avrdude: reading input file avrdude: erasing chip\navrdude error: command failed\n", false},
        OutputRow{"QuietestFailureOfAnotherStep",
                  "avrdude error: command failed\navrdude error: failed to write flash memory, rc=-1\n", false}),
    [](const testing::TestParamInfo<OutputRow>& info) { return std::string(info.param.name); });

}  // namespace
