#include "front.h"

namespace avrdudefront {
namespace {

// avrdude's options that take a value, in its own option string
// "?Ab:B:c:C:DeE:Fi:l:np:OP:qstU:uvVx:yY:".
constexpr std::string_view ValueOptions = "bBcCEilpPUxY";
constexpr std::string_view EraseOptions = "Den";
constexpr std::size_t LineKept = 256;  // more than any line the signature needs

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

bool AllowsPageEraseRetry(const std::vector<std::string>& args) {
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
    FLine += c;
    if (FLine.size() > 2 * LineKept) FLine.erase(0, FLine.size() - LineKept);
  }
}

void EraseRefusalWatch::EndLine() {
  if (!IsBlank(FLine)) {
    if (FErasing && FLine.find("command failed") != std::string::npos) FSeen = true;
    FErasing = FLine.ends_with("erasing chip");
  }
  FLine.clear();
}

}  // namespace avrdudefront
