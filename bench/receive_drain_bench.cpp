// bench_receive_drain [--seconds S] [--rounds N]: how fast the program takes
// in a port whose board sends as fast as it is taken, beside picocom on the
// same stream. A board on a pseudo-terminal mapped as COM2 sends terminal text
// without pause but for XON/XOFF; in turn (N rounds, default 2), the main
// window (offscreen, its stored settings: 115200 8N1 XON/XOFF, its receive
// buffer, its 300 ms receive timer reading all that waits) and picocom at the
// same settings, writing to a terminal read as fast as it writes, each take it
// for S seconds (default 10) after a second to settle. Reported per run: the
// bytes per second delivered (shown in the pane, written to picocom's
// terminal), what the board sent, and the share of a core used by the
// receiving side. Fails when picocom is missing or the program's best run
// drains slower than picocom's best.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "Unit1.h"
#include "terminal_text.h"
#include "window_on_pty.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration;

struct Options {
  double seconds = 10;
  int rounds = 2;
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--seconds") {
      o.seconds = std::stod(argv[i + 1]);
    } else if (flag == "--rounds") {
      o.rounds = std::stoi(argv[i + 1]);
    } else {
      std::fprintf(stderr, "usage: %s [--seconds S] [--rounds N]\n", argv[0]);
      std::exit(2);
    }
  }
  return o;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    if (access((dirs.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

double Seconds(Clock::duration d) { return duration<double>(d).count(); }

double ClockSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// The board: sends terminal text as fast as the pseudo-terminal takes it,
// pausing on XOFF.
class Flood {
 public:
  explicit Flood(const PtyPort& pty)
      : FPty(pty), FData(TerminalText().Next(1 << 20)), FThread([this](std::stop_token stop) { Run(stop); }) {}

  std::size_t Sent() const { return FSent; }
  // CPU seconds this thread used: not the receiver's.
  double CpuSeconds() {
    clockid_t clock{};
    pthread_getcpuclockid(FThread.native_handle(), &clock);
    return ClockSeconds(clock);
  }

 private:
  void Run(std::stop_token stop) {
    bool paused = false;
    std::size_t at = 0;
    while (!stop.stop_requested()) {
      pollfd p{FPty.Master(), static_cast<short>(POLLIN | (paused ? 0 : POLLOUT)), 0};
      if (poll(&p, 1, 50) <= 0) continue;
      if (p.revents & POLLIN) {
        char bytes[256];
        const ssize_t n = read(FPty.Master(), bytes, sizeof bytes);
        for (ssize_t i = 0; i < n; ++i)
          if (bytes[i] == 19 || bytes[i] == 17) paused = bytes[i] == 19;
      }
      if (!paused && (p.revents & POLLOUT)) {
        // The text is a whole number of lines: going round keeps lines whole.
        const ssize_t n = write(FPty.Master(), FData.data() + at, std::min<std::size_t>(65536, FData.size() - at));
        if (n > 0) {
          at = (at + static_cast<std::size_t>(n)) % FData.size();
          FSent += static_cast<std::size_t>(n);
        }
      }
    }
  }

  const PtyPort& FPty;
  const std::string FData;
  std::atomic<std::size_t> FSent{0};
  std::jthread FThread;
};

// A receiver's count and CPU time, and the board's, at one moment.
struct Mark {
  Clock::time_point when;
  std::size_t delivered, sent;
  double cpu;
};

double Report(const char* who, const Mark& a, const Mark& b) {
  const double s = Seconds(b.when - a.when);
  const double rate = (b.delivered - a.delivered) / s;
  std::printf("%-8s delivered %6.2f MB/s (board sent %6.2f MB/s), receiving side using %3.0f%% of a core\n", who,
              rate / 1e6, (b.sent - a.sent) / s / 1e6, 100 * (b.cpu - a.cpu) / s);
  std::fflush(stdout);
  return rate;
}

// Runs the window's own loop until `at`.
void RunUntil(Clock::time_point at) {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(at - Clock::now()), &loop, &QEventLoop::quit);
  loop.exec();
}

double DrainQuorvel(TForm1& form, const PtyPort& board, const Options& o) {
  form.ButtonConnect->Click();
  if (!form.Serial1->Active()) {
    std::fprintf(stderr, "COM2 did not open\n");
    std::exit(1);
  }
  Flood flood(board);
  // The process's CPU but the board's thread: the port engine and the window.
  auto mark = [&] {
    return Mark{Clock::now(), static_cast<std::size_t>(form.ReceivedCount()), flood.Sent(),
                ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - flood.CpuSeconds()};
  };
  const auto start = Clock::now() + std::chrono::seconds(1);
  RunUntil(start);
  const Mark a = mark();
  RunUntil(start + std::chrono::duration_cast<Clock::duration>(duration<double>(o.seconds)));
  const Mark b = mark();
  form.ButtonConnect->Click();
  return Report("Quorvel", a, b);
}

double ProcessCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  // utime and stime are fields 14 and 15; the name (2) holds no spaces here.
  for (int i = 1; i < 14; ++i) stat >> field;
  long utime = 0, stime = 0;
  stat >> utime >> stime;
  return static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
}

double DrainPicocom(const PtyPort& board, const Options& o) {
  PtyPort terminal;
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int tty = open(terminal.SlavePath().c_str(), O_RDWR);
    for (int fd : {0, 1, 2}) dup2(tty, fd);
    execlp("picocom", "picocom", "--baud", "115200", "--databits", "8", "--parity", "n", "--stopbits", "1", "--flow",
           "x", "--nolock", "--quiet", board.SlavePath().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The terminal: reads all picocom writes, as fast as it writes.
  std::atomic<std::size_t> shown{0};
  std::jthread reader([&](std::stop_token stop) {
    char bytes[65536];
    while (!stop.stop_requested()) {
      pollfd p{terminal.Master(), POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = read(terminal.Master(), bytes, sizeof bytes);
      if (n > 0) shown += static_cast<std::size_t>(n);
    }
  });
  Flood flood(board);
  auto mark = [&] { return Mark{Clock::now(), shown.load(), flood.Sent(), ProcessCpuSeconds(pid)}; };
  const auto start = Clock::now() + std::chrono::seconds(1);
  std::this_thread::sleep_until(start);
  const Mark a = mark();
  std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(duration<double>(o.seconds)));
  const Mark b = mark();
  int status = 0;
  const bool running = waitpid(pid, &status, WNOHANG) == 0;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  if (!running || b.delivered == 0) {
    std::fprintf(stderr, "picocom ended early or showed nothing (exit status %d)\n", status);
    std::exit(1);
  }
  return Report("picocom", a, b);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const Options o = ParseOptions(argc, argv);
  if (!OnPath("picocom")) {
    std::fprintf(stderr, "picocom is not installed (Debian: apt-get install picocom); it is the yardstick here\n");
    return 1;
  }
  WindowOnPty window;
  TForm1& form = window.form;
  PtyPort& board = window.board;
  Application->ProcessMessages();
  std::printf("receive buffer setting %d bytes; %.0f s per run\n", form.Serial1->BufSizeRec(), o.seconds);
  double quorvel = 0, picocom = 0;
  for (int round = 0; round < o.rounds; ++round) {
    quorvel = std::max(quorvel, DrainQuorvel(form, board, o));
    board.Drain(std::chrono::milliseconds(50));
    picocom = std::max(picocom, DrainPicocom(board, o));
    board.Drain(std::chrono::milliseconds(50));
  }
  std::printf("best: Quorvel %.2f MB/s, picocom %.2f MB/s (%.2f times)\n", quorvel / 1e6, picocom / 1e6,
              quorvel / picocom);
  if (quorvel < picocom) {
    std::printf("FAILED: Quorvel drains slower than picocom\n");
    return 1;
  }
  return 0;
}
