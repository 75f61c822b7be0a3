// Text for the receive benchmarks, shaped like a terminal's output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Lines of 63 printable characters, each ended by a line feed, numbered from
// 0, handed out in pieces of any size. Printable only, so that no byte is
// taken as XON (17) or XOFF (19).
class TerminalText {
 public:
  std::string Next(std::size_t bytes) {
    while (FPending.size() < bytes) {
      std::string line = "line " + std::to_string(FLine) + " ";
      line.resize(63, static_cast<char>('a' + FLine % 26));
      FPending += line + '\n';
      ++FLine;
    }
    std::string piece = FPending.substr(0, bytes);
    FPending.erase(0, bytes);
    return piece;
  }

 private:
  std::string FPending;
  std::uint64_t FLine = 0;
};

inline std::string Lines(std::size_t bytes) { return TerminalText().Next(bytes); }
