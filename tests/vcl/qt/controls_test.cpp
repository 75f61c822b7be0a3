/*
 * Runs the controls on real Qt widgets and checks what needs a window: focus, keys, resizing and
 * drawn fonts. Most tests build their controls on the fixture's form, show and activate it, then
 * send keys or change its size. Focus and layout may settle only later in the event loop, so those
 * checks wait for the state instead of reading it at once.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QTest>

#include "comctrls.h"
#include "counting_combo.h"
#include "forms.h"
#include "stdctrls.h"
#include "vcl_test_support.h"
#include "vclqt.h"

namespace {

class ShownForm : public ::testing::Test {
 protected:
  // Fixes the client area at 300 x 200, from which the anchor test's numbers follow.
  void SetUp() override {
    form.SetClientWidth(300);
    form.SetClientHeight(200);
  }
  // Key tests need the active window, as Qt gives the keyboard focus only there. Call it after the
  // controls are set up.
  void ShowActive() {
    form.Show();
    QApplication::setActiveWindow(W(&form));
    ASSERT_TRUE(QTest::qWaitForWindowActive(W(&form)));
  }
  TForm form{nullptr};
};

TEST_F(ShownForm, ComboChangeRunsOnUserPicksOnly) {
  auto* combo = new TCountingCombo(&form);
  combo->SetParent(&form);
  combo->SetStyle(csDropDownList);
  int onChange = 0;
  combo->OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, combo);
    ++onChange;
  };
  for (const char* port : {"COM3", "COM4", "COM5"}) combo->Items()->Add(port);
  EXPECT_EQ(combo->ItemIndex(), -1);
  combo->SetItemIndex(0);
  EXPECT_EQ(combo->changes, 0);
  ShowActive();
  combo->SetFocus();
  // On a closed list the Down key picks the next entry at once, from 0 to 1, and counts as the
  // user's choice.
  QTest::keyClick(W(combo), Qt::Key_Down);
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Text(), "COM4");
  EXPECT_EQ(combo->changes, 1);
  EXPECT_EQ(onChange, 1);
}

TEST_F(ShownForm, LabelAcceleratorFocusesItsControl) {
  auto* combo = new TComboBox(&form);
  combo->SetParent(&form);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  label->SetCaption("&Schnittstelle");
  label->SetFocusControl(combo);
  auto* plain = new TLabel(&form);
  plain->SetParent(&form);
  plain->SetCaption("R&&D");
  EXPECT_EQ(static_cast<QLabel*>(W(plain))->text(), "R&D");
  // Starts the focus on the button, so that the combo can have it only through the accelerator.
  form.SetActiveControl(button);
  ShowActive();
  WaitFor([&] { return button->Focused(); }, "the active control's focus");
  QTest::keyClick(W(&form), Qt::Key_S, Qt::AltModifier);
  WaitFor([&] { return combo->Focused(); }, "the accelerator's focus");
}

// As Windows' static text does: "&Foo" shows "Foo" with the F underlined,
// whether or not a control takes the focus.
TEST_F(ShownForm, LabelWithoutAFocusControlUnderlinesItsAccelerator) {
  auto* marked = new TLabel(&form);
  marked->SetParent(&form);
  marked->SetCaption("&Foo");
  auto* plain = new TLabel(&form);
  plain->SetParent(&form);
  plain->SetTop(30);
  plain->SetCaption("Foo");
  ShowActive();
  EXPECT_EQ(marked->Width(), plain->Width());
  EXPECT_EQ(marked->Height(), plain->Height());
  // Text, font and size are the same, which leaves the underline as the difference between the two
  // pictures.
  EXPECT_NE(W(marked)->grab().toImage(), W(plain)->grab().toImage()) << "no underline under the F";
}

TEST_F(ShownForm, TabFollowsTabOrderWithinEachContainer) {
  auto* group = new TGroupBox(&form);
  group->SetParent(&form);
  TButton* b[4];
  for (auto*& button : b) button = new TButton(&form);
  b[0]->SetParent(&form);
  b[1]->SetParent(group);
  b[2]->SetParent(group);
  b[3]->SetParent(&form);
  // Tab order starts as the order of parenting, counted per container. Moving b[3] to 0 in the
  // form pushes the group to 1 and b[0] to 2.
  b[2]->SetTabOrder(0);  // in the group: b2, b1
  b[3]->SetTabOrder(0);  // in the form: b3, group, b0
  EXPECT_EQ(group->TabOrder(), 1);
  form.SetActiveControl(b[3]);
  ShowActive();
  WaitFor([&] { return b[3]->Focused(); }, "the first focus");
  // From b[3] the focus enters the group, passes b[2] and b[1], leaves for b[0] and wraps around.
  // The group itself is no stop.
  for (TButton* next : {b[2], b[1], b[0], b[3]}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    WaitFor([&] { return next->Focused(); }, "the next control in tab order");
  }
}

TEST_F(ShownForm, AnchorsAndStatusBarFollowTheClientArea) {
  auto* memo = new TMemo(&form);
  memo->SetParent(&form);
  memo->SetBounds(8, 8, 284, 100);
  memo->SetAnchors(akLeft | akTop | akRight | akBottom);
  auto* status = new TStatusBar(&form);
  status->SetParent(&form);
  status->SetSimplePanel(true);
  // The literal is split because the letters ff after \xF6 would be read as more hex digits.
  status->SetSimpleText(
      "Schnittstelle ge\xF6"
      "ffnet");
  ShowActive();
  form.SetClientWidth(400);
  form.SetClientHeight(260);
  // Anchored on all four sides, the memo grows with the form: 284 + 100 wide and 100 + 60 high.
  WaitFor([&] { return memo->Width() == 384 && memo->Height() == 160; }, "the anchored memo");
  EXPECT_EQ(status->Top() + status->Height(), 260);
  EXPECT_EQ(status->Width(), 400);
  EXPECT_EQ(static_cast<QLabel*>(W(status))->text(), QString::fromUtf8("Schnittstelle geöffnet"));
}

// The forms' fonts are drawn in installed families of the same widths; a
// missing family would let the toolkit substitute a wider one and clip texts.
TEST(Fonts, StoredNamesDrawInTheirMappedFamiliesAtTheStoredHeights) {
  TForm form(nullptr);
  for (const vcl::TFontMapping& mapping : vcl::FontMappings()) {
    SCOPED_TRACE(mapping.Stored);
    ASSERT_TRUE(QFontDatabase::hasFamily(mapping.Family))
        << mapping.Family << " is not installed (Debian package " << mapping.Package << ")";
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->Font()->SetName(mapping.Stored);
    // A negative height is the character height in pixels, so -11 must give a pixel size of 11.
    label->Font()->SetHeight(-11);
    // QFontInfo tells which font is really used, where QFont would only repeat the request and
    // hide a substitution.
    const QFontInfo shown(W(label)->font());
    EXPECT_EQ(shown.family(), mapping.Family);
    EXPECT_EQ(shown.pixelSize(), 11);
  }
}

TEST(Fonts, ControlsThatSetNoFontShowTheFrameworkDefault) {
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  const QFontInfo shown(W(button)->font());
  EXPECT_EQ(shown.family(), vcl::FontMappingOf("MS Sans Serif")->Family);
  EXPECT_EQ(shown.pixelSize(), 11);
}

}  // namespace
