// ShellExecuteA on the desktop. "open" on a folder or file (a Windows path,
// or a host path) hands it to the desktop's file manager (xdg-open); "cmd"
// starts our interpreter, the program cmd next to our own program file, in a
// new terminal window as `<terminal> -e <cmd> <parameters>`, the parameter
// line as one argument that cmd parses itself (cmd titles the window with
// the program it runs). The terminal is x-terminal-emulator, else xterm,
// when a display is there; without one cmd runs in the caller's terminal.
// Where only Wayland is there (WAYLAND_DISPLAY without DISPLAY), a terminal
// that draws through X only (xterm, rxvt, st, also behind
// x-terminal-emulator's links) could not open its window: it is passed over,
// and when none is left the result (SE_ERR_ASSOCINCOMPLETE) and the trace
// say so. An xterm (also behind x-terminal-emulator's links, or its
// wrappers) is made 100x40 characters, so that avrdude's output stays in
// view; other terminals take no common size option and keep their own. The
// environment variable QUORVEL_TERMINAL overrides the choice: a program name
// or path used as the terminal, or "none" for the caller's terminal. With no
// terminal program and no terminal of the caller's (started from the
// desktop), cmd is not started: its window would be nowhere. A folder is
// handed to xdg-open only when the desktop has an application for folders
// (a file manager, as xdg-mime names it): xdg-open runs detached, and its own
// failure would be seen by nobody. Nothing else is waited for, no host shell
// parses anything, and the program, started detached, leaves no zombie.
// Every failure is traced with its reason (errors.h).
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "errors.h"
#include "missing.h"
#include "paths.h"
#include "process.h"
#include "text.h"
#include "win32.h"

namespace {

constexpr std::intptr_t ShellStarted = 42;  // any value above 32 means success

// The result of a failed call: its code, also as the last error; traced as
// "ShellExecuteA <file>: <why>".
struct ShellError {
  std::string why;
  int err = 0;
  DWORD code = ERROR_SUCCESS;
};

HINSTANCE ShellFailure(const std::string& call, const ShellError& error) {
  TraceFailure(call + ": " + error.why, error.err, error.code);
  return FailWith(error.code, reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(error.code)));
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return process::IsProgramFile(name) ? std::optional(name) : std::nullopt;
  return process::FindOnPath(name);
}

bool HasCallersTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The name of the program that a path runs, its links followed.
std::string RealName(const std::string& program) {
  char* real = realpath(program.c_str(), nullptr);
  const std::string path = real ? real : program;
  std::free(real);
  return path.substr(path.find_last_of('/') + 1);
}

// Whether the terminal is xterm or one of Debian's wrappers for it, which all
// pass xterm's options on.
bool IsXterm(const std::string& terminal) {
  const std::string name = RealName(terminal);
  return name == "xterm" || name == "lxterm" || name == "uxterm" || name == "koi8rxterm";
}

// Whether the terminal draws through X only: xterm, and Debian's other
// x-terminal-emulators without Wayland support.
bool NeedsX(const std::string& terminal) {
  static const std::vector<std::string> xOnly{"rxvt",         "rxvt-xpm", "rxvt-xterm", "urxvt", "urxvtcd",
                                              "rxvt-unicode", "stterm",   "st",         "Eterm"};
  return IsXterm(terminal) || std::ranges::find(xOnly, RealName(terminal)) != xOnly.end();
}

// The terminal for cmd's window: its path, "" for the caller's terminal, or
// nothing, with the reason, when there is none to be had.
std::optional<std::string> TerminalProgram(ShellError& error) {
  if (const char* chosen = std::getenv("QUORVEL_TERMINAL"); chosen && *chosen) {
    if (std::string(chosen) == "none") return "";
    if (auto terminal = FindProgram(chosen)) return terminal;
    error = {"QUORVEL_TERMINAL names no program: " + std::string(chosen), 0, ERROR_FILE_NOT_FOUND};
    return std::nullopt;
  }
  const bool x = IsSet("DISPLAY"), waylandOnly = !x && IsSet("WAYLAND_DISPLAY");
  std::string passedOver;  // the first terminal found that cannot run without X
  if (x || waylandOnly) {
    for (const char* name : {"x-terminal-emulator", "xterm"}) {
      const std::optional<std::string> terminal = FindProgram(name);
      if (terminal && (x || !NeedsX(*terminal))) return terminal;
      if (terminal && passedOver.empty()) passedOver = *terminal + " (" + RealName(*terminal) + ")";
    }
  }
  if (HasCallersTerminal()) return "";
  if (waylandOnly)
    error = {(passedOver.empty() ? "no terminal program (x-terminal-emulator)"
                                 : "the terminal program " + passedOver + " needs X") +
                 ", there is only Wayland (WAYLAND_DISPLAY, no DISPLAY), and no terminal to run in",
             0, SE_ERR_ASSOCINCOMPLETE};
  else
    error = {x ? "no terminal program (x-terminal-emulator, xterm) and no terminal to run in"
               : "no display and no terminal to run in",
             0, SE_ERR_NOASSOC};
  return std::nullopt;
}

