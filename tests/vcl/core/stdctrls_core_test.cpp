// The standard controls' rules in the core, on a recording backend: captions
// and accelerators, the check, items and the selected index, a memo's text
// and lines, and which events the user's doings and the program's fire.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "counting_combo.h"
#include "recording_widget.h"
#include "stdctrls.h"

namespace {

struct AcceleratorCase {
  const char* caption;
  const char* shown;
  // Index of the marked character in the shown text, counted from 0, or -1 without one: "Po&rt:"
  // shows "Port:" and marks the r at 2.
  int accelerator;
};

class Accelerators : public ::testing::TestWithParam<AcceleratorCase> {};

TEST_P(Accelerators, AreProcessedAsWindowsStaticTextDoes) {
  const vcl::TAcceleratedText shown = vcl::ProcessAccelerator(GetParam().caption);
  EXPECT_EQ(shown.Text, GetParam().shown);
  EXPECT_EQ(shown.Accelerator, GetParam().accelerator);
}

// A doubled ampersand is a literal one, so in "&&&x" the first two give "&" and the third marks
// the x at 1. In "&a&b" both markers vanish and the first one counts. One at the very end vanishes
// and marks nothing.
INSTANTIATE_TEST_SUITE_P(Core, Accelerators,
                         ::testing::Values(AcceleratorCase{"&Foo", "Foo", 0}, AcceleratorCase{"R&&D", "R&D", -1},
                                           AcceleratorCase{"Po&rt:", "Port:", 2}, AcceleratorCase{"Foo&", "Foo", -1},
                                           AcceleratorCase{"&&&x", "&x", 1}, AcceleratorCase{"&a&b", "ab", 0},
                                           AcceleratorCase{"", "", -1}));

// A label shows its accelerator whether or not it has a control to focus.
TEST(Label, ShowsItsAcceleratorWithAndWithoutAFocusControl) {
  // As in the VCL, the owner frees the controls created for it, hence no delete in these tests.
  TComponent owner(nullptr);
  auto* label = new TLabel(&owner);
  auto* edit = new TEdit(&owner);
  auto& recorded = RecordedAs<RecordingLabel>(label);
  label->SetCaption("&Foo");
  EXPECT_EQ(recorded.caption, "&Foo");
  EXPECT_EQ(recorded.target, nullptr);
  // Sized to "Foo": three characters of 6 pixels.
  EXPECT_EQ(label->Width(), 18);
  EXPECT_EQ(label->Height(), 13);
  // The caption has to arrive again unchanged, since the widget takes caption and target in a
  // single call.
  label->SetFocusControl(edit);
  EXPECT_EQ(recorded.caption, "&Foo");
  EXPECT_EQ(recorded.target, edit->Widget());
  label->SetFocusControl(nullptr);
  EXPECT_EQ(recorded.target, nullptr);
}

TEST(Label, AutoSizeKeepsAWrappingLabelsWidthAndOffLeavesTheBounds) {
  TComponent owner(nullptr);
  auto* label = new TLabel(&owner);
  label->SetBounds(4, 8, 100, 40);
  // Auto-size is on from the start: the new caption shrinks the width of 100 to two characters of
  // 6 pixels.
  label->SetCaption("ab");
  EXPECT_EQ(label->Width(), 12);
  label->SetWordWrap(true);
  EXPECT_TRUE(RecordedAs<RecordingLabel>(label).wordWrap);
  // Sets the width again, which the caption had cut to 12. Now that the label wraps, 100 stays and
  // only the height falls from 40 to the text's 13.
  label->SetBounds(4, 8, 100, 40);
  EXPECT_EQ(label->Width(), 100);
  EXPECT_EQ(label->Height(), 13);
  label->SetAutoSize(false);
  // The same bounds a third time, now kept in full, height included.
  label->SetBounds(4, 8, 100, 40);
  EXPECT_EQ(label->Height(), 40);
  EXPECT_EQ(label->Left(), 4);
}

TEST(CheckBox, AChangeFiresOnClickFromTheProgramAndFromTheUserAndNoChangeNothing) {
  TComponent owner(nullptr);
  auto* box = new TCheckBox(&owner);
  int clicks = 0;
  box->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, box);
    ++clicks;
  };
  box->SetCaption("&RTS");
  EXPECT_EQ(box->Caption(), "&RTS");
  EXPECT_EQ(RecordedAs<RecordingCheckBox>(box).caption, "&RTS");
  // The box starts unchecked, so this is no change and must not fire.
  box->SetChecked(false);
  EXPECT_EQ(clicks, 0);
  box->SetChecked(true);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, 1);
  box->SetChecked(true);
  EXPECT_EQ(clicks, 1);
  // The user toggles the widget, which reports the click.
  RecordedAs<RecordingCheckBox>(box).checked = false;
  // Click() reports a toggle and doesn't make one: the widget's state was changed just before, and
  // the box has to take it over as it is.
  box->Click();
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 2);
}

