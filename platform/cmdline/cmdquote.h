// Quoting for our command interpreter cmd, for callers that join a command
// line for it: an argument that is empty or holds a blank, a tab or one of
// & | < > ^ ( ) " % ; , = is wrapped in double quotes with every " doubled;
// any other argument stays exactly as it is. cmd reads such a word back as
// the one argument it was (an empty one included), so a file name can never
// add a command or vanish.
#pragma once

#include <string>

inline std::string QuoteCmdArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t&|<>^()\"%;,=") == std::string::npos) return arg;
  std::string quoted = "\"";
  for (char c : arg) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + '"';
}
