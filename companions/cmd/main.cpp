// cmd: our command interpreter. Its command line is the rest of argv joined
// with blanks, so `cmd /k a & b` and `cmd "/k a & b"` mean the same.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "cmdline.h"
#include "interpreter.h"
#include "paths.h"
#include "process.h"
#include "win32.h"

namespace {

std::string JoinedArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

// Read byte by byte, so that pause reads the input that follows the line.
std::optional<std::string> ReadLine() {
  std::string line;
  char c;
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return line.empty() ? std::nullopt : std::optional(line);
    if (c == '\n') return line;
    if (c != '\r') line += c;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGINT, SIG_IGN);  // as cmd.exe: Ctrl+C ends the program it runs, not cmd
  const cmdline::Invocation invocation = cmdline::ParseInvocation(JoinedArguments(argc, argv));
  cmdinterp::Interpreter interpreter(win32paths::CurrentFolder(), process::ProgramFolder().value_or(""));
  if (invocation.mode != cmdline::Mode::Interactive) interpreter.RunLine(invocation.commands);
  if (invocation.mode == cmdline::Mode::RunAndExit) return interpreter.ExitCode();
  while (!interpreter.Exited()) {
    std::fputs("\n", stdout);
    std::fputs(interpreter.Prompt().c_str(), stdout);
    std::fflush(stdout);
    const std::optional<std::string> line = ReadLine();
    if (!line) break;
    interpreter.RunLine(*line);
  }
  return interpreter.ExitCode();
}
