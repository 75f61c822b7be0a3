// bench_receive_pty [MiB]: a board pushes 16 MiB (or the given amount) of
// terminal text through a pseudo-terminal mapped as COM2 into the running main
// window, which receives it as its timer handler does, polled back to back.
// The board honours the XON/XOFF flow control that Serial1 uses. Reports bytes
// per second and the peak memory (VmHWM) per received byte.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "Unit1.h"
#include "pty_port.h"
#include "temp_prefix.h"
#include "terminal_text.h"

namespace {

long PeakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// The board side: writes while the port has not sent XOFF.
void Push(const PtyPort& board, const std::string& data, std::atomic<bool>& stop) {
  bool paused = false;
  std::size_t done = 0;
  while (done < data.size() && !stop) {
    pollfd p{board.Master(), static_cast<short>(POLLIN | (paused ? 0 : POLLOUT)), 0};
    if (poll(&p, 1, 50) <= 0) continue;
    if (p.revents & POLLIN) {
      char control[64];
      const ssize_t n = read(board.Master(), control, sizeof control);
      for (ssize_t i = 0; i < n; ++i) {
        if (control[i] == 19) paused = true;
        if (control[i] == 17) paused = false;
      }
    }
    if (!paused && (p.revents & POLLOUT)) {
      const ssize_t n = write(board.Master(), data.data() + done, std::min<std::size_t>(4096, data.size() - done));
      if (n > 0) done += static_cast<std::size_t>(n);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::size_t bytes = (argc > 1 ? std::stoul(argv[1]) : 16) << 20;
  TempPrefix prefix;
  PtyPort board;
  prefix.Link("com2", board.SlavePath());
  ProbePorts();
  Application->Initialize();
  TForm1 form(nullptr);
  form.Show();
  form.ButtonConnect->Click();
  if (!form.Serial1->Active()) {
    std::fprintf(stderr, "COM2 did not open\n");
    return 1;
  }
  Application->ProcessMessages();
  const long peakBefore = PeakKiB();
  const std::string data = Lines(bytes);

  std::atomic<bool> stop{false};
  const auto start = std::chrono::steady_clock::now();
  std::thread writer(Push, std::cref(board), std::cref(data), std::ref(stop));
  const auto deadline = start + std::chrono::minutes(10);
  while (static_cast<std::size_t>(form.ReceivedCount()) < bytes && std::chrono::steady_clock::now() < deadline) {
    form.Timer1rxTimer(nullptr);
    Application->ProcessMessages();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  stop = true;
  writer.join();

  const long peakAfter = PeakKiB();
  const std::size_t received = static_cast<std::size_t>(form.ReceivedCount());
  std::printf("received %zu of %zu bytes in %.2f s: %.2f MB/s (%.0f bytes/s)\n", received, bytes, seconds,
              received / seconds / 1e6, received / seconds);
  std::printf("receive pane: %d lines for %zu sent\n", form.MemoRec->LineCount(), bytes / 64);
  std::printf("peak memory (VmHWM): %ld KiB before, %ld KiB after: %.2f bytes per received byte "
              "(%.2f over the start)\n",
              peakBefore, peakAfter, peakAfter * 1024.0 / received, (peakAfter - peakBefore) * 1024.0 / received);
  return received == bytes ? 0 : 1;
}
