// bench_userreg: the start's registry read (RegOpenKeyExA of the recent
// projects key, which parses the prefix's user.reg) on files of one odd shape
// each, at 1 MiB and at the size cap (64 MiB): a deep section path, many
// sections, a long value name, a long string value, escapes, a hex list over
// many lines, blank lines. Reports the time per read and the peak resident
// memory of the process while reading ("peak_MiB").
#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <string>

#include "temp_prefix.h"
#include "userreg.h"
#include "win32.h"

namespace {

const std::string ValidHive =
    "WINE REGISTRY Version 2\n"
    "[Software\\\\Atmel\\\\AVRTools\\\\AvrStudio4\\\\AVRStudio\\\\RecentProjects] 1\n\"File1\"=\"C:\\\\a.aps\"\n";

// The text of head, pieces of the body until about size bytes, then tail.
std::string Shape(const std::string& head, const std::string& piece, const std::string& tail, std::size_t size) {
  std::string text = ValidHive + head;
  while (text.size() + piece.size() + tail.size() <= size) text += piece;
  return text + tail;
}

std::string ManySections(std::size_t size) {
  std::string text = ValidHive;
  for (int i = 0;; ++i) {
    const std::string section = "[k" + std::to_string(i) + "]\n";
    if (text.size() + section.size() > size) return text;
    text += section;
  }
}

long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  return 0;
}

void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void OpenRecentProjects(benchmark::State& state, const std::function<std::string(std::size_t)>& make) {
  TempPrefix prefix;
  prefix.WriteFile("user.reg", make(static_cast<std::size_t>(state.range(0)) << 20));
  ResetPeakMemory();
  for (auto _ : state) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Atmel\\AVRTools\\AvrStudio4\\AVRStudio\\RecentProjects", 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
      state.SkipWithError("the key was not found");
      break;
    }
    RegCloseKey(key);
  }
  state.counters["peak_MiB"] = static_cast<double>(StatusKiB("VmHWM:")) / 1024;
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(userreg::MaxFileSize >> 20)->Unit(benchmark::kMillisecond)->Iterations(2);
}

}  // namespace

BENCHMARK_CAPTURE(OpenRecentProjects, DeepSectionPath, [](std::size_t size) {
  return Shape("[", "a\\\\", "x]\n\"V\"=dword:7\n", size);
})->Apply(Sizes);
BENCHMARK_CAPTURE(OpenRecentProjects, ManySections, ManySections)->Apply(Sizes);
BENCHMARK_CAPTURE(OpenRecentProjects, LongValueName, [](std::size_t size) {
  return Shape("[s]\n\"", "n", "\"=\"v\"\n", size);
})->Apply(Sizes);
BENCHMARK_CAPTURE(OpenRecentProjects, LongStringValue, [](std::size_t size) {
  return Shape("[s]\n\"v\"=\"", "x", "\"\n", size);
})->Apply(Sizes);
BENCHMARK_CAPTURE(OpenRecentProjects, EscapedStringValue, [](std::size_t size) {
  return Shape("[s]\n\"v\"=\"", "\\x20ac", "\"\n", size);
})->Apply(Sizes);
BENCHMARK_CAPTURE(OpenRecentProjects, HexListOverManyLines, [](std::size_t size) {
  return Shape("[s]\n\"h\"=hex:", "00,\\\n", "00\n", size);
})->Apply(Sizes);
BENCHMARK_CAPTURE(OpenRecentProjects, BlankLines, [](std::size_t size) {
  return Shape("", "\n", "", size);
})->Apply(Sizes);

BENCHMARK_MAIN();