TEST(ComboBox, TheUsersChoiceCallsChangeAndTheProgramsDoesNot) {
  TComponent owner(nullptr);
  auto* combo = new TCountingCombo(&owner);
  // onChange counts calls of the event handler, while the combo's own changes counts apart from
  // it. The user's pick has to raise both to one.
  int onChange = 0, drops = 0;
  combo->OnChange = [&](TObject*) { ++onChange; };
  combo->OnDropDown = [&](TObject*) { ++drops; };
  auto& recorded = RecordedAs<RecordingComboBox>(combo);
  for (const char* port : {"COM1", "COM2"}) combo->Items()->Add(port);
  EXPECT_EQ(recorded.items, (std::vector<std::string>{"COM1", "COM2"}));
  EXPECT_EQ(combo->ItemIndex(), -1);
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->changes, 0);
  combo->DropDown();
  EXPECT_EQ(drops, 1);
  // The widget holds the new choice before the report, in the order a real pick has: first the
  // selection, then UserChanged().
  recorded.selected = 0;
  combo->UserChanged();
  EXPECT_EQ(combo->changes, 1);
  EXPECT_EQ(onChange, 1);
  combo->Items()->Clear();
  EXPECT_EQ(combo->Items()->Count(), 0);
}

TEST(ComboBox, TextEditsTheFieldOrSelectsTheEntryItNamesIgnoringCase) {
  TComponent owner(nullptr);
  auto* combo = new TComboBox(&owner);
  auto& recorded = RecordedAs<RecordingComboBox>(combo);
  for (const char* parity : {"None", "Odd", "Even"}) combo->Items()->Add(parity);
  // In the default style the text goes into the edit field. No entry is called "Mark", and nothing
  // gets selected.
  combo->SetText("Mark");
  EXPECT_EQ(recorded.editText, "Mark");
  EXPECT_EQ(combo->ItemIndex(), -1);
  combo->SetStyle(csDropDownList);
  EXPECT_EQ(recorded.style, csDropDownList);
  // Without an edit field the text looks for an entry. "odd" finds index 1, and Text() then gives
  // the entry's own spelling.
  combo->SetText("odd");
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Text(), "Odd");
  // No entry matches, so the earlier selection stays instead of being cleared.
  combo->SetText("Space");
  EXPECT_EQ(combo->ItemIndex(), 1);
  combo->SetDropDownCount(3);
  EXPECT_EQ(combo->DropDownCount(), 3);
  EXPECT_EQ(recorded.dropDownCount, 3);
}

TEST(Edit, TextAndReadOnlyAreTheWidgets) {
  TComponent owner(nullptr);
  auto* edit = new TEdit(&owner);
  edit->SetText("COM2");
  EXPECT_EQ(RecordedAs<RecordingEdit>(edit).text, "COM2");
  RecordedAs<RecordingEdit>(edit).text = "COM3";  // typed
  // The typed text shows without any report to the core, so Text() must read the widget and not a
  // copy.
  EXPECT_EQ(edit->Text(), "COM3");
  EXPECT_FALSE(edit->ReadOnly());
  edit->SetReadOnly(true);
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_TRUE(RecordedAs<RecordingEdit>(edit).readOnly);
}

TEST(GroupBox, CaptionReachesTheWidget) {
  TComponent owner(nullptr);
  auto* group = new TGroupBox(&owner);
  group->SetCaption("Handshake");
  EXPECT_EQ(group->Caption(), "Handshake");
  EXPECT_EQ(RecordedAs<RecordingGroupBox>(group).caption, "Handshake");
}

struct LineBreakCase {
  const char* name;
  const char* text;
  // What Text() gives back after SetText(text).
  const char* stored;
};

class MemoLineBreaks : public ::testing::TestWithParam<LineBreakCase> {};

TEST_P(MemoLineBreaks, ReachTheWidgetAsCrLf) {
  TComponent owner(nullptr);
  auto* memo = new TMemo(&owner);
  memo->SetText(GetParam().text);
  EXPECT_EQ(memo->Text(), GetParam().stored);
}

