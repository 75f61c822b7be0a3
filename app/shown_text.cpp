/*
 * One pass completes line breaks by looking at the last byte kept.
 */
#include "shown_text.h"

std::string ShownText(const std::string& S) {
  std::string shown;
  shown.reserve(S.size() + S.size() / 8);
  char previous = 0;
  for (char c : S) {
    // Leaves previous alone, so CR NUL LF stays one break.
    if (c == '\0') continue;
    if (c == '\n' && previous != '\r') shown += '\r';
    if (previous == '\r' && c != '\n') shown += '\n';
    shown += c;
    previous = c;
  }
  if (previous == '\r') shown += '\n';
  return shown;
}
