// The receive normaliser on arbitrary bytes: every line break it gives is
// CR LF, and every byte but NUL comes out, in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shown_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::string out = ShownText(in);
  std::string kept;  // the output less the CR or LF it added to make a break
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\0') std::abort();
    if (out[i] == '\r' || out[i] == '\n') {
      if (out[i] != '\r' || i + 1 == out.size() || out[i + 1] != '\n') std::abort();
      ++i;
      kept += "\n";
      continue;
    }
    kept += out[i];
  }
  // Each CR LF, lone CR or lone LF of the input is one break.
  std::string expected;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\0') continue;
    if (in[i] == '\r' || in[i] == '\n') {
      std::size_t j = i + 1;
      while (in[i] == '\r' && j < in.size() && in[j] == '\0') ++j;
      if (in[i] == '\r' && j < in.size() && in[j] == '\n') i = j;
      expected += "\n";
      continue;
    }
    expected += in[i];
  }
  if (kept != expected) std::abort();
  return 0;
}
