/*
 * Starts programs with fork and exec and follows them to their end with waitpid. Start and
 * StartDetached prepare a Launch before forking, then hand ForkReporting what the new process is
 * to run; a failure there comes back through a pipe as an errno. Child holds the process id, and
 * once FEnding is set no call waits for or signals that id again, since the system may have given
 * it to another process.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/pidfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

#include "process.h"

extern char** environ;

namespace process {
namespace {

using namespace std::chrono_literals;

constexpr const char* DefaultSearchPath = "/bin:/usr/bin";  // execvp's when PATH is unset

// Everything the new process needs, made before the fork: between fork and
// exec only async-signal-safe calls may run (other threads may hold locks).
class Launch {
 public:
  // FArgs and FEnv point into the strings of FArgv and FEnvironment, so these must not change
  // afterwards, and a copied Launch would still point into the original. The options are held by
  // reference and must outlive the object.
  Launch(const std::vector<std::string>& argv, const Options& options)
      : FArgv(argv),
        FEnvironment(options.environment.empty() ? std::vector<std::string>() : Environment(options)),
        FOptions(options) {
    for (std::string& arg : FArgv) FArgs.push_back(arg.data());
    FArgs.push_back(nullptr);
    for (std::string& entry : FEnvironment) FEnv.push_back(entry.data());
    FEnv.push_back(nullptr);
  }

  // In the new process: never returns; a failure goes to report as errno.
  [[noreturn]] void Become(int report) const {
    int fds[3] = {FOptions.input, FOptions.output, FOptions.errors};
    // Moved above 2 first, so that no dup2 below overwrites a source still needed.
    for (int& fd : fds)
      if (fd >= 0 && fd <= 2 && (fd = fcntl(fd, F_DUPFD_CLOEXEC, 3)) < 0) Fail(report);
    // dup2 leaves the target open across the exec, while the copies from 3 up are closed by it.
    // With output 2 and errors 1 the copies may be 3 and 4, and the two streams end up swapped.
    for (int target = 0; target < 3; ++target)
      if (fds[target] >= 0 && dup2(fds[target], target) < 0) Fail(report);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    // An exec keeps ignored signals ignored, hence this loop; SIGKILL and SIGSTOP refuse the call,
    // which does no harm. The mask is cleared afterwards, so that a signal it held back cannot run
    // one of the caller's handlers here.
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (FOptions.ownSession) setsid();
    // The folder is entered before the exec, so a relative argv[0] is looked up from the working
    // folder, not from the caller's.
    if (!FOptions.workingFolder.empty() && chdir(FOptions.workingFolder.c_str()) != 0) Fail(report);
    execve(FArgs[0], FArgs.data(), FEnvironment.empty() ? environ : FEnv.data());
    Fail(report);
  }

  // errno is saved first because write may change it. _exit skips the exit handlers and the
  // unflushed stdio buffers copied from the caller, which would otherwise take effect twice.
  [[noreturn]] static void Fail(int report) {
    const int err = errno;
    (void)!write(report, &err, sizeof err);
    _exit(127);
  }

 private:
  // The caller's environment with the options' entries set over it.
  static std::vector<std::string> Environment(const Options& options) {
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
      const std::string inherited = *entry;
      if (std::none_of(options.environment.begin(), options.environment.end(),
                       [&](const std::string& set) { return nameOf(set) == nameOf(inherited); }))
        entries.push_back(inherited);
    }
    entries.insert(entries.end(), options.environment.begin(), options.environment.end());
    return entries;
  }

  std::vector<std::string> FArgv, FEnvironment;
  std::vector<char*> FArgs, FEnv;
  const Options& FOptions;
};

pid_t WaitFor(pid_t id, int& status, int flags) {
  pid_t got;
  while ((got = waitpid(id, &status, flags)) < 0 && errno == EINTR) {
  }
  return got;
}

// Forks; the new process runs start with the write end of a close-on-exec
// pipe, which stays empty when the exec succeeds. Gives the new process's id
// and the errno it reported (0: none); -1 when the fork failed.
template <typename Start>
std::pair<pid_t, int> ForkReporting(const Start& start) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {-1, errno};
  const pid_t id = fork();
  if (id == 0) {
    close(report[0]);
    start(report[1]);
  }
  const int forkError = errno;
  // The caller's own write end must go before the read, or the read would never see the end of the
  // pipe. A successful exec closes the last write end, so the read gives 0 and err stays 0.
  close(report[1]);
  int err = 0;
  if (id > 0)
    while (read(report[0], &err, sizeof err) < 0 && errno == EINTR) {
    }
  close(report[0]);
  return {id, id < 0 ? forkError : err};
}

}  // namespace

Child::Child(Child&& other) noexcept : FId(std::exchange(other.FId, -1)), FEnding(other.FEnding) {}

// The program held so far moves into gone, whose destructor kills and reaps it at the end of the
// block if it still runs. The other object is left with id -1, so its destructor does nothing.
Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    Child gone(std::move(*this));
    FId = std::exchange(other.FId, -1);
    FEnding = other.FEnding;
  }
  return *this;
}

Child::~Child() {
  if (FId >= 0 && !FEnding) WaitOrKill(std::chrono::steady_clock::now());
}

void Child::Reaped(int status) {
  FEnding = WIFEXITED(status) ? Ending{WEXITSTATUS(status), 0} : Ending{std::nullopt, WTERMSIG(status)};
}

bool Child::Running() {
  int status = 0;
  if (FEnding || FId < 0) return false;
  const pid_t got = WaitFor(FId, status, WNOHANG);
  if (got == 0) return true;
  if (got == FId)
    Reaped(status);
  else
    FEnding = Ending{};  // reaped elsewhere: how it ended is lost
  return false;
}

Ending Child::Wait() {
  int status = 0;
  if (!FEnding && FId >= 0 && WaitFor(FId, status, 0) == FId) Reaped(status);
  return FEnding.value_or(Ending{});
}

Ending Child::WaitReading(int fd, const std::function<void(std::string_view)>& each) {
  char buffer[4096];
  const auto readPiece = [&](std::size_t most) {
    ssize_t got;
    while ((got = read(fd, buffer, std::min(most, sizeof buffer))) < 0 && errno == EINTR) {
    }
    if (got > 0) each({buffer, static_cast<std::size_t>(got)});
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  };
  // The process's end as a descriptor beside the pipe: poll wakes for either.
  const int ended = FEnding || FId < 0 ? -1 : pidfd_open(FId, 0);
  pollfd watched[2] = {{fd, POLLIN, 0}, {ended, POLLIN, 0}};
  for (;;) {
    if (poll(watched, ended < 0 ? 1 : 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[0].revents && readPiece(sizeof buffer) == 0) break;  // every writer gone
    if (watched[1].revents) {
      // The amount held is asked for once and no more is read, so a program left behind that goes
      // on writing cannot prolong this. With 10000 bytes held, full reads give 4096, 4096 and
      // 1808.
      int left = 0;
      if (ioctl(fd, FIONREAD, &left) == 0)
        while (left > 0) {
          const std::size_t got = readPiece(static_cast<std::size_t>(left));
          if (got == 0) break;
          left -= static_cast<int>(got);
        }
      break;
    }
  }
  if (ended >= 0) close(ended);
  return Wait();
}

// A deadline already past kills at once, which the destructor relies on. The id still belongs to
// our program at the kill, because Running has just found it not yet reaped.
Ending Child::WaitOrKill(std::chrono::steady_clock::time_point deadline) {
  while (Running()) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= left.zero()) {
      kill(FId, SIGKILL);
      return Wait();
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, 5ms));
  }
  return FEnding.value_or(Ending{});
}

void Child::Terminate() const {
  if (FId >= 0 && !FEnding) kill(FId, SIGTERM);
}

std::optional<Child> Start(const std::vector<std::string>& argv, const Options& options) {
  const Launch launch(argv, options);
  const auto [id, err] = ForkReporting([&](int report) { launch.Become(report); });
  if (id > 0 && err != 0) {
    int status = 0;
    WaitFor(id, status, 0);
  }
  if (id < 0 || err != 0) {
    errno = err;
    return std::nullopt;
  }
  return Child(id);
}

// The program keeps a copy of the pipe's write end until its exec, so its failure still arrives
// although the intermediate process has gone. Only that process is waited for; success leaves
// errno at 0.
bool StartDetached(const std::vector<std::string>& argv, const Options& options) {
  const Launch launch(argv, options);
  const auto [id, err] = ForkReporting([&](int report) {
    const pid_t program = fork();
    if (program == 0) launch.Become(report);
    if (program < 0) Launch::Fail(report);
    _exit(0);
  });
  if (id > 0) {
    int status = 0;
    WaitFor(id, status, 0);
  }
  errno = err;
  return id > 0 && err == 0;
}

bool IsProgramFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::optional<std::string> FindOnPath(const FolderSearch& search) {
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : DefaultSearchPath;
  // ":/bin" gives an empty entry from 0 to 0, which is skipped, then "/bin" from 1 to 5; start
  // becomes 6 and the loop ends. A PATH that is set but empty finds nothing.
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    if (end > start)
      if (auto found = search(folders.substr(start, end - start))) return found;
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> FindOnPath(const std::string& name) {
  return FindOnPath([&](const std::string& folder) -> std::optional<std::string> {
    const std::string file = folder + "/" + name;
    return IsProgramFile(file) ? std::optional(file) : std::nullopt;
  });
}

std::optional<std::string> ProgramFile() {
  char exe[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe);
  if (length < 0) return std::nullopt;
  // readlink cuts a long path without an error, so a full buffer may hold only part of it and
  // counts as a failure.
  if (static_cast<std::size_t>(length) == sizeof exe) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  return std::string(exe, static_cast<std::size_t>(length));
}

std::optional<std::string> ProgramFolder() {
  const std::optional<std::string> file = ProgramFile();
  return file ? std::optional(std::filesystem::path(*file).parent_path().string()) : std::nullopt;
}

}  // namespace process
