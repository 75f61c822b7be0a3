// A unit that includes <windows.h> before the framework: wingdi.h's charset
// macros are defined first, exactly as wingdi.h spells them.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1

#include <gtest/gtest.h>

#include "graphics.h"

namespace {

TEST(Charset, TheFrameworkTakesWingdisMacrosWhenTheyComeFirst) {
  TFont font(nullptr);
  EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
  font.SetCharset(ANSI_CHARSET);
  EXPECT_EQ(font.Charset(), 0);
}

}  // namespace
