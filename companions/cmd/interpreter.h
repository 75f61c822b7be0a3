// cmd's interpreter: runs the commands of a line one after another.
//
// How it works: the interpreter keeps a current drive and, per drive, a
// current folder, both Windows paths resolved through the Win32 layer's
// drives. It knows the built-in commands the flash line uses (a drive switch
// "X:", cd, mode COMn dtr=on, pause, exit) and otherwise starts a host
// program, with the Windows names in its arguments translated to host names,
// the current folder as its working folder, and waits for it. Its exit code
// is kept. A program word without a folder is looked for in the current
// folder (with Cygwin's .exe rule), then in cmd's own program folder (the
// installation's, where the program's own avrdude lies), then on PATH.
// While a host program runs on a terminal, the window's title names it and
// its port. mode opens the port through the Win32 layer, exclusively as
// every other user of a port, and applies its settings with BuildCommDCBA
// and SetCommState; a port that cannot be opened or set is reported as the
// real mode command reports it, with errorlevel 1. Output goes to the
// process's stdout, or where a '>' sends it; messages of failures to stderr.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline.h"

namespace cmdinterp {

class Interpreter {
 public:
  // startFolder: a full Windows path ("C:\work"); its drive becomes current.
  // programFolder: the host folder of cmd's own program file.
  Interpreter(const std::string& startFolder, std::string programFolder);

  void RunLine(std::string_view line);
  bool Exited() const { return FExited; }
  int ExitCode() const { return FExitCode; }
  // "C:\work>"
  std::string Prompt() const { return CurrentFolder() + ">"; }

 private:
  using Words = std::vector<std::string>;

  void Run(const cmdline::Command& command);
  void Dispatch(const Words& words);
  void SwitchDrive(char drive);
  void ChangeFolder(const Words& args);
  void SetPortMode(const Words& args);
  void Pause();
  void Exit(const Words& args);
  void StartProgram(const Words& words);

  std::string CurrentFolder() const;
  std::string FolderOfDrive(char drive) const;
  std::string Full(const std::string& winPath) const;
  std::optional<std::string> Host(const std::string& winPath) const;
  std::optional<std::string> FindProgram(const std::string& word) const;
  void Fail(const std::string& message, int code);

  char FDrive = 'Z';
  std::map<char, std::string> FFolders;
  std::string FProgramFolder;
  int FExitCode = 0;
  bool FExited = false;
};

}  // namespace cmdinterp