// A CR directly before an LF is one break, but LF before CR is two, so "a\n\rb" gets an empty line
// in the middle. The last argument names each case after its name field, which gtest requires to
// be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Core, MemoLineBreaks,
                         ::testing::Values(LineBreakCase{"CrLf", "a\r\nb", "a\r\nb"},
                                           LineBreakCase{"LoneCr", "a\rb", "a\r\nb"},
                                           LineBreakCase{"LoneLf", "a\nb", "a\r\nb"},
                                           LineBreakCase{"LfCr", "a\n\rb", "a\r\n\r\nb"},
                                           LineBreakCase{"TrailingCr", "a\r", "a\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Memo, LinesCountLessAnEmptyLastOneAndAddStartsALineOfItsOwn) {
  TComponent owner(nullptr);
  auto* memo = new TMemo(&owner);
  // The recording widget reports one display line even for an empty text; the memo must leave that
  // empty last line out.
  EXPECT_EQ(memo->LineCount(), 0);
  memo->SetText("abc");
  EXPECT_EQ(memo->LineCount(), 1);
  // "abc" has no break at its end, so Add puts one before the new line and one after it. The
  // result is the new line's index.
  EXPECT_EQ(memo->Lines()->Add("def"), 1);
  EXPECT_EQ(memo->Text(), "abc\r\ndef\r\n");
  EXPECT_EQ(memo->Lines()->Count(), 2);
  // One Add with a break inside makes two lines, g at 2 and h at 3; the index returned is that of
  // the last.
  EXPECT_EQ(memo->Lines()->Add("g\nh"), 3);
  EXPECT_EQ(memo->Text(), "abc\r\ndef\r\ng\r\nh\r\n");
  EXPECT_EQ((*memo->Lines())[3], "h");
  memo->Lines()->Clear();
  EXPECT_EQ(memo->Text(), "");
}

TEST(Memo, AppendTextReturnsToTheFirstLineAndLineScrollMovesTheTop) {
  TComponent owner(nullptr);
  auto* memo = new TMemo(&owner);
  memo->SetText("1\r\n2\r\n3");
  // The message travels through the window table to the procedure the core gave the widget. Its
  // last parameter is the number of lines to move down, here from 0 to 2.
  EXPECT_EQ(SendMessageA(memo->Handle(), EM_LINESCROLL, 0, 2), TRUE);
  EXPECT_EQ(memo->TopLine(), 2);
  memo->AppendText("\n4");
  EXPECT_EQ(memo->Text(), "1\r\n2\r\n3\r\n4");
  // The recorder's Append doesn't move the top line, so the return from 2 to 0 is the core's work.
  EXPECT_EQ(memo->TopLine(), 0);
}

TEST(Memo, LayoutAndReadOnlyReachTheWidget) {
  TComponent owner(nullptr);
  auto* memo = new TMemo(&owner);
  auto& recorded = RecordedAs<RecordingMemo>(memo);
  // The recorder starts with wrapping off, so a layout must have reached it before the test calls
  // a setter.
  EXPECT_TRUE(recorded.wordWrap);
  EXPECT_EQ(recorded.scrollBars, ssNone);
  memo->SetScrollBars(ssVertical);
  memo->SetWordWrap(false);
  EXPECT_FALSE(recorded.wordWrap);
  // Wrap and scroll bars travel in one call; a change of the first must pass on the current value
  // of the second.
  EXPECT_EQ(recorded.scrollBars, ssVertical);
  memo->SetReadOnly(true);
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_TRUE(recorded.readOnly);
}

TEST(Memo, TypedCharactersPassOnKeyPressWhichMaySwallowThem) {
  TComponent owner(nullptr);
  auto* memo = new TMemo(&owner);
  char key = 'a';
  memo->KeyPress(key);  // no handler
  EXPECT_EQ(key, 'a');
  std::string seen;
  memo->OnKeyPress = [&](TObject*, char& k) {
    seen += k;
    // The key comes by reference, and setting it to 0 is how a handler swallows it. It is noted in
    // seen first, so the x appears there all the same.
    if (k == 'x') k = 0;
  };
  for (char typed : {'a', 'x'}) {
    key = typed;
    memo->KeyPress(key);
    EXPECT_EQ(key, typed == 'x' ? 0 : typed);
  }
  EXPECT_EQ(seen, "ax");
}

TEST(Memo, APasteKeepsEachLinesFirstCharactersUpToTheLongestPastedLine) {
  const std::size_t most = TMemo::kLongestPastedLine;
  const std::string full(most, 'x');
  // The limit holds for each line, and a break starts the count again. In the fifth case y and z
  // are cut, both breaks stay and q follows whole. The lone CR remains a CR: this step doesn't
  // convert breaks as SetText does.
  const struct {
    std::string text, pasted;
  } cases[] = {
      {"", ""},
      {"abc\r\ndef", "abc\r\ndef"},
      {full, full},
      {full + "yz", full},
      {full + "y\r\n" + full + "z\rq", full + "\r\n" + full + "\rq"},
      {std::string(3 * most, 'x') + "\n", full + "\n"},
  };
  // A failure prints the length of the text, not the text, which can be several times the limit.
  for (const auto& c : cases) EXPECT_EQ(TMemo::PastedText(c.text), c.pasted) << c.text.size();
}

TEST(Memo, EnterStaysWhenItWantsReturnsAndCtrlEnterAlways) {
  TComponent owner(nullptr);
  auto* memo = new TMemo(&owner);
  // The argument says whether Ctrl is held. Wanting returns is the default, so plain Enter is
  // taken before any setter ran.
  EXPECT_TRUE(memo->TakesEnter(false));
  memo->SetWantReturns(false);
  EXPECT_FALSE(memo->TakesEnter(false));
  EXPECT_TRUE(memo->TakesEnter(true));
}

}  // namespace
