#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// What this suite proves holds without the toolkit: none of it is loaded.
TEST(CoreAlone, NoQtLibraryIsInTheProcess) {
  std::ifstream maps("/proc/self/maps");
  ASSERT_TRUE(maps) << "cannot read /proc/self/maps";
  for (std::string line; std::getline(maps, line);) EXPECT_EQ(line.find("libQt"), std::string::npos) << line;
}

}  // namespace
