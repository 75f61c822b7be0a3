/*
 * Splits a line into commands and runs them in order, each through Run, which sets up any output
 * redirect, and Dispatch, which picks a built-in or a host program. They share the current drive,
 * the remembered folder of each drive and the exit code. Dispatch clears that code before every
 * command except exit, and Fail or a finished program then sets it. Windows paths are made full
 * against the current folder before they are mapped to host paths. Once exit has run, later
 * commands and lines are ignored.
 */
#include "interpreter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "paths.h"
#include "prefix.h"
#include "process.h"
#include "text.h"
#include "translate.h"
#include "win32.h"

namespace cmdinterp {
namespace {

void Print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

void PrintError(const std::string& text) {
  // Flushing stdout first keeps earlier normal output ahead of the message when both streams go to
  // the same place.
  std::fflush(stdout);
  std::fputs((text + "\n").c_str(), stderr);
  std::fflush(stderr);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsDriveSwitch(const std::string& word) {
  return word.size() == 2 && win32paths::DriveLetter(word[0]) && word[1] == ':';
}

char Upper(char c) { return win32paths::DriveLetter(c).value_or(c); }

bool Is(const std::string& word, const char* name) { return win32text::EqualNoCase(word, name); }

std::string Joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
  return line;
}

// Sends stdout to a file (or nowhere) while the object lives.
class OutputRedirect {
 public:
  explicit OutputRedirect(const std::string& hostPath) {
    // Text still buffered belongs to the old stdout; without this flush it would end up in the
    // file.
    std::fflush(stdout);
    const int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    // The saved copy closes on exec, so a started program does not inherit it. Descriptor 1 made
    // by dup2 does stay open across exec, which is how the program's output reaches the file too.
    FSaved = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  ~OutputRedirect() {
    if (FSaved < 0) return;
    // What was printed during the redirect must leave the buffer before descriptor 1 points back
    // to the old output.
    std::fflush(stdout);
    dup2(FSaved, STDOUT_FILENO);
    close(FSaved);
  }
  bool Active() const { return FSaved >= 0; }
  OutputRedirect(const OutputRedirect&) = delete;
  OutputRedirect& operator=(const OutputRedirect&) = delete;

 private:
  int FSaved = -1;
};

// As cmd.exe names the running program in its window's title; only on a
// terminal, so that redirected output stays clean.
void ShowTitle(const std::string& title) {
  if (isatty(STDOUT_FILENO)) Print("\033]0;" + title + "\007");
}

// Whether one setting of the mode command is one that BuildCommDCBA takes.
bool IsPortSetting(const std::string& setting) {
  // Parsing into a throwaway DCB tests the text without opening a port.
  DCB scratch{};
  scratch.DCBlength = sizeof scratch;
  return BuildCommDCBA(setting.c_str(), &scratch);
}

// Opens the port as every user of it does, exclusively, and applies the
// settings; false when any step fails.
bool ApplyPortSettings(const std::string& port, const std::string& settings) {
  const HANDLE handle = CreateFileA(port.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  // The settings are laid over the port's current state, so values they don't mention are kept.
  // With no settings, reading the state is enough to succeed.
  const bool applied = GetCommState(handle, &dcb) &&
                       (settings.empty() || (BuildCommDCBA(settings.c_str(), &dcb) && SetCommState(handle, &dcb)));
  // CloseHandle stands first so that it runs even when applying failed; otherwise the exclusive
  // handle would stay open.
  return CloseHandle(handle) && applied;
}

// Raw mode when the input is a terminal, so any key ends the wait.
void WaitForKey() {
  char key;
  termios saved{};
  const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    // ISIG is left as it was, so where it is set Ctrl+C still raises a signal instead of counting
    // as a key.
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  // Only an interrupted read is repeated; end of input returns 0 and ends the wait.
  while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

// Runs a host program in folder and waits; SIGINT, ignored by cmd, is the
// program's again. Nothing when it could not be started.
std::optional<int> RunProgram(const std::vector<std::string>& argv, const std::string& folder) {
  // Puts cmd's own buffered text out before the program starts writing to the same descriptor.
  std::fflush(stdout);
  std::optional<process::Child> child = process::Start(argv, {.workingFolder = folder});
  if (!child) return std::nullopt;
  return child->Wait().ShellCode();
}

}  // namespace

Interpreter::Interpreter(const std::string& startFolder, std::string programFolder)
    : FProgramFolder(std::move(programFolder)) {
  // A start folder needs a drive, a colon and at least one more character; "C:" alone or a text
  // without a drive falls back to Z:\.
  const std::string start = startFolder.size() >= 3 && startFolder[1] == ':' ? startFolder : "Z:\\";
  FDrive = Upper(start[0]);
  FFolders[FDrive] = start;
}

void Interpreter::RunLine(std::string_view line) {
  for (const cmdline::Command& command : cmdline::SplitCommands(line)) {
    // Tested before each command, so in "a & exit & b" the last one does not run.
    if (FExited) return;
    Run(command);
  }
}

void Interpreter::Run(const cmdline::Command& command) {
  if (!command.output) return Dispatch(command.words);
  const std::optional<std::string> target = Is(*command.output, "NUL") ? "/dev/null" : Host(*command.output);
  // An unresolved target becomes an empty path, which open rejects, so both failures show up as an
  // inactive redirect and the command is not run. The object must live until Dispatch returns.
  const OutputRedirect redirect(target.value_or(""));
  if (!redirect.Active()) return Fail("Das System kann den angegebenen Pfad nicht finden.", 1);
  Dispatch(command.words);
}

void Interpreter::Dispatch(const Words& words) {
  if (words.empty()) return;
  const std::string& name = words.front();
  const Words args(words.begin() + 1, words.end());
  if (Is(name, "exit")) return Exit(args);  // keeps the code of the command before
  FExitCode = 0;                            // a failing command sets its own
  // Only a bare "D:" switches; with further words it is looked up as a program.
  if (IsDriveSwitch(name) && args.empty())
    SwitchDrive(Upper(name[0]));
  else if (Is(name, "cd") || Is(name, "chdir"))
    ChangeFolder(args);
  else if (Is(name, "mode"))
    SetPortMode(args);
  else if (Is(name, "pause"))
    Pause();
  else
    StartProgram(words);
}

void Interpreter::SwitchDrive(char drive) {
  // FDrive changes only after the drive is found to have a root, so a failed switch keeps the old
  // one.
  if (!win32paths::DriveRoot(drive)) return Fail("Das System kann das angegebene Laufwerk nicht finden.", 1);
  FDrive = drive;
}

void Interpreter::ChangeFolder(const Words& args) {
  Words rest;
  bool switchDrive = false;
  for (const std::string& arg : args) {
    if (Is(arg, "/d"))
      switchDrive = true;
    else
      rest.push_back(arg);
  }
  const std::string target = Joined(rest);  // as cmd.exe, "cd My Folder" needs no quotes
  // "cd /d" without a folder also lands here, since the switch has been taken out.
  if (target.empty()) return Print(CurrentFolder() + "\n");
  // "cd D:" only shows the folder remembered for D: and changes nothing.
  if (IsDriveSwitch(target)) return Print(FolderOfDrive(Upper(target[0])) + "\n");
  const std::string full = Full(target);
  const std::optional<std::string> host = Host(full);
  if (!host || !IsFolder(*host)) return Fail("Das System kann den angegebenen Pfad nicht finden.", 1);
  // The folder is stored under its own drive. From C:, "cd D:\hex" leaves C: current, and a later
  // "D:" lands in D:\hex; with /d the drive switches at once.
  FFolders[full[0]] = full;
  if (switchDrive) FDrive = full[0];
}

void Interpreter::SetPortMode(const Words& args) {
  const std::optional<int> number = args.empty() ? std::nullopt : cmdtranslate::ComPortNumber(args[0]);
  if (!number) return Fail("Ungültiger Parameter - " + (args.empty() ? std::string() : args[0]), 1);
  // The number test above has already returned for an empty list, so there is a first word to
  // skip.
  const Words settings(args.begin() + 1, args.end());
  for (const std::string& setting : settings)  // checked before the port opens: opening resets a board
    if (!IsPortSetting(setting)) return Fail("Ungültiger Parameter - " + setting, 1);
  const std::string port = "COM" + std::to_string(*number);
  if (!ApplyPortSettings(port, Joined(settings))) return Fail("Ungültiger Gerätename - " + port, 1);
  Print("\nStatus von Gerät " + port + ":\n" + std::string(22, '-') + "\n");
  for (const std::string& setting : settings) Print("    " + win32text::FoldCase(setting) + "\n");
}

void Interpreter::Pause() {
  Print("Drücken Sie eine beliebige Taste . . . ");
  WaitForKey();
  Print("\n");
}

void Interpreter::Exit(const Words& args) {
  for (const std::string& arg : args)
    if (!Is(arg, "/b")) FExitCode = std::atoi(arg.c_str());
  FExited = true;
}

void Interpreter::StartProgram(const Words& words) {
  const std::optional<std::string> program = FindProgram(words.front());
  const std::optional<std::string> folder = Host(CurrentFolder());
  if (!program || !folder)
    return Fail(
        "Der Befehl \"" + words.front() + "\" ist entweder falsch geschrieben oder konnte nicht gefunden werden.", 1);
  const cmdtranslate::Resolvers resolve{win32prefix::ComPortDevice,
                                        [this](const std::string& winPath) { return Host(winPath); }};
  // The program is already a host path, so translation starts with the word after it.
  std::vector<std::string> argv{*program};
  for (std::size_t i = 1; i < words.size(); ++i) argv.push_back(cmdtranslate::TranslateArgument(words[i], resolve));
  ShowTitle(cmdtranslate::WindowTitle(words));
  const std::optional<int> code = RunProgram(argv, *folder);
  if (!code) return Fail("Das Programm \"" + words.front() + "\" konnte nicht gestartet werden.", 1);
  // Passes on the program's own result, zero or not, over the 0 set by Dispatch.
  FExitCode = *code;
}

std::string Interpreter::CurrentFolder() const { return FolderOfDrive(FDrive); }

std::string Interpreter::FolderOfDrive(char drive) const {
  const auto found = FFolders.find(drive);
  // A drive not visited yet counts as being at its root, "D:\" for D.
  return found != FFolders.end() ? found->second : std::string{drive, ':', '\\'};
}

std::string Interpreter::Full(const std::string& winPath) const {
  return win32paths::FullPath(winPath, CurrentFolder(), [this](char drive) { return FolderOfDrive(drive); });
}

std::optional<std::string> Interpreter::Host(const std::string& winPath) const {
  return win32paths::HostPathOf(Full(winPath), CurrentFolder());
}

// A program named by a path, else in the current folder, else in cmd's own
// folder, else on PATH.
std::optional<std::string> Interpreter::FindProgram(const std::string& word) const {
  // A file without execute permission counts as not found, so the search moves on to the next
  // place.
  const auto runnable = [](const std::optional<std::string>& file) {
    return file && access(file->c_str(), X_OK) == 0 ? file : std::nullopt;
  };
  if (const auto here = runnable(win32paths::ExistingFileOf(Full(word), CurrentFolder()))) return here;
  // A word with a folder or drive in it names one place only, so the search ends here rather than
  // trying the other folders.
  if (word.find_first_of("\\/:") != std::string::npos) return std::nullopt;
  if (!FProgramFolder.empty())
    if (const auto own = runnable(win32paths::ExistingHostFile(FProgramFolder, word))) return own;
  return process::FindOnPath(
      [&](const std::string& folder) { return runnable(win32paths::ExistingHostFile(folder, word)); });
}

void Interpreter::Fail(const std::string& message, int code) {
  // Goes to stderr, so a message is still seen while stdout is redirected.
  PrintError(message);
  FExitCode = code;
}

}  // namespace cmdinterp
