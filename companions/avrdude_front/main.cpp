// avrdude (our front): runs the real avrdude and, when a bootloader refuses
// the chip erase, once more with page erase; see front.h.
#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "front.h"
#include "process.h"

namespace {

// Set for the avrdude the front starts: a front that finds it set was
// started by a front, so the avrdude it found is a copy of itself.
constexpr const char* StartedByFront = "QUORVEL_AVRDUDE_FRONT";

#ifdef _WIN32
constexpr const char* AvrdudeFile = "\\avrdude.exe";  // in a folder of PATH
// The avrdude that the setup installs with the front, beside it.
constexpr const char* BroughtAvrdude = "\\avrdude\\avrdude.exe";
constexpr const char* LineEnd = "\r\n";  // the error output is binary, as avrdude's bytes pass
#else
constexpr const char* AvrdudeFile = "/avrdude";
constexpr const char* LineEnd = "\n";
#endif

// A pipe whose ends no program inherits unless it is handed over.
bool OpenPipe(int fds[2]) {
#ifdef _WIN32
  return _pipe(fds, 4096, _O_BINARY | _O_NOINHERIT) == 0;
#else
  return pipe2(fds, O_CLOEXEC) == 0;
#endif
}

// As a shell does while it waits: Ctrl+C (and Ctrl+\, on Windows
// Ctrl+Break) ends avrdude, and the front then reports how it ended.
void IgnoreInterrupts() {
  std::signal(SIGINT, SIG_IGN);
#ifdef _WIN32
  std::signal(SIGBREAK, SIG_IGN);
#else
  std::signal(SIGQUIT, SIG_IGN);
#endif
}

void Say(const std::string& line) {
  const std::string text = line + LineEnd;
  (void)!write(STDERR_FILENO, text.data(), text.size());
}

// QUORVEL_AVRDUDE, else (on Windows) the avrdude brought beside the front,
// else the first avrdude on PATH that is not this program (the front lies in
// a folder that may well be on PATH itself).
std::optional<std::string> RealAvrdude() {
  if (const char* configured = std::getenv("QUORVEL_AVRDUDE"); configured && *configured) return configured;
  const std::optional<std::string> self = process::ProgramFile();
  if (!self) return std::nullopt;
#ifdef _WIN32
  if (const std::optional<std::string> folder = process::ProgramFolder())
    if (const std::string brought = *folder + BroughtAvrdude; process::IsProgramFile(brought)) return brought;
#endif
  return process::FindOnPath([&](const std::string& folder) -> std::optional<std::string> {
    const std::string candidate = folder + AvrdudeFile;
    return process::IsProgramFile(candidate) && !process::IsSameFile(candidate, *self) ? std::optional(candidate)
                                                                                       : std::nullopt;
  });
}

struct Run {
  int exitCode = 0;
  bool refusedErase = false;
};

// Runs avrdude to its end, its error output passed on as it comes.
std::optional<Run> RunAvrdude(const std::string& avrdude, const std::vector<std::string>& args) {
  std::vector<std::string> argv{avrdude};
  argv.insert(argv.end(), args.begin(), args.end());
  int errors[2];
  if (!OpenPipe(errors)) return std::nullopt;
  std::optional<process::Child> child =
      process::Start(argv, {.environment = {std::string(StartedByFront) + "=1"}, .errors = errors[1]});
  const int err = errno;
  close(errors[1]);
  if (!child) {
    close(errors[0]);
    Say("Quorvel: cannot start " + avrdude + ": " + std::strerror(err));
    return std::nullopt;
  }
  avrdudefront::EraseRefusalWatch watch;
  // avrdude's own end, not its error output's, ends the run: a program it
  // left behind may hold that output open for as long as it lives.
  const int exitCode = child
                           ->WaitReading(errors[0],
                                         [&](std::string_view piece) {
                                           (void)!write(STDERR_FILENO, piece.data(), piece.size());
                                           watch.Feed(piece);
                                         })
                           .ShellCode();
  close(errors[0]);
  return Run{exitCode, watch.Seen(exitCode)};
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(STDERR_FILENO, _O_BINARY);
#endif
  if (std::getenv(StartedByFront)) {
    Say("Quorvel: the avrdude found is another copy of this front, not the real avrdude");
    return 127;
  }
  const std::optional<std::string> avrdude = RealAvrdude();
  if (!avrdude) {
    Say("Quorvel: avrdude not found on PATH (install avrdude, or name it in QUORVEL_AVRDUDE)");
    return 127;
  }
  IgnoreInterrupts();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<Run> run = RunAvrdude(*avrdude, args);
  if (run && run->refusedErase && avrdudefront::AllowsPageEraseRetry(args)) {
    Say(avrdudefront::PageEraseNotice);
    args.insert(args.begin(), "-D");
    run = RunAvrdude(*avrdude, args);
  }
  return run ? run->exitCode : 127;
}
