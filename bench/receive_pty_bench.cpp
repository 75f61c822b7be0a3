// bench_receive_pty [--seconds S] [--rxbuf BYTES] [--rates R,R,...]: the main
// window, started as the program starts it (offscreen), connected to a board
// on a pseudo-terminal mapped as COM2. For each rate (bytes per second;
// default 11520, 46080, 92160 and 200000, the line speeds of 115200, 460800,
// 921600 and 2000000 baud) the board sends numbered 64-byte lines paced at that
// rate for S seconds (default 20), honouring the XON/XOFF flow control that
// Serial1 uses, while the window runs its own event loop and receive timer.
// Reported per rate: the bytes per second shown in the pane over the target,
// how far the pane lagged behind the board at the end, whether every line
// arrived once and in order, and how long the GUI thread kept a 10 ms timer
// waiting (and how much of that it was working). During the last run a user
// presses a key in the send pane 100 times and clicks the menu bar's first
// menu 100 times; reported are the times from the key press to its byte at
// the board and from the click to the menu showing (median, the time 99 of
// 100 stay within, maximum). --rxbuf sets Serial1's receive
// buffer (the settings dialog's "Empfangspuffer") before connecting.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Unit1.h"
#include "shown_text.h"
#include "terminal_text.h"
#include "vclqt.h"
#include "window_on_pty.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  double seconds = 20;
  int rxbuf = 0;  // 0: the stored setting
  std::vector<long> rates{11520, 46080, 92160, 200000};
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--seconds")
      o.seconds = std::stod(argv[i + 1]);
    else if (flag == "--rxbuf")
      o.rxbuf = std::stoi(argv[i + 1]);
    else if (flag == "--rates") {
      o.rates.clear();
      std::stringstream list(argv[i + 1]);
      for (std::string rate; std::getline(list, rate, ',');) o.rates.push_back(std::stol(rate));
    } else {
      std::fprintf(stderr, "usage: %s [--seconds S] [--rxbuf BYTES] [--rates R,R,...]\n", argv[0]);
      std::exit(2);
    }
  }
  return o;
}

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of the calling thread: tells the GUI thread's own work from the
// time it waited for a core on a busy machine.
double ThreadCpuMillis() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The board: sends data paced at rate bytes per second until the deadline,
// pausing on XOFF; notes when each typed 'k' arrives.
class Board {
 public:
  Board(const PtyPort& pty, const std::string& data, long rate, Clock::time_point start, Clock::time_point end)
      : FPty(pty), FData(data), FRate(rate), FStart(start), FEnd(end), FThread([this](std::stop_token stop) {
          Run(stop);
        }) {}

  std::size_t Written() const { return FWritten; }
  std::vector<Clock::time_point> Keys() {
    std::lock_guard lock(FMutex);
    return FKeys;
  }

 private:
  void Run(std::stop_token stop) {
    bool paused = false;
    std::size_t written = 0;
    while (!stop.stop_requested()) {
      const auto now = Clock::now();
      const double elapsed = std::chrono::duration<double>(std::min(now, FEnd) - FStart).count();
      const auto due = std::min(FData.size(), static_cast<std::size_t>(elapsed * FRate));
      const bool send = !paused && written < due && now < FEnd;
      pollfd p{FPty.Master(), static_cast<short>(POLLIN | (send ? POLLOUT : 0)), 0};
      if (poll(&p, 1, send ? 50 : 2) <= 0) continue;
      if (p.revents & POLLIN) Read(paused);
      if (send && (p.revents & POLLOUT)) {
        const ssize_t n = write(FPty.Master(), FData.data() + written, std::min<std::size_t>(4096, due - written));
        if (n > 0) FWritten = written += static_cast<std::size_t>(n);
      }
    }
  }

  void Read(bool& paused) {
    char bytes[256];
    const ssize_t n = read(FPty.Master(), bytes, sizeof bytes);
    const auto now = Clock::now();
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == 19) paused = true;
      if (bytes[i] == 17) paused = false;
      if (bytes[i] == 'k') {
        std::lock_guard lock(FMutex);
        FKeys.push_back(now);
      }
    }
  }

  const PtyPort& FPty;
  const std::string& FData;
  const long FRate;
  const Clock::time_point FStart, FEnd;
  std::atomic<std::size_t> FWritten{0};
  std::mutex FMutex;
  std::vector<Clock::time_point> FKeys;  // guarded by FMutex
  std::jthread FThread;
};

