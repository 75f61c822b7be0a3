// Parents, bounds, anchors, tab order and windows of the core's controls, on
// a recording backend.
#include <gtest/gtest.h>

#include <memory>

#include "recording_widget.h"

namespace {

// One anchor set and the bounds it must give a child that starts at 10, 20 with size 100x50.
struct AnchorCase {
  const char* name;
  TAnchors anchors;
  vcl::TWidgetBounds after;  // in a 400x300 area grown to 500x350
};

class Anchors : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(Anchors, KeepTheDistancesToTheAnchoredEdges) {
  TRecordedControl window(nullptr);
  window.SetBounds(0, 0, 400, 300);
  auto* child = new TRecordedControl(&window);
  child->SetParent(&window);
  child->SetBounds(10, 20, 100, 50);
  child->SetAnchors(GetParam().anchors);
  window.SetBounds(0, 0, 500, 350);
  // The new bounds are read from the recorded widget, so the test covers what reached the backend
  // and not just the control's own values.
  child->ParentResized();
  const vcl::TWidgetBounds b = child->Recorded().bounds;
  const vcl::TWidgetBounds& want = GetParam().after;
  EXPECT_EQ(b.Left, want.Left);
  EXPECT_EQ(b.Top, want.Top);
  EXPECT_EQ(b.Width, want.Width);
  EXPECT_EQ(b.Height, want.Height);
  EXPECT_EQ(child->Recorded().parent, &window.Recorded());
}

// The area grows by 100 across and 50 down. Right alone moves the child, 10 + 100 = 110; left and
// right together stretch it, 100 + 100 = 200. Likewise bottom alone gives top 20 + 50 = 70, and
// top with bottom gives height 50 + 50 = 100.
INSTANTIATE_TEST_SUITE_P(Core, Anchors,
                         ::testing::Values(AnchorCase{"LeftTop", akLeft | akTop, {10, 20, 100, 50}},
                                           AnchorCase{"Right", akTop | akRight, {110, 20, 100, 50}},
                                           AnchorCase{"LeftRight", akLeft | akTop | akRight, {10, 20, 200, 50}},
                                           AnchorCase{"All", akLeft | akTop | akRight | akBottom, {10, 20, 200, 100}},
                                           AnchorCase{"Bottom", akLeft | akBottom, {10, 70, 100, 50}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TabOrder, WritingItMovesTheControlAndAShownWindowTakesTheSequence) {
  TRecordedControl window(nullptr);
  auto* a = new TRecordedControl(&window);
  auto* panel = new TRecordedControl(&window, false);
  auto* inner = new TRecordedControl(&window);
  auto* b = new TRecordedControl(&window);
  for (TRecordedControl* c : {a, panel, b}) c->SetParent(&window);
  inner->SetParent(panel);
  // Positions count from 0 among the children of one parent: a is 0, panel 1 and b 2, while inner
  // is counted within panel.
  EXPECT_EQ(b->TabOrder(), 2);
  window.Recorded().visible = true;
  b->SetTabOrder(0);
  EXPECT_EQ(b->TabOrder(), 0);
  EXPECT_EQ(a->TabOrder(), 1);
  // Containers are walked; a control without a tab stop is left out.
  EXPECT_EQ(window.Recorded().tabSequence, (std::vector<vcl::WSControl*>{b->Widget(), a->Widget(), inner->Widget()}));
  a->SetTabStop(false);
  EXPECT_FALSE(a->Recorded().tabStop);
  // inner is panel's only child and so already at 0; the write moves nothing, yet the sequence
  // expected after it lacks a, whose tab stop has just been taken away.
  inner->SetTabOrder(0);
  EXPECT_EQ(window.Recorded().tabSequence, (std::vector<vcl::WSControl*>{b->Widget(), inner->Widget()}));
}

// Same steps as for a shown window, but visible is not set here, so the write to the tab order
// must not reach the window's widget.
TEST(TabOrder, AHiddenWindowTakesNoSequenceUntilItIsShown) {
  TRecordedControl window(nullptr);
  auto* a = new TRecordedControl(&window);
  a->SetParent(&window);
  a->SetTabOrder(0);
  EXPECT_TRUE(window.Recorded().tabSequence.empty());
}

TEST(Parents, AChildDestroyedFirstLeavesItsParentAndAParentDestroyedFirstReleasesItsChildren) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* window = new TRecordedControl(owner.get());
  auto* child = new TRecordedControl(owner.get());
  child->SetParent(window);
  EXPECT_EQ(window->ControlCount(), 1);
  // The child belongs to owner, not to its parent, so it outlives the window and can be inspected
  // and given a second parent.
  delete window;
  EXPECT_EQ(child->Parent(), nullptr);
  EXPECT_EQ(child->Recorded().parent, nullptr);
  auto* second = new TRecordedControl(owner.get());
  child->SetParent(second);
  delete child;
  EXPECT_EQ(second->ControlCount(), 0);
}

TEST(Windows, EveryWindowedControlHasAWindowThatGoesWithIt) {
  auto* control = new TRecordedControl(nullptr);
  const HWND window = control->Handle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageA(window, EM_LINESCROLL, 0, 1), 0);
  delete control;
  // The message returns 0 for a live window and for a destroyed one, so only the error code tells
  // them apart. It is cleared first, or a value left by an earlier call could pass for the
  // expected one.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(SendMessageA(window, EM_LINESCROLL, 0, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace
