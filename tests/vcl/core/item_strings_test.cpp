// The TStrings of combo boxes and memos over the backend's item list, on a
// recording list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "wsstdctrls.h"

namespace {

// Keeps a list widget's items in a vector that the test owns, so that what TItemStrings does
// through the WSItems interface can be read back directly. Calls go from strings through the
// recording list into the vector, which the list holds by reference.
class RecordingItems : public vcl::WSItems {
 public:
  explicit RecordingItems(std::vector<std::string>& items) : items(items) {}
  std::vector<std::string>& items;
  int Count() const override { return static_cast<int>(items.size()); }
  std::string Item(int index) const override { return items.at(static_cast<std::size_t>(index)); }
  void Add(const std::string& text) override { items.push_back(text); }
  void Clear() override { items.clear(); }
};

struct ItemStrings : ::testing::Test {
  // Declared before strings, whose list refers to it, so it is built first and destroyed last.
  std::vector<std::string> items;
  vcl::TItemStrings strings{std::make_unique<RecordingItems>(items)};
};

TEST_F(ItemStrings, AddReturnsTheNewIndexAndReachesTheWidget) {
  EXPECT_EQ(strings.Add("COM1"), 0);
  EXPECT_EQ(strings.Add("COM2"), 1);
  EXPECT_EQ(items, (std::vector<std::string>{"COM1", "COM2"}));
  EXPECT_EQ(strings.Count(), 2);
  EXPECT_EQ(strings[1], "COM2");
  strings.Clear();
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(strings.Count(), 0);
}

TEST_F(ItemStrings, AnIndexOutsideTheListReadsEmptyWithoutAskingTheWidget) {
  strings.Add("COM1");
  // With one item, 1 is the first index past the end. Item reads with at(), which would throw if
  // the widget were asked.
  for (int index : {-1, 1, 100}) EXPECT_EQ(strings.Strings(index), "") << index;
}

TEST_F(ItemStrings, IndexOfIgnoresCase) {
  for (const char* s : {"9600", "Com3", "COM1"}) strings.Add(s);
  EXPECT_EQ(strings.IndexOf("com3"), 1);
  EXPECT_EQ(strings.IndexOf("COM1"), 2);
  EXPECT_EQ(strings.IndexOf("COM4"), -1);
}

}  // namespace
