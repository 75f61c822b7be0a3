// How cmd reads a command line.
//
// How it works: the invocation starts with switches; /c runs the commands
// and exits, /k runs them and then reads more from the input. The commands
// are split at '&'; a word ends at a blank or tab; "quoted" text is literal
// (blanks, '&' and '>' included) and inside it "" stands for one '"'; outside
// quotes ^ makes the next character literal. "> target" sends the command's
// output to a file, NUL discarding it. Nothing here ever reaches a host shell.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cmdline {

enum class Mode { Interactive, RunAndExit, RunAndKeep };

struct Invocation {
  Mode mode = Mode::Interactive;
  std::string commands;  // what follows /c or /k
};

Invocation ParseInvocation(std::string_view line);

struct Command {
  std::vector<std::string> words;     // unquoted
  std::optional<std::string> output;  // target of '>'
  bool operator==(const Command&) const = default;
};

// Commands without a word or a target are dropped.
std::vector<Command> SplitCommands(std::string_view line);

}  // namespace cmdline
