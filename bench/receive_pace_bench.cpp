// bench_receive_pace [--seconds S] [--rates R,...]: the main window (its stored
// settings: 115200 8N1 XON/XOFF, its receive buffer, its 300 ms receive timer)
// taking in a board on COM2, the same on both builds: on Linux a
// pseudo-terminal in a prefix of its own, on Windows (under
// tests/wine/under-wine) the harness's first cable. Per rate (default 92160
// and 200000 B/s) the board sends terminal text on schedule, about every
// 10 ms; a board held back by the line (flow control, a full queue) skips
// what it could not send, so the share shown is what the window kept pace
// with. Then a board that sends as fast as it is taken: the drain rate. Each
// run: S seconds (default 5) after a second to settle, with the process's
// processor time per MiB shown (the window and the board's thread together).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Serial.h"
#include "Unit1.h"
#include "cpu_time.h"
#include "terminal_text.h"
#ifdef _WIN32
#include "windows/mapped_ports.h"
#else
#include "pty_port.h"
#include "temp_prefix.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Options {
  double seconds = 5;
  std::vector<double> rates{92160, 200000};
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--seconds") {
      o.seconds = std::stod(argv[i + 1]);
    } else if (flag == "--rates") {
      o.rates.clear();
      std::stringstream list(argv[i + 1]);
      for (std::string rate; std::getline(list, rate, ',');) o.rates.push_back(std::stod(rate));
    } else {
      std::fprintf(stderr, "usage: %s [--seconds S] [--rates R,...]\n", argv[0]);
      std::exit(2);
    }
  }
  return o;
}

// The window's board on COM2, as each build has it.
#ifdef _WIN32
struct Board {
  MappedPorts ports{1, 2};
  PtyPort& port = ports.Board(2);
};
#else
struct Board {
  Board() {
    prefix.Link("com2", port.SlavePath());
    ProbePorts();
  }
  TempPrefix prefix;
  PtyPort port;
};
#endif

// Runs the window's waiting messages, then waits briefly for more.
void Pump() {
  Application->ProcessMessages();
#ifdef _WIN32
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
#else
  std::this_thread::sleep_for(milliseconds(1));
#endif
}

void RunUntil(Clock::time_point at) {
  while (Clock::now() < at) Pump();
}

// The board's thread: a paced stream (rate > 0) or a flood (rate 0).
class Sender {
 public:
  Sender(const PtyPort& port, double rate)
      : FThread([this, &port, rate] {
          TerminalText text;
          // What the schedule allows now; a board held back longer than 100 ms
          // (a poll's third) skips the rest, as a board that must not fall
          // behind does. (Under Wine a 10 ms sleep may take several.)
          double credit = 0;
          auto last = Clock::now();
          while (!FStop) {
            if (rate <= 0) {
              port.Send(text.Next(65536));
              FSent += 65536;
              continue;
            }
            std::this_thread::sleep_for(milliseconds(10));
            const auto now = Clock::now();
            credit = std::min(credit + rate * std::chrono::duration<double>(now - last).count(), rate * 0.1);
            last = now;
            const auto bytes = static_cast<std::size_t>(credit);
            port.Send(text.Next(bytes));
            credit -= static_cast<double>(bytes);
            FSent += bytes;
          }
          FEnded = true;
        }) {}
  ~Sender() { FThread.join(); }
  std::size_t Sent() const { return FSent; }
  // Asks the board to stop; its last send ends once the window took it.
  void Stop() { FStop = true; }
  bool Ended() const { return FEnded; }

 private:
  std::atomic<bool> FStop{false};
  std::atomic<bool> FEnded{false};
  std::atomic<std::size_t> FSent{0};
  std::thread FThread;
};

struct Run {
  double shownPerSecond, sentPerSecond, cpuPerMiB;
};

// The first tick after `at` that shows bytes: when, and the count then. Runs
// are measured between two such ticks, so the 300 ms poll does not cut one.
struct Mark {
  Clock::time_point at;
  double shown, sent, cpu;
};

Mark NextShowingTick(TForm1& form, const Sender& sender, Clock::time_point at) {
  RunUntil(at);
  const std::int32_t before = form.ReceivedCount();
  while (form.ReceivedCount() == before && Clock::now() < at + std::chrono::seconds(10)) Pump();
  return {Clock::now(), static_cast<double>(form.ReceivedCount()), static_cast<double>(sender.Sent()),
          ProcessCpuSeconds()};
}

Run Measure(TForm1& form, const PtyPort& port, double rate, const Options& o) {
  form.ButtonConnect->Click();
  if (!form.Serial1->Active()) {
    std::fprintf(stderr, "COM2 did not open\n");
    std::exit(1);
  }
  Run run{};
  {
    Sender sender(port, rate);
    const Mark a = NextShowingTick(form, sender, Clock::now() + std::chrono::seconds(1));
    const Mark b = NextShowingTick(
        form, sender, a.at + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds)));
    const double seconds = std::chrono::duration<double>(b.at - a.at).count();
    const double shown = b.shown - a.shown;
    run = {shown / seconds, (b.sent - a.sent) / seconds, (b.cpu - a.cpu) / std::max(shown / 1048576.0, 1e-9)};
    sender.Stop();
    while (!sender.Ended()) Pump();
  }
  form.ButtonConnect->Click();  // "&Trennen"
  port.Drain(milliseconds(100));
  return run;
}

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
  const Options o = ParseOptions(argc, argv);
  Board board;
  Application->Initialize();
  TForm1 form(nullptr);
  form.Show();
  Application->ProcessMessages();
#ifdef _WIN32
  const char* host = "Windows";
#else
  const char* host = "Linux";
#endif
  std::printf("%s: receive buffer setting %d bytes; %.0f s per run\n", host, form.Serial1->BufSizeRec(), o.seconds);
  std::printf("%10s %12s %12s %8s %12s\n", "rate B/s", "shown B/s", "board B/s", "share", "CPU s/MiB");
  for (const double rate : o.rates) {
    const Run r = Measure(form, board.port, rate, o);
    std::printf("%10.0f %12.0f %12.0f %8.3f %12.3f\n", rate, r.shownPerSecond, r.sentPerSecond, r.shownPerSecond / rate,
                r.cpuPerMiB);
  }
  const Run drain = Measure(form, board.port, 0, o);
  std::printf("%10s %12.0f %12.0f %8s %12.3f\n", "drain", drain.shownPerSecond, drain.sentPerSecond, "",
              drain.cpuPerMiB);
  return 0;
}
