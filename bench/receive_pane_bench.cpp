// bench_receive_pane [MiB] [text|empty-lines]: streams four times the receive
// pane's ceiling (or the given amount) of received bytes into the main
// window's receive pane through the receive routine's text path
// (normalising, appending, counting lines, scrolling) in 4 KiB reads,
// repainting after each, for each kind of traffic (or the one named), each in
// a process of its own: terminal text (64-byte lines) and a flood of empty
// lines (lone CRs). Reports the resident and the peak memory at 1/8, 1, 2 and
// 4 times the ceiling, the time per 4 KiB read (median, 99th percentile,
// maximum over 500 reads) with 0, 1/4 of the ceiling, the ceiling and 4 times
// it received (the last two dropping lines), and, at the end, the time to
// fetch a display line anywhere and to rewrap at a new width. Fails when the
// pane takes more than 4 bytes of memory per character it holds, or when the
// peak memory goes on growing once the pane is full (beyond 1/16 over its
// peak at the ceiling).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Unit1.h"
#include "logtext.h"
#include "temp_prefix.h"
#include "terminal_text.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kMiB = 1 << 20;
constexpr std::size_t kRead = 4096;
constexpr std::size_t kCeiling = vcl::LogText::kMostCharacters;
constexpr double kMostBytesPerByte = 4;

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The received bytes, a read at a time.
class Traffic {
 public:
  explicit Traffic(bool emptyLines) : FEmptyLines(emptyLines) {}
  std::string Next(std::size_t bytes) { return FEmptyLines ? std::string(bytes, '\r') : FText.Next(bytes); }

 private:
  const bool FEmptyLines;
  TerminalText FText;
};

void Receive(TForm1& form, const std::string& read) {
  form.AppendReceived(read);
  Application->ProcessMessages();
}

struct Percentiles {
  double median, p99, max;
};

Percentiles Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[(v.size() * 99 + 99) / 100 - 1], v.back()};
}

void ReportAppendTimes(TForm1& form, Traffic& traffic, std::size_t& received) {
  std::vector<double> micros;
  for (int i = 0; i < 500; ++i) {
    const std::string read = traffic.Next(kRead);
    const auto start = Clock::now();
    Receive(form, read);
    micros.push_back(Micros(Clock::now() - start));
    received += kRead;
  }
  const Percentiles p = Of(micros);
  std::printf("append 4 KiB after %4zu MiB received: median %7.1f us, p99 %7.1f us, max %7.1f us\n",
              (received - 500 * kRead) / kMiB, p.median, p.p99, p.max);
}

// Display lines fetched at random places, and a rewrap to a narrower pane and back.
void ReportLookupTimes(TForm1& form) {
  TStrings* lines = form.MemoRec->Lines();
  std::mt19937 random(1);
  std::uniform_int_distribution<int> anywhere(0, std::max(lines->Count() - 1, 0));
  std::vector<double> micros;
  for (int i = 0; i < 10000; ++i) {
    const int index = anywhere(random);
    const auto start = Clock::now();
    [[maybe_unused]] const AnsiString line = lines->Strings(index);
    micros.push_back(Micros(Clock::now() - start));
  }
  const Percentiles p = Of(micros);
  std::printf("display line at random in %d: median %.2f us, p99 %.2f us, max %.1f us\n", lines->Count(), p.median,
              p.p99, p.max);
  const int width = form.MemoRec->Width();
  for (int w : {width / 2, width}) {
    const auto start = Clock::now();
    form.MemoRec->SetWidth(w);
    const int count = form.MemoRec->LineCount();
    std::printf("rewrap to %d pixels: %.1f ms, %d display lines\n", w, Micros(Clock::now() - start) / 1000, count);
  }
}

// One kind of traffic; false when the pane took more memory than allowed.
bool Run(const char* kind, std::size_t limit) {
  std::printf("== %s, the pane's ceiling %zu characters\n", kind, kCeiling);
  TempPrefix prefix;
  Application->Initialize();
  TForm1 form(nullptr);
  form.Show();
  Application->ProcessMessages();
  const long baseKiB = StatusKiB("VmRSS:");
  std::printf("resident before receiving: %ld KiB\n", baseKiB);

  Traffic traffic(std::strcmp(kind, "empty-lines") == 0);
  bool withinMemory = true;
  long peakFullKiB = 0;  // at the ceiling
  std::size_t received = 0;
  const std::size_t timedAt[] = {0, kCeiling / 4, kCeiling, 4 * kCeiling};
  const std::size_t memoryAt[] = {kCeiling / 8, kCeiling, 2 * kCeiling, 4 * kCeiling};
  while (received <= limit) {
    for (std::size_t at : memoryAt)
      if (received == at) {
        const long rssKiB = StatusKiB("VmRSS:");
        const long peakKiB = StatusKiB("VmHWM:");
        const double held = std::min(received, kCeiling);
        const double perByte = (rssKiB - baseKiB) * 1024.0 / held;
        std::printf(
            "%4zu MiB received (%5.3gx the ceiling): resident %ld KiB, peak %ld KiB, %.2f bytes per character "
            "held over the start; pane %d lines\n",
            at / kMiB, static_cast<double>(at) / kCeiling, rssKiB, peakKiB, perByte, form.MemoRec->LineCount());
        withinMemory &= perByte <= kMostBytesPerByte;
        if (at == kCeiling) peakFullKiB = peakKiB;
        if (at > kCeiling && peakKiB > peakFullKiB + (peakFullKiB - baseKiB) / 16) {
          std::printf("FAILED: the peak grew past the ceiling's\n");
          withinMemory = false;
        }
      }
    // Measured after the memory, whose marks the timed reads would pass.
    for (std::size_t at : timedAt)
      if (received == at) ReportAppendTimes(form, traffic, received);
    if (received >= limit) break;
    Receive(form, traffic.Next(kRead));
    received += kRead;
  }
  ReportLookupTimes(form);
  if (!withinMemory) std::printf("FAILED: more than %.0f bytes per character held\n", kMostBytesPerByte);
  return withinMemory;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::size_t limit = argc > 1 ? std::stoul(argv[1]) * kMiB : 4 * kCeiling;
  if (argc > 2) return Run(argv[2], limit) ? 0 : 1;
  bool ok = true;
  for (const char* kind : {"text", "empty-lines"}) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      const bool within = Run(kind, limit);
      std::fflush(stdout);  // _exit leaves stdio alone
      _exit(within ? 0 : 1);
    }
    int status = 0;
    ok &= child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok ? 0 : 1;
}
