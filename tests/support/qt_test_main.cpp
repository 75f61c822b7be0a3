// The Qt suites run with the application object on Qt's offscreen platform,
// as the program's main block would create it, so no display is needed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "forms.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
