// cmd's line splitter on any input, and the quoting round trip: every
// argument without NUL, quoted and split back, is exactly that one argument.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cmdline.h"
#include "cmdquote.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  cmdline::ParseInvocation(input);
  cmdline::SplitCommands(input);
  if (input.find('\0') != std::string::npos) return 0;
  const std::vector<cmdline::Command> expected{{{"prog", input, "next"}, {}}};
  if (cmdline::SplitCommands("prog " + QuoteCmdArgument(input) + " next") != expected) __builtin_trap();
  return 0;
}
