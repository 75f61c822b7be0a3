// Text for the receive benchmarks, shaped like a terminal's output.
#pragma once

#include <cstddef>
#include <string>

// Lines of 63 printable characters, each ended by a line feed, cut at bytes.
// Printable only, so that no byte is taken as XON (17) or XOFF (19).
inline std::string Lines(std::size_t bytes) {
  std::string text;
  text.reserve(bytes);
  for (std::size_t line = 0; text.size() < bytes; ++line) {
    std::string l = "line " + std::to_string(line) + " ";
    l.resize(63, static_cast<char>('a' + line % 26));
    text += l + '\n';
  }
  text.resize(bytes);
  return text;
}