// A user who, count times evenly over the given time, presses 'k' in the send
// pane and, half-way to the next key, clicks the first menu of the menu bar.
class User {
 public:
  User(QWidget* pane, QMenuBar* bar, int count, Clock::duration within)
      // The devices the events name are made here, in the GUI thread.
      : FKeyboard(QInputDevice::primaryKeyboard()),
        FMouse(QPointingDevice::primaryPointingDevice()),
        FThread([=, this](std::stop_token stop) {
          const QPointF menu = bar->actionGeometry(bar->actions().at(0)).center();
          for (int i = 0; i < count && !stop.stop_requested(); ++i) {
            std::this_thread::sleep_for(within / count / 2);
            Note(FKeyPressed);
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
              QCoreApplication::postEvent(
                  pane, new QKeyEvent(type, Qt::Key_K, Qt::NoModifier, 0, 0, 0, "k", false, 1, FKeyboard));
            std::this_thread::sleep_for(within / count / 2);
            Note(FMenuClicked);
            QCoreApplication::postEvent(bar, new QMouseEvent(QEvent::MouseButtonPress, menu, bar->mapToGlobal(menu),
                                                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, FMouse));
            QCoreApplication::postEvent(bar, new QMouseEvent(QEvent::MouseButtonRelease, menu, bar->mapToGlobal(menu),
                                                             Qt::LeftButton, Qt::NoButton, Qt::NoModifier, FMouse));
          }
        }) {}

  // After the user is done.
  std::vector<Clock::time_point> KeysPressed() { return Done(FKeyPressed); }
  std::vector<Clock::time_point> MenusClicked() { return Done(FMenuClicked); }

 private:
  std::vector<Clock::time_point> Done(const std::vector<Clock::time_point>& when) {
    if (FThread.joinable()) FThread.join();
    std::lock_guard lock(FMutex);
    return when;
  }
  void Note(std::vector<Clock::time_point>& when) {
    std::lock_guard lock(FMutex);
    when.push_back(Clock::now());
  }

  const QInputDevice* FKeyboard;
  const QPointingDevice* FMouse;
  std::mutex FMutex;
  std::vector<Clock::time_point> FKeyPressed, FMenuClicked;  // guarded by FMutex
  std::jthread FThread;
};

// Notes when a menu shows and closes it again, as a user would with Escape.
class MenuWatch : public QObject {
 public:
  explicit MenuWatch(QMenu* menu) : FMenu(menu) { menu->installEventFilter(this); }
  ~MenuWatch() override { FMenu->removeEventFilter(this); }
  const std::vector<Clock::time_point>& Shown() const { return FShown; }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      FShown.push_back(Clock::now());
      QTimer::singleShot(0, FMenu, [menu = FMenu] { menu->hide(); });
    }
    return false;
  }

 private:
  QMenu* FMenu;
  std::vector<Clock::time_point> FShown;
};

// For each click, the time to the first showing after it and before the next
// click; a click that closed a menu still open shows none.
std::vector<double> ClickLatencies(const std::vector<Clock::time_point>& clicks,
                                   const std::vector<Clock::time_point>& shows) {
  std::vector<double> latencies;
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    const auto shown = std::lower_bound(shows.begin(), shows.end(), clicks[i]);
    if (shown != shows.end() && (i + 1 == clicks.size() || *shown < clicks[i + 1]))
      latencies.push_back(Millis(*shown - clicks[i]));
  }
  return latencies;
}

struct Percentiles {
  double median, p99, max;
};

Percentiles Of(std::vector<double> v) {
  if (v.empty()) return {0, 0, 0};
  std::sort(v.begin(), v.end());
  // p99: the value that 99 of 100 stay within.
  return {v[v.size() / 2], v[(v.size() * 99 + 99) / 100 - 1], v.back()};
}

