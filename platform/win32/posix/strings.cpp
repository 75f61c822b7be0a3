// lstrcmpiA on code-page text.
#include "text.h"
#include "win32.h"

// Ordinal on the folded text, not Windows' word sort: the program only asks
// whether two names are the same.
int lstrcmpiA(LPCSTR a, LPCSTR b) {
  using namespace win32text;
  const int order = FoldCase(Utf8FromAnsi(a ? a : "")).compare(FoldCase(Utf8FromAnsi(b ? b : "")));
  return (order > 0) - (order < 0);
}
