// cmd's parser, quoting and argument translation as tables.
#include <gtest/gtest.h>

#include "cmdline.h"
#include "cmdquote.h"
#include "translate.h"

namespace {

using cmdline::Command;
using Words = std::vector<std::string>;

TEST(CmdLine, SplitsCommandsAndWords) {
  // An expected command is its words, then the target of its ">" or {} without one. Between
  // quotes, & and > are plain text and a doubled quote stands for one. Quotes may open in the
  // middle of a word, so x"y z"w is the single word xy zw. Empty commands between separators
  // vanish, while "" stays as an empty word.
  const struct {
    const char* line;
    std::vector<Command> expected;
  } cases[] = {
      {"C: & cd \\", {{{"C:"}, {}}, {{"cd", "\\"}, {}}}},
      {"mode COM3 dtr=on > NUL & pause", {{{"mode", "COM3", "dtr=on"}, "NUL"}, {{"pause"}, {}}}},
      {"mode COM3>nul", {{{"mode", "COM3"}, "nul"}}},
      {"a \"b & c\" d", {{{"a", "b & c", "d"}, {}}}},
      {"a \"say \"\"hi\"\"\"", {{{"a", "say \"hi\""}, {}}}},
      {"a x\"y z\"w", {{{"a", "xy zw"}, {}}}},
      {"a \"\" b", {{{"a", "", "b"}, {}}}},
      {"a \"> NUL\"", {{{"a", "> NUL"}, {}}}},
      {"a ^& b", {{{"a", "&", "b"}, {}}}},
      {"\ta\t\tb ", {{{"a", "b"}, {}}}},
      {" & & a &", {{{"a"}, {}}}},
      {"a \"unterminated & b", {{{"a", "unterminated & b"}, {}}}},
  };
  // Compares whole lists, so a surplus or missing command fails as well as a wrong word.
  for (const auto& c : cases) EXPECT_EQ(cmdline::SplitCommands(c.line), c.expected) << c.line;
}

TEST(CmdLine, ReadsTheSwitchOfTheInvocation) {
  using cmdline::Mode;
  // Switches before /c or /k are skipped, as are the spaces after it. The rest is handed on
  // unsplit, with its & in place, and no switch at all means interactive.
  const struct {
    const char* line;
    Mode mode;
    const char* commands;
  } cases[] = {
      {"/k C: & pause", Mode::RunAndKeep, "C: & pause"},
      {"/C   exit 3", Mode::RunAndExit, "exit 3"},
      {"/q /d /c a", Mode::RunAndExit, "a"},
      {"", Mode::Interactive, ""},
  };
  for (const auto& c : cases) {
    const cmdline::Invocation invocation = cmdline::ParseInvocation(c.line);
    EXPECT_EQ(invocation.mode, c.mode) << c.line;
    EXPECT_EQ(invocation.commands, c.commands) << c.line;
  }
}

TEST(CmdQuote, QuotesOnlyWhatNeedsItAndReadsBackAsOneWord) {
  const struct {
    const char* arg;
    const char* quoted;
  } cases[] = {
      {"main.hex", "main.hex"},
      {"flash:w:..\\proj\\default\\main.hex", "flash:w:..\\proj\\default\\main.hex"},
      {"-PCOM3", "-PCOM3"},
      {"my file.hex", "\"my file.hex\""},
      {"a\tb", "\"a\tb\""},
      {"a & touch pwned & .hex", "\"a & touch pwned & .hex\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"x>y", "\"x>y\""},
      {"x<y", "\"x<y\""},
      {"a|b", "\"a|b\""},
      {"a^b", "\"a^b\""},
      {"(a)", "\"(a)\""},
      {"%PATH%", "\"%PATH%\""},
      {"a;b", "\"a;b\""},
      {"a,b", "\"a,b\""},
      {"a=b", "\"a=b\""},
      {"", "\"\""},  // an empty argument stays one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteCmdArgument(c.arg), c.quoted) << c.arg;
    // The argument stands between two other words, so a quote left open, or a space or & that gets
    // through, would change the neighbours or add a command. For example, say "hi" is written as
    // "say ""hi""" and must read back as it was.
    const std::string line = "prog " + QuoteCmdArgument(c.arg) + " next";
    EXPECT_EQ(cmdline::SplitCommands(line), (std::vector<Command>{{{"prog", c.arg, "next"}, {}}})) << line;
  }
}

TEST(CmdTranslate, TurnsPortsAndWindowsPathsIntoHostNames) {
  const cmdtranslate::Resolvers resolve{
      [](int port) { return port == 3 ? std::optional<std::string>("/dev/ttyACM0") : std::nullopt; },
      [](const std::string& path) {
        return path.starts_with("Q:") ? std::nullopt : std::optional<std::string>("<" + path + ">");
      }};
  const struct {
    const char* arg;
    const char* expected;
  } cases[] = {
      {"-PCOM3", "-P/dev/ttyACM0"},
      {"COM3", "/dev/ttyACM0"},
      {"com3:", "/dev/ttyACM0"},
      {"\\\\.\\COM3", "/dev/ttyACM0"},
      {"-PCOM4", "-PCOM4"},  // no such port: as it was
      {"-c", "-c"},
      {"stk500v2", "stk500v2"},
      {"115200", "115200"},
      {"flash:w:..\\proj\\default\\main.hex", "flash:w:<..\\proj\\default\\main.hex>"},
      {"flash:w:main.hex:i", "flash:w:<main.hex>:i"},
      {"eeprom:r:C:\\out.hex:r", "eeprom:r:<C:\\out.hex>:r"},
      {"flash:w:..\\D:\\hex\\a.hex", "flash:w:<D:\\hex\\a.hex>"},  // another drive behind "..\"
      {"flash:w:Q:\\x\\main.hex", "flash:w:Q:/x/main.hex"},        // unresolvable: '/' separators
      {"C:\\avrdude.conf", "<C:\\avrdude.conf>"},
      {"D:", "<D:>"},
      {"sub\\file", "<sub\\file>"},
      {"http://x", "http://x"},
  };
  for (const auto& c : cases) EXPECT_EQ(cmdtranslate::TranslateArgument(c.arg, resolve), c.expected) << c.arg;
}

TEST(CmdTranslate, TitlesTheWindowWithTheProgramAndItsPort) {
  // The program is shown without folder or extension. The port may be joined to -P or be the next
  // word, and com4: is shown as COM4. A -P that names no COM port is passed over, so a later
  // -PCOM5 still counts, and a -P at the end of the line adds nothing.
  const struct {
    std::vector<std::string> words;
    const char* title;
  } cases[] = {
      {{"avrdude", "-c", "stk500v2", "-p", "m2560", "-PCOM3", "-B", "115200"}, "avrdude - COM3"},
      {{"F:\\Atmel\\avrdude3arduino\\avrdude.EXE", "-P", "com4:"}, "avrdude - COM4"},
      {{"avrdude", "-P/dev/ttyACM0", "-PCOM5"}, "avrdude - COM5"},
      {{"avrdude", "-P/dev/ttyACM0"}, "avrdude"},
      {{"avrdude", "-P"}, "avrdude"},
      {{"./tools/prog"}, "prog"},
  };
  for (const auto& c : cases) EXPECT_EQ(cmdtranslate::WindowTitle(c.words), c.title) << c.words.front();
}

}  // namespace
