// ShellExecuteA on the desktop. "open" on a folder or file (a Windows path,
// or a host path) hands it to the desktop's file manager (xdg-open); "cmd"
// starts our interpreter, the program cmd next to our own program file, in a
// new terminal window as `<terminal> -e <cmd> <parameters>`, the parameter
// line as one argument that cmd parses itself (cmd titles the window with
// the program it runs). The terminal is x-terminal-emulator, else xterm,
// when a display is there; without one cmd runs in the caller's terminal.
// An xterm (also behind x-terminal-emulator's links, or its wrappers) is
// made 100x40 characters, so that avrdude's output stays in view; other
// terminals take no common size option and keep their own. The environment variable QUORVEL_TERMINAL
// overrides the choice: a program name or path used as the terminal, or
// "none" for the caller's terminal. Nothing is waited for, no host shell
// parses anything, and the program, started detached, leaves no zombie.
#include <sys/stat.h>

#include <cerrno>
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
constexpr DWORD SE_ERR_NOASSOC = 31;

HINSTANCE ShellFailure(DWORD code) {
  return FailWith(code, reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code)));
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return process::IsProgramFile(name) ? std::optional(name) : std::nullopt;
  return process::FindOnPath(name);
}

// The terminal for cmd's window: its path, "" for the caller's terminal, or
// nothing when QUORVEL_TERMINAL names no program.
std::optional<std::string> TerminalProgram() {
  if (const char* chosen = std::getenv("QUORVEL_TERMINAL"); chosen && *chosen)
    return std::string(chosen) == "none" ? std::optional<std::string>("") : FindProgram(chosen);
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return "";
  if (auto terminal = FindProgram("x-terminal-emulator")) return terminal;
  return FindProgram("xterm").value_or("");
}

// Whether the terminal, its links followed, is xterm or one of Debian's
// wrappers for it, which all pass xterm's options on.
bool IsXterm(const std::string& terminal) {
  char* real = realpath(terminal.c_str(), nullptr);
  const std::string path = real ? real : terminal;
  std::free(real);
  const std::string name = path.substr(path.find_last_of('/') + 1);
  return name == "xterm" || name == "lxterm" || name == "uxterm" || name == "koi8rxterm";
}

// Starts argv[0] (a path) detached, as ShellExecuteA reports it.
HINSTANCE StartDetached(const std::vector<std::string>& argv, const process::Options& options) {
  if (process::StartDetached(argv, options)) return reinterpret_cast<HINSTANCE>(ShellStarted);
  const DWORD code = Win32ErrorFromErrno(errno);
  return ShellFailure(code < 32 ? code : ERROR_GEN_FAILURE);
}

HINSTANCE RunInterpreter(LPCSTR parameters, LPCSTR directory) {
  const std::string cmd = process::ProgramFolder().value_or(".") + "/cmd";
  if (!process::IsProgramFile(cmd)) return ShellFailure(ERROR_FILE_NOT_FOUND);
  std::string workDir;
  if (directory && *directory) {
    const auto host = win32paths::HostPathOf(win32text::Utf8FromAnsi(directory));
    if (!host || !IsFolder(*host)) return ShellFailure(ERROR_PATH_NOT_FOUND);
    workDir = *host;
  }
  const std::optional<std::string> terminal = TerminalProgram();
  if (!terminal) return ShellFailure(ERROR_FILE_NOT_FOUND);
  std::vector<std::string> argv;
  if (!terminal->empty()) {
    argv = {*terminal};
    if (IsXterm(*terminal)) argv.insert(argv.end(), {"-geometry", "100x40"});
    argv.push_back("-e");
  }
  argv.push_back(cmd);
  if (parameters && *parameters) argv.push_back(win32text::Utf8FromAnsi(parameters));
  return StartDetached(argv, {.workingFolder = workDir, .ownSession = !terminal->empty()});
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

HINSTANCE OpenOnDesktop(const std::string& name) {
  const auto [host, error] = ExistingEntry(name);
  if (error != ERROR_SUCCESS) return ShellFailure(error);
  const std::optional<std::string> opener = FindProgram("xdg-open");
  if (!opener) return ShellFailure(SE_ERR_NOASSOC);
  return StartDetached({*opener, host}, {.ownSession = true});
}

bool IsInterpreter(const std::string& file) {
  return win32text::EqualNoCase(file, "cmd") || win32text::EqualNoCase(file, "cmd.exe");
}

}  // namespace

HINSTANCE ShellExecuteA(HWND /*owner*/, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT /*show*/) {
  if (verb && *verb && !win32text::EqualNoCase(verb, "open")) return ShellFailure(SE_ERR_NOASSOC);
  if (!file || !*file) return ShellFailure(ERROR_FILE_NOT_FOUND);
  const std::string name = win32text::Utf8FromAnsi(file);
  if (IsInterpreter(name)) return RunInterpreter(parameters, directory);
  return OpenOnDesktop(name);
}
