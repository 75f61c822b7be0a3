// A unit that includes the framework before <windows.h>: wingdi.h then
// defines its charset macros again, with the same values.
#include <gtest/gtest.h>

#include "graphics.h"

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1

namespace {

TEST(Charset, WingdisMacrosMayFollowTheFrameworksWithTheSameValues) {
  static_assert(ANSI_CHARSET == 0 && DEFAULT_CHARSET == 1);
  const TFontCharset charset = ANSI_CHARSET;
  EXPECT_EQ(charset, 0);
}

}  // namespace