// One paced stream through the window; false when a line was lost, doubled or
// out of order.
bool RunRate(TForm1& form, const PtyPort& board, long rate, const Options& o, bool typing) {
  board.Drain(std::chrono::milliseconds(50));
  form.ButtonConnect->Click();
  if (!form.Serial1->Active()) {
    std::fprintf(stderr, "COM2 did not open\n");
    std::exit(1);
  }
  const std::string data = TerminalText().Next(static_cast<std::size_t>(rate * o.seconds));
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
  Board sender(board, data, rate, start, end);
  auto* bar = static_cast<QMenuBar*>(form.MainMenu1->Bar());
  MenuWatch menu(bar->actions().at(0)->menu());
  std::unique_ptr<User> user;
  if (typing) user = std::make_unique<User>(vcl::WidgetOf(form.MemoTrm), bar, 100, (end - start) * 9 / 10);

  // The GUI thread runs the window's own loop; a 10 ms timer notes how long
  // it waits, another watches the progress.
  QEventLoop loop;
  std::vector<double> timerWaits, timerWork;
  auto lastTick = Clock::now();
  double lastCpu = ThreadCpuMillis();
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    const double cpu = ThreadCpuMillis();
    if (now < end) {
      timerWaits.push_back(Millis(now - lastTick) - 10);
      timerWork.push_back(cpu - lastCpu);
    }
    lastTick = now;
    lastCpu = cpu;
  });
  tick.start(10);
  std::int32_t shownAtEnd = -1;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    if (now >= end && shownAtEnd < 0) shownAtEnd = form.ReceivedCount();
    const bool drained = shownAtEnd >= 0 && static_cast<std::size_t>(form.ReceivedCount()) == sender.Written();
    if (drained || now > end + std::chrono::seconds(60)) loop.quit();
  });
  watch.start(20);
  loop.exec();

  const std::size_t written = sender.Written();
  const double due =
      static_cast<double>(std::min<std::size_t>(data.size(), static_cast<std::size_t>(rate * o.seconds)));
  const bool inOrder = form.MemoRec->Text() == ShownText(data.substr(0, written));
  std::printf(
      "%7ld bytes/s for %.0f s: shown %.0f bytes/s = %.3f of target; lag at the end %.2f s "
      "(board sent %zu of %.0f due); every line once and in order: %s; "
      "GUI 10 ms timer waited p99 %.1f ms, max %.1f ms (GUI thread working between ticks: p99 %.1f ms, "
      "max %.1f ms)\n",
      rate, o.seconds, shownAtEnd / o.seconds, shownAtEnd / o.seconds / rate, (due - shownAtEnd) / rate, written, due,
      inOrder ? "yes" : "NO", Of(timerWaits).p99, Of(timerWaits).max, Of(timerWork).p99, Of(timerWork).max);
  if (user) {
    const std::vector<Clock::time_point> pressed = user->KeysPressed();
    const std::vector<Clock::time_point> arrived = sender.Keys();
    // Keys reach the board in the order they were pressed.
    std::vector<double> keyTimes;
    for (std::size_t i = 0; i < std::min(pressed.size(), arrived.size()); ++i)
      keyTimes.push_back(Millis(arrived[i] - pressed[i]));
    const Percentiles keys = Of(keyTimes);
    std::printf(
        "        keys pressed %zu, at the board %zu: key to port median %.1f ms, p99 %.1f ms, max %.1f ms; "
        "within 50 ms: %zd\n",
        pressed.size(), keyTimes.size(), keys.median, keys.p99, keys.max,
        std::count_if(keyTimes.begin(), keyTimes.end(), [](double t) { return t <= 50; }));
    const std::vector<Clock::time_point> clicked = user->MenusClicked();
    const std::vector<double> menuTimes = ClickLatencies(clicked, menu.Shown());
    const Percentiles menus = Of(menuTimes);
    std::printf(
        "        menu clicked %zu, shown %zu: click to menu shown median %.1f ms, p99 %.1f ms, max %.1f ms; "
        "within 100 ms: %zd\n",
        clicked.size(), menuTimes.size(), menus.median, menus.p99, menus.max,
        std::count_if(menuTimes.begin(), menuTimes.end(), [](double t) { return t <= 100; }));
  }
  form.ButtonConnect->Click();
  return inOrder;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const Options o = ParseOptions(argc, argv);
  WindowOnPty window;
  TForm1& form = window.form;
  PtyPort& board = window.board;
  if (o.rxbuf > 0) form.Serial1->SetBufSizeRec(o.rxbuf);
  Application->ProcessMessages();
  std::printf("receive buffer %d bytes\n", form.Serial1->BufSizeRec());
  bool allInOrder = true;
  for (long rate : o.rates) allInOrder &= RunRate(form, board, rate, o, rate == o.rates.back());
  return allInOrder ? 0 : 1;
}
