// The Windows names in the arguments of a host program that cmd starts.
//
// How it works: a host program (avrdude) knows nothing of COM ports and
// drives, so cmd hands it host names instead, resolved the way the Win32
// layer resolves them: a port name (COM3, -PCOM3, \\.\COM3) becomes the
// port's host device; a Windows path (an argument holding a backslash or
// starting with a drive, or the file of a memory operation such as
// flash:w:..\proj\main.hex[:i]) becomes its host path, the path starting at
// its last drive letter when one follows a separator (so "..\D:\hex\a.hex"
// names D:\hex\a.hex). A path that cannot be resolved is passed on with '/'
// separators. The resolvers are given by the caller, so the rules are pure.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cmdtranslate {

// n of "COMn", "COMn:" or "\\.\COMn", letters in any case.
std::optional<int> ComPortNumber(std::string_view word);

struct Resolvers {
  std::function<std::optional<std::string>(int port)> portDevice;
  std::function<std::optional<std::string>(const std::string& winPath)> hostPath;
};

std::string TranslateArgument(const std::string& arg, const Resolvers& resolve);

// The title of cmd's window while a host program runs: its name without
// folder and ".exe", and the port it is given with -P, if any
// ("avrdude - COM3"). words: the command as written, program word first.
std::string WindowTitle(const std::vector<std::string>& words);

}  // namespace cmdtranslate
