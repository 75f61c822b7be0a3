// bench_receive_pane [MiB]: fills the main window's receive pane with up to
// 256 MiB (or the given amount) of terminal text, 64-byte lines, through the
// receive routine's text path (normalising, appending, counting lines,
// scrolling) in 4 KiB reads, repainting after each. Reports the resident
// memory per received byte at 16, 64 and 256 MiB, and the time per 4 KiB
// read (median, 99th percentile, maximum over 500 reads) with 0, 32 and
// 256 MiB already in the pane.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Unit1.h"
#include "temp_prefix.h"
#include "terminal_text.h"

namespace {

constexpr std::size_t kMiB = 1 << 20;
constexpr std::size_t kRead = 4096;

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}

void Receive(TForm1& form, const std::string& read) {
  form.AppendReceived(read);
  Application->ProcessMessages();
}

void ReportAppendTimes(TForm1& form, TerminalText& text, std::size_t& received) {
  std::vector<double> micros;
  for (int i = 0; i < 500; ++i) {
    const std::string read = text.Next(kRead);
    const auto start = std::chrono::steady_clock::now();
    Receive(form, read);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    received += kRead;
  }
  std::sort(micros.begin(), micros.end());
  std::printf("append 4 KiB with %4zu MiB in the pane: median %7.1f us, p99 %7.1f us, max %7.1f us\n",
              (received - 500 * kRead) / kMiB, micros[250], micros[494], micros.back());
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::size_t limit = (argc > 1 ? std::stoul(argv[1]) : 256) * kMiB;
  TempPrefix prefix;
  Application->Initialize();
  TForm1 form(nullptr);
  form.Show();
  Application->ProcessMessages();
  const long baseKiB = StatusKiB("VmRSS:");
  std::printf("resident before receiving: %ld KiB\n", baseKiB);

  TerminalText text;
  std::size_t received = 0;
  const std::size_t timedAt[] = {0, 32 * kMiB, 256 * kMiB};
  const std::size_t memoryAt[] = {16 * kMiB, 64 * kMiB, 256 * kMiB};
  while (received <= limit) {
    for (std::size_t at : memoryAt)
      if (received == at) {
        const long rssKiB = StatusKiB("VmRSS:");
        std::printf(
            "%4zu MiB received: resident %ld KiB, %.2f bytes per received byte over the start "
            "(%.2f in all); peak %ld KiB; pane %d lines\n",
            at / kMiB, rssKiB, (rssKiB - baseKiB) * 1024.0 / received, rssKiB * 1024.0 / received, StatusKiB("VmHWM:"),
            form.MemoRec->LineCount());
      }
    // Measured after the memory, whose marks the timed reads would pass.
    for (std::size_t at : timedAt)
      if (received == at) ReportAppendTimes(form, text, received);
    if (received == limit) break;
    Receive(form, text.Next(kRead));
    received += kRead;
  }
  return 0;
}
