#include "front.h"

#include <algorithm>

namespace avrdudefront {
namespace {

// avrdude's options that take a value, in its own option string
// "?Ab:B:c:C:DeE:Fi:l:np:OP:qstU:uvVx:yY:".
constexpr std::string_view ValueOptions = "bBcCEilpPUxY";
constexpr std::string_view EraseOptions = "Den";
constexpr std::size_t LineKept = 128;  // more than any line of the signature

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

bool TakePrefix(std::string_view& s, std::string_view prefix) {
  if (!s.starts_with(prefix)) return false;
  s.remove_prefix(prefix.size());
  return true;
}

bool TakeSuffix(std::string_view& s, std::string_view suffix) {
  if (!s.ends_with(suffix)) return false;
  s.remove_suffix(suffix.size());
  return true;
}

// avrdude's whole line for an STK500v2 command the board failed, as 7.x writes
// it at every verbosity ("avrdude error: command failed", "avrdude
// stk500v2_command() error: ...", "avrdude stk500v2_command() [stk500v2.c:866]
// error: ...") and 6.x ("avrdude: stk500v2_command(): command failed"). Whole
// lines only: where avrdude repeats a file name, the line has another start.
bool IsCommandFailure(std::string_view line) {
  if (line == "avrdude: stk500v2_command(): command failed") return true;
  if (!TakePrefix(line, "avrdude ") || !TakeSuffix(line, "error: command failed")) return false;
  if (line.empty()) return true;
  if (!TakePrefix(line, "stk500v2_command() ")) return false;
  if (line.empty()) return true;
  if (!TakePrefix(line, "[") || !TakeSuffix(line, "] ")) return false;
  return !line.empty() && line.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_.:") == std::string_view::npos;
}

bool HoldsLineBreak(const std::string& arg) { return arg.find_first_of("\r\n") != std::string::npos; }

}  // namespace

bool AllowsPageEraseRetry(const std::vector<std::string>& args) {
  if (std::ranges::any_of(args, HoldsLineBreak)) return false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") return true;
    if (arg.size() < 2 || arg[0] != '-') continue;
    for (std::size_t pos = 1; pos < arg.size(); ++pos) {
      if (EraseOptions.find(arg[pos]) != std::string_view::npos) return false;
      if (ValueOptions.find(arg[pos]) == std::string_view::npos) continue;
      if (pos + 1 == arg.size()) ++i;  // the value is the next argument
      break;
    }
  }
  return true;
}

void EraseRefusalWatch::Feed(std::string_view output) {
  for (char c : output) {
    if (c == '\n' || c == '\r') {
      EndLine();
      continue;
    }
    if (FLine.size() < LineKept)
      FLine += c;
    else
      FOverlong = true;
  }
}

bool EraseRefusalWatch::Seen(int exitStatus) const {
  if (exitStatus != EraseFailedStatus) return false;
  return FFailedAfterErasing || (FLines == 1 && FFirstLineFailed);
}

void EraseRefusalWatch::EndLine() {
  if (FOverlong || !IsBlank(FLine)) {
    const bool failed = !FOverlong && IsCommandFailure(FLine);
    if (FErasing && failed) FFailedAfterErasing = true;
    FErasing = !FOverlong && FLine == "avrdude: erasing chip";
    if (++FLines == 1) FFirstLineFailed = failed;
  }
  FLine.clear();
  FOverlong = false;
}

}  // namespace avrdudefront
