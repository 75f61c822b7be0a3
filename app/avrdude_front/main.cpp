// avrdude (our front): runs the real avrdude and, when a bootloader refuses
// the chip erase, once more with page erase; see front.h.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "front.h"

extern char** environ;

namespace {

// Set for the avrdude the front starts: a front that finds it set was
// started by a front, so the avrdude it found is a copy of itself.
constexpr const char* StartedByFront = "QUORVEL_AVRDUDE_FRONT";

void Say(const std::string& line) {
  const std::string text = line + "\n";
  (void)!write(STDERR_FILENO, text.data(), text.size());
}

bool IsRunnableFile(const std::string& path, struct stat& st) {
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// QUORVEL_AVRDUDE, else the first avrdude on PATH that is not this program
// (the front lies in a folder that may well be on PATH itself). PATH as the
// program's own search reads it: unset means "/bin:/usr/bin", an empty entry
// names no folder.
std::optional<std::string> RealAvrdude() {
  if (const char* configured = std::getenv("QUORVEL_AVRDUDE"); configured && *configured) return configured;
  struct stat self {};
  if (stat("/proc/self/exe", &self) != 0) return std::nullopt;
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "/bin:/usr/bin";
  for (std::size_t start = 0; start < folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    struct stat st {};
    if (const std::string candidate = folders.substr(start, end - start) + "/avrdude";
        end > start && IsRunnableFile(candidate, st) && !(st.st_dev == self.st_dev && st.st_ino == self.st_ino))
      return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

struct Run {
  int exitCode = 0;
  bool refusedErase = false;
};

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
}

// Runs avrdude to its end, its error output passed on as it comes.
std::optional<Run> RunAvrdude(const std::string& avrdude, const std::vector<std::string>& args) {
  std::vector<std::string> words{avrdude};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(errors[1]);
  if (err != 0) {
    close(errors[0]);
    Say("Quorvel: cannot start " + avrdude + ": " + std::strerror(err));
    return std::nullopt;
  }
  avrdudefront::EraseRefusalWatch watch;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(errors[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    (void)!write(STDERR_FILENO, buffer, got);
    watch.Feed({buffer, static_cast<std::size_t>(got)});
  }
  close(errors[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const int exitCode = ExitCodeOf(status);
  return Run{exitCode, watch.Seen(exitCode)};
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv(StartedByFront)) {
    Say("Quorvel: the avrdude found is another copy of this front, not the real avrdude");
    return 127;
  }
  const std::optional<std::string> avrdude = RealAvrdude();
  if (!avrdude) {
    Say("Quorvel: avrdude not found on PATH (install avrdude, or name it in QUORVEL_AVRDUDE)");
    return 127;
  }
  setenv(StartedByFront, "1", 1);
  // As a shell does while it waits: Ctrl+C ends avrdude, and the front then
  // reports how it ended.
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGQUIT, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<Run> run = RunAvrdude(*avrdude, args);
  if (run && run->refusedErase && avrdudefront::AllowsPageEraseRetry(args)) {
    Say(avrdudefront::PageEraseNotice);
    args.insert(args.begin(), "-D");
    run = RunAvrdude(*avrdude, args);
  }
  return run ? run->exitCode : 127;
}
