/*
 * Reads a cmd command line in two steps that share no state: ParseInvocation strips the leading
 * switches and gives the rest as text, and SplitCommands scans such text once, character by
 * character. The scan decides what a character means, while Splitter holds the word and the
 * command being built. Neither reports an error: an unclosed quote ends with the line and a
 * trailing ^ is dropped.
 */
#include "cmdline.h"

namespace cmdline {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// cmd's switches are ASCII letters in either case.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Collects words and commands while the line is scanned.
class Splitter {
 public:
  void Append(char c) {
    FWord += c;
    FInWord = true;
  }
  // An opening quote starts a word even when nothing follows it, so "" yields an empty word rather
  // than none.
  void StartWord() { FInWord = true; }
  void EndWord() {
    if (!FInWord) return;
    if (FTargetNext)
      FCommand.output = FWord;
    else
      FCommand.words.push_back(FWord);
    // A target takes one word only: "echo hi >out more" gives output out and the words echo, hi,
    // more.
    FTargetNext = false;
    FWord.clear();
    FInWord = false;
  }
  void TargetFollows() {
    EndWord();
    FTargetNext = true;
  }
  void EndCommand() {
    EndWord();
    if (!FCommand.words.empty() || FCommand.output) FCommands.push_back(FCommand);
    FCommand = {};
    FTargetNext = false;
  }
  std::vector<Command> Take() {
    EndCommand();
    return std::move(FCommands);
  }

 private:
  std::vector<Command> FCommands;
  Command FCommand;
  std::string FWord;
  bool FInWord = false;
  bool FTargetNext = false;
};

}  // namespace

Invocation ParseInvocation(std::string_view line) {
  std::size_t pos = 0;
  for (;;) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos + 1 >= line.size() || line[pos] != '/') return {};
    const char letter = LowerAscii(line[pos + 1]);
    pos += 2;
    if (letter == 'c' || letter == 'k') {
      while (pos < line.size() && IsBlank(line[pos])) ++pos;
      return {letter == 'c' ? Mode::RunAndExit : Mode::RunAndKeep, std::string(line.substr(pos))};
    }
    while (pos < line.size() && !IsBlank(line[pos])) ++pos;  // a switch we do not need (/q, /d, ...)
  }
}

std::vector<Command> SplitCommands(std::string_view line) {
  Splitter split;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"')
        split.Append(c);
      else if (i + 1 < line.size() && line[i + 1] == '"')
        split.Append(line[++i]);
      else
        quoted = false;
    } else if (c == '"') {
      // Quotes may open inside a word: a"b c"d is the single word ab cd.
      quoted = true;
      split.StartWord();
    } else if (IsBlank(c)) {
      split.EndWord();
    } else if (c == '&') {
      split.EndCommand();
    } else if (c == '>') {
      split.TargetFollows();
    } else if (c == '^') {
      if (i + 1 < line.size()) split.Append(line[++i]);
    } else {
      split.Append(c);
    }
  }
  return split.Take();
}

}  // namespace cmdline
