// Host processes: starting a program and waiting for it, finding a program on
// PATH, and the running program's own file. The one place where the
// companions, the Win32 layer's shell and the tests start programs.
//
// How it works: a program is started by path (no search) with its argv, in
// an optional working folder, with optional additions to the caller's
// environment and optional descriptors as its standard input, output and
// error. It starts with every signal at its default and none blocked, so
// that a caller that ignores Ctrl+C (cmd, the avrdude front) still lets the
// program end by it. A start fails with errno set to why (a missing file, a
// folder that cannot be entered, ...), reported before Start returns.
// Descriptors not handed over must be close-on-exec: nothing else closes them.
// A detached program is not a child of ours: an intermediate process starts
// it and ends at once, so it never becomes our zombie and nobody waits for it.
//
// On Windows (process_windows.cpp) the same calls keep their meaning in Windows'
// terms: argv is joined into one command line that the Microsoft C runtime
// splits back into the same argv; descriptors are C runtime descriptors;
// there are no signals, so a program ended by Terminate or by the deadline
// of WaitOrKill ends with exit code 1 (as taskkill ends one), and the
// program's own session is a new process group without the caller's
// console; PATH is split at ';' and a name without an extension is tried
// with those of PATHEXT; a program file is an existing .exe or .com.
//
// This file is the interface of both hosts; process_posix.cpp and
// process_windows.cpp are the implementations.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace process {

// Every member has a default, so that a designated initializer names only
// what it changes.
struct Options {
  std::string workingFolder{};             // empty: the caller's
  std::vector<std::string> environment{};  // "NAME=value", set over the caller's environment
  int input = -1;                          // descriptors for the program's stdin, stdout and
  int output = -1;                         // stderr; -1 leaves the caller's
  int errors = -1;
  bool ownSession = false;  // a session of its own: the caller's terminal does not reach it
};

// How a program ended.
struct Ending {
  std::optional<int> code;  // its exit code; nothing when a signal ended it
  int signal = 0;           // the signal that ended it
  // As a shell reports it: the exit code, else 128 + the signal's number.
  int ShellCode() const { return code ? *code : 128 + signal; }
};

// A started program that we wait for. One that still runs when its owner
// goes is killed and reaped, so none is left behind unwaited.
class Child {
 public:
#ifdef _WIN32
  Child(pid_t id, void* process) : FId(id), FProcess(process) {}  // owns the process HANDLE
#else
  explicit Child(pid_t id) : FId(id) {}
#endif
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  ~Child();

  // Its process id, while it has not been waited for.
  pid_t Id() const { return FId; }
  // False once it has ended.
  bool Running();
  Ending Wait();
  // Waits for it to end, giving what arrives on fd (the read end of a pipe
  // it writes to) to each piece as it comes; once it has ended, what the pipe
  // holds then is given too. A program of its own that it left holding the
  // pipe's other end does not keep this waiting.
  Ending WaitReading(int fd, const std::function<void(std::string_view piece)>& each);
  // Waits until the deadline; a program still running then is killed.
  Ending WaitOrKill(std::chrono::steady_clock::time_point deadline);
  // Asks it to end (SIGTERM; on Windows it is ended).
  void Terminate() const;

 private:
  void Reaped(int status);  // the host's status of the ended program
  pid_t FId = -1;
#ifdef _WIN32
  void* FProcess = nullptr;
#endif
  std::optional<Ending> FEnding;
};

// argv[0] is the program's path. Nothing, with errno set, when it cannot start.
std::optional<Child> Start(const std::vector<std::string>& argv, const Options& options = {});
// The same, detached; false with errno set when it cannot start.
bool StartDetached(const std::vector<std::string>& argv, const Options& options = {});

// Whether path is a regular file that may be executed.
bool IsProgramFile(const std::string& path);
// Whether two paths name the same existing file (links followed).
bool IsSameFile(const std::string& a, const std::string& b);

// Looks for a program in one folder: its path, or nothing.
using FolderSearch = std::function<std::optional<std::string>(const std::string& folder)>;
// The first program that search finds in the folders of PATH, in order. PATH
// unset means "/bin:/usr/bin" as for execvp (on Windows the system folder and
// the Windows folder); an empty entry names no folder (the current folder is
// searched only where a caller does so itself, as cmd).
std::optional<std::string> FindOnPath(const FolderSearch& search);
// The program file named name in the first folder of PATH that holds one.
std::optional<std::string> FindOnPath(const std::string& name);

// The running program's file (its links resolved) and its folder; nothing,
// with errno set, when the system cannot tell.
std::optional<std::string> ProgramFile();
std::optional<std::string> ProgramFolder();

}  // namespace process
