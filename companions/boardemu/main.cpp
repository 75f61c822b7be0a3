// boardemu: an ATmega2560 board on a pseudo-terminal, or on an existing tty
// (--device). Prints the port's path as its first line, then serves until
// SIGTERM or SIGINT.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "board.h"
#include "pseudo_terminal.h"

namespace {

constexpr const char* kUsage =
    "usage: boardemu [--link PATH | --device PATH] [--refuse-erase] [--flash-out FILE] [--greeting TEXT]\n"
    "  --link PATH       also make PATH a link to the port while serving\n"
    "  --device PATH     serve the board's end of an existing tty (a USB gadget's\n"
    "                    /dev/ttyGS0, the far end of a UART) instead of a fresh\n"
    "                    pseudo-terminal; the board resets once, at start\n"
    "  --refuse-erase    answer the chip erase with a failure, as a stock Mega 2560 bootloader\n"
    "  --flash-out FILE  write the 256 KiB flash image to FILE after every session and at exit\n"
    "  --greeting TEXT   the firmware's greeting line (default: Quorvel board emulator ready)\n";

struct Options {
  std::string link;
  std::string device;
  std::string flashOut;
  std::string greeting = "Quorvel board emulator ready";
  bool refuseErase = false;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const bool hasValue = i + 1 < argc;
    if (name == "--refuse-erase")
      options.refuseErase = true;
    else if (name == "--link" && hasValue)
      options.link = argv[++i];
    else if (name == "--device" && hasValue)
      options.device = argv[++i];
    else if (name == "--flash-out" && hasValue)
      options.flashOut = argv[++i];
    else if (name == "--greeting" && hasValue)
      options.greeting = argv[++i];
    else
      return std::nullopt;
  }
  if (!options.link.empty() && !options.device.empty()) return std::nullopt;
  return options;
}

// SIGTERM and SIGINT as a descriptor, so the serving loop can poll for them.
int StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  // Blocked signals stay pending for the descriptor; unblocked, they would end the process before
  // the flash is saved and the link removed.
  sigprocmask(SIG_BLOCK, &set, nullptr);
  return signalfd(-1, &set, SFD_CLOEXEC);
}

// An empty path means that no image was asked for. A failed write is reported but does not stop
// the board.
void SaveFlash(const FlashMemory& flash, const std::string& path) {
  if (!path.empty() && !flash.SaveTo(path)) std::cerr << "boardemu: cannot write " << path << '\n';
}

// Holds the symbolic link for as long as the object lives; with an empty path it does nothing.
class Link {
 public:
  Link(std::string path, const std::string& target) : FPath(std::move(path)) {
    if (FPath.empty()) return;
    unlink(FPath.c_str());  // a link left by an earlier run
    if (symlink(target.c_str(), FPath.c_str()) != 0)
      throw std::runtime_error("cannot link " + FPath + ": " + std::strerror(errno));
  }
  ~Link() {
    if (!FPath.empty()) unlink(FPath.c_str());
  }
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

 private:
  std::string FPath;
};

// The wait for poll in milliseconds: -1 waits for a descriptor alone, 0 returns at once.
int PollTimeout(const Board& board) {
  const auto deadline = board.NextDeadline();
  if (!deadline) return -1;
  const auto now = Board::Clock::now();
  // Also catches the "at once" deadline, time_point::min(), which would overflow in the
  // subtraction below.
  if (*deadline <= now) return 0;
  // Rounded up: with 0.4 ms left, rounding down would give 0 and the loop would spin until the
  // deadline.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count());
}

// Reads errno, so call it straight after the failed call.
[[noreturn]] void Fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + std::strerror(errno)); }

// Runs the board on its end of the line until a stop signal. Only a
// pseudo-terminal shows its users' opens and closes (users); a served device
// has one user, the far end, for the whole run.
void Serve(const BoardEnd& line, PortUsers* users, Board& board, int stopSignal) {
  std::string unsent;
  for (;;) {
    pollfd fds[] = {{stopSignal, POLLIN, 0},
                    {users ? users->Descriptor() : -1, POLLIN, 0},
                    {line.Descriptor(), static_cast<short>(POLLIN | (unsent.empty() ? 0 : POLLOUT)), 0}};
    if (poll(fds, 3, PollTimeout(board)) < 0 && errno != EINTR) Fail("poll");
    if (fds[0].revents) return;
    const auto now = Board::Clock::now();
    // Opens before data: a user's first bytes must find the board reset already.
    for (PortUsers::Change change : users ? users->ReadChanges() : std::vector<PortUsers::Change>{}) {
      if (change == PortUsers::Change::FirstOpened) {
        board.PortOpened(now);
      } else {
        board.PortClosed();
        unsent.clear();
        line.DropUnread();
        line.MakeRaw();
      }
    }
    char buffer[4096];
    const ssize_t got = read(line.Descriptor(), buffer, sizeof buffer);
    if (got > 0)
      unsent += board.Receive({buffer, static_cast<std::size_t>(got)}, now);
    else if (got < 0 && errno != EAGAIN && errno != EINTR)
      Fail("reading the port");
    unsent += board.Tick(now);
    if (!unsent.empty()) {
      const ssize_t sent = write(line.Descriptor(), unsent.data(), unsent.size());
      if (sent > 0)
        unsent.erase(0, static_cast<std::size_t>(sent));
      else if (sent < 0 && errno != EAGAIN && errno != EINTR)
        Fail("writing the port");
    }
  }
}

// Serves a fresh pseudo-terminal, its slave printed and linked for users.
void ServePseudoTerminal(const Options& options, Board& board, int stopSignal) {
  PseudoTerminal pty;
  PortUsers users(pty.SlavePath());
  const Link link(options.link, pty.SlavePath());
  std::cout << pty.SlavePath() << std::endl;
  Serve(pty, &users, board, stopSignal);
}

// Serves an existing tty: the far end is there from the start, so the board
// resets now.
void ServeDevice(const Options& options, Board& board, int stopSignal) {
  const ServedDevice device(options.device);
  std::cout << options.device << std::endl;
  board.PortOpened(Board::Clock::now());
  Serve(device, nullptr, board, stopSignal);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    const int stopSignal = StopSignals();
    Board board(options->greeting + "\r\n", options->refuseErase,
                [&](const FlashMemory& flash) { SaveFlash(flash, options->flashOut); });
    int status = 0;
    try {
      if (options->device.empty())
        ServePseudoTerminal(*options, board, stopSignal);
      else
        ServeDevice(*options, board, stopSignal);
    } catch (const std::exception& error) {
      std::cerr << "boardemu: " << error.what() << '\n';
      status = 1;
    }
    SaveFlash(board.Flash(), options->flashOut);
    return status;
  } catch (const std::exception& error) {
    std::cerr << "boardemu: " << error.what() << '\n';
    return 1;
  }
}