// Starts argv[0] (a path) detached, as ShellExecuteA reports it.
HINSTANCE StartDetached(const std::string& call, const std::vector<std::string>& argv,
                        const process::Options& options) {
  if (process::StartDetached(argv, options)) return reinterpret_cast<HINSTANCE>(ShellStarted);
  const int err = errno;
  const DWORD code = Win32ErrorFromErrno(err);
  return ShellFailure(call, {"start " + argv.front(), err, code < 32 ? code : ERROR_GEN_FAILURE});
}

HINSTANCE RunInterpreter(const std::string& call, LPCSTR parameters, LPCSTR directory) {
  const std::string cmd = process::ProgramFolder().value_or(".") + "/cmd";
  if (!process::IsProgramFile(cmd)) return ShellFailure(call, {"no program " + cmd, 0, ERROR_FILE_NOT_FOUND});
  std::string workDir;
  if (directory && *directory) {
    const auto host = win32paths::HostPathOf(win32text::Utf8FromAnsi(directory));
    if (!host || !IsFolder(*host))
      return ShellFailure(call, {"no folder " + win32text::Utf8FromAnsi(directory), 0, ERROR_PATH_NOT_FOUND});
    workDir = *host;
  }
  ShellError noTerminal;
  const std::optional<std::string> terminal = TerminalProgram(noTerminal);
  if (!terminal) return ShellFailure(call, noTerminal);
  std::vector<std::string> argv;
  if (!terminal->empty()) {
    argv = {*terminal};
    if (IsXterm(*terminal)) argv.insert(argv.end(), {"-geometry", "100x40"});
    argv.push_back("-e");
  }
  argv.push_back(cmd);
  if (parameters && *parameters) argv.push_back(win32text::Utf8FromAnsi(parameters));
  return StartDetached(call, argv, {.workingFolder = workDir, .ownSession = !terminal->empty()});
}

// The host path of an existing entry named by a Windows path or a host path,
// else the Win32 error of the Windows path.
std::pair<std::string, DWORD> ExistingEntry(const std::string& name) {
  struct stat st {};
  const std::optional<std::string> host = win32paths::HostPathOf(name);
  if (host && stat(host->c_str(), &st) == 0) return {*host, ERROR_SUCCESS};
  if (name.starts_with('/') && stat(name.c_str(), &st) == 0) return {name, ERROR_SUCCESS};
  return {"", host ? MissingEntryError(*host) : ERROR_PATH_NOT_FOUND};
}

// What a short helper program prints, or nothing when it cannot run, fails,
// or has not ended by a generous deadline (the question then stays open).
std::optional<std::string> OutputOf(const std::vector<std::string>& argv) {
  using namespace std::chrono;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::optional<process::Child> child = process::Start(argv, {.output = fds[1], .errors = null});
  close(fds[1]);
  if (null >= 0) close(null);
  const auto deadline = steady_clock::now() + seconds(10);
  std::string out;
  char buffer[256];
  for (milliseconds left; child && (left = ceil<milliseconds>(deadline - steady_clock::now())).count() > 0;) {
    pollfd ready{fds[0], POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    const ssize_t got = polled > 0 ? read(fds[0], buffer, sizeof buffer) : polled;
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  if (!child || child->WaitOrKill(deadline).code != 0) return std::nullopt;
  return out;
}

// False only when xdg-mime says that no application opens folders.
bool HasFolderApplication() {
  const std::optional<std::string> mime = FindProgram("xdg-mime");
  if (!mime) return true;
  const std::optional<std::string> application = OutputOf({*mime, "query", "default", "inode/directory"});
  return !application || application->find_first_not_of(" \t\n") != std::string::npos;
}

HINSTANCE OpenOnDesktop(const std::string& call, const std::string& name) {
  const auto [host, error] = ExistingEntry(name);
  if (error != ERROR_SUCCESS) return ShellFailure(call, {"not found", 0, error});
  const std::optional<std::string> opener = FindProgram("xdg-open");
  if (!opener) return ShellFailure(call, {"no program xdg-open", 0, SE_ERR_NOASSOC});
  if (IsFolder(host) && !HasFolderApplication())
    return ShellFailure(
        call, {"no application for folders (xdg-mime query default inode/directory names none)", 0, SE_ERR_NOASSOC});
  return StartDetached(call, {*opener, host}, {.ownSession = true});
}

bool IsInterpreter(const std::string& file) {
  return win32text::EqualNoCase(file, "cmd") || win32text::EqualNoCase(file, "cmd.exe");
}

}  // namespace

HINSTANCE ShellExecuteA(HWND /*owner*/, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT /*show*/) {
  const std::string name = win32text::Utf8FromAnsi(file ? file : "");
  const std::string call = "ShellExecuteA " + name;
  if (verb && *verb && !win32text::EqualNoCase(verb, "open"))
    return ShellFailure(call, {"no verb " + win32text::Utf8FromAnsi(verb), 0, SE_ERR_NOASSOC});
  if (name.empty()) return ShellFailure(call, {"no file", 0, ERROR_FILE_NOT_FOUND});
  if (IsInterpreter(name)) return RunInterpreter(call, parameters, directory);
  return OpenOnDesktop(call, name);
}
