// Dialog keys, modal results and placement of the core's forms, on the
// recording backend.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "forms.h"
#include "recording_widget.h"
#include "stdctrls.h"

namespace {

// Ok (mrOk, default) and Abbrechen (mrCancel, cancel) in a panel, beside an edit.
struct DialogFixture {
  // The form comes first because the initialisers below pass its address to the controls as their
  // owner. The raw pointers are never deleted here.
  TForm form{nullptr};
  TRecordedControl* panel = new TRecordedControl(&form, false);
  TRecordedControl* edit = new TRecordedControl(&form);
  TButton* ok = new TButton(&form);
  TButton* abort = new TButton(&form);
  int okClicks = 0;

  DialogFixture() {
    panel->SetParent(&form);
    edit->SetParent(&form);
    ok->SetParent(panel);
    abort->SetParent(panel);
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    // The handler captures this, so the fixture has to stay where it was built; the cases take it
    // by reference.
    ok->OnClick = [this](TObject*) { ++okClicks; };
    abort->SetModalResult(mrCancel);
    abort->SetCancel(true);
    // Marks the recorded window visible without going through Show. The modal tests put it back to
    // false before they call ShowModal.
    RecordedForm(&form).visible = true;
  }
};

struct DialogKeyCase {
  const char* name;
  std::function<void(DialogFixture&)> arrange;
  TDialogKey key;
  // A function, since the table exists before any fixture does and the control has to come from
  // the running test's own one.
  TControl* (*focused)(DialogFixture&);
  TModalResult result;  // mrNone: no button is pressed
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the case
// type's namespace; without it a parameter prints as raw bytes.
void PrintTo(const DialogKeyCase& c, std::ostream* os) { *os << c.name; }

class DialogKeys : public ::testing::TestWithParam<DialogKeyCase> {};

TEST_P(DialogKeys, PressTheFocusedDefaultOrCancelButton) {
  DialogFixture f;
  GetParam().arrange(f);
  const bool pressed = f.form.DialogKey(GetParam().key, GetParam().focused(f));
  EXPECT_EQ(pressed, GetParam().result != mrNone);
  EXPECT_EQ(f.form.ModalResult(), GetParam().result);
}

TControl* FocusEdit(DialogFixture& f) { return f.edit; }
TControl* FocusAbort(DialogFixture& f) { return f.abort; }
TControl* FocusNothing(DialogFixture&) { return nullptr; }

// Focus counts for Enter only: with the focus on abort, Enter gives mrCancel although ok is the
// default, while Escape gives mrNone once abort is no longer the cancel button. Disabling the
// panel alone is enough to stop ok, which is itself still enabled.
const DialogKeyCase kDialogKeyCases[] = {
    {"EnterPressesTheDefault", [](DialogFixture&) {}, TDialogKey::Enter, FocusEdit, mrOk},
    {"EscapePressesTheCancel", [](DialogFixture&) {}, TDialogKey::Escape, FocusEdit, mrCancel},
    {"EnterPressesTheFocusedButton", [](DialogFixture&) {}, TDialogKey::Enter, FocusAbort, mrCancel},
    {"EscapeIgnoresTheFocusedButton", [](DialogFixture& f) { f.abort->SetCancel(false); }, TDialogKey::Escape,
     FocusAbort, mrNone},
    {"DisabledDefaultIsNotPressed", [](DialogFixture& f) { f.ok->SetEnabled(false); }, TDialogKey::Enter, FocusEdit,
     mrNone},
    {"HiddenCancelIsNotPressed", [](DialogFixture& f) { f.abort->Hide(); }, TDialogKey::Escape, FocusEdit, mrNone},
    {"DisabledContainerHidesItsButtons", [](DialogFixture& f) { f.panel->SetEnabled(false); }, TDialogKey::Enter,
     FocusEdit, mrNone},
    {"NoDefaultNoPress", [](DialogFixture& f) { f.ok->SetDefault(false); }, TDialogKey::Enter, FocusNothing, mrNone},
};

// The case names become part of the test names, so they have to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Core, DialogKeys, ::testing::ValuesIn(kDialogKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogKeys, PressingRunsTheButtonsClickAndSetsDefaultOnItsWidget) {
  DialogFixture f;
  EXPECT_TRUE(static_cast<RecordingButton&>(RecordedWidget(f.ok)).isDefault);
  f.form.DialogKey(TDialogKey::Enter, f.edit);
  EXPECT_EQ(f.okClicks, 1);
}

struct ModalCase {
  const char* name;
  std::function<void(DialogFixture&)> act;  // while the modal loop runs
  TModalResult result;
};

void PrintTo(const ModalCase& c, std::ostream* os) { *os << c.name; }

class ModalResults : public ::testing::TestWithParam<ModalCase> {};

TEST_P(ModalResults, EndTheModalLoop) {
  DialogFixture f;
  RecordedForm(&f.form).visible = false;
  RecordingForm& window = RecordedForm(&f.form);
  // Called during the recorded loop, so act runs after the form is shown and before ShowModal
  // returns.
  window.whileModal = [&] {
    EXPECT_TRUE(window.modal);
    EXPECT_TRUE(f.form.Visible());
    GetParam().act(f);
  };
  EXPECT_EQ(f.form.ShowModal(), GetParam().result);
  EXPECT_EQ(window.loopsRun, 1);
  EXPECT_EQ(window.loopsQuit, 1);
  EXPECT_FALSE(window.modal);
  EXPECT_FALSE(f.form.Visible());
}

const ModalCase kModalCases[] = {
    {"OkButton", [](DialogFixture& f) { f.ok->Click(); }, mrOk},
    {"AbbrechenButton", [](DialogFixture& f) { f.abort->Click(); }, mrCancel},
    {"CloseBox", [](DialogFixture& f) { f.form.Close(); }, mrCancel},
    {"ProgramsResult", [](DialogFixture& f) { f.form.SetModalResult(mrOk); }, mrOk},
};

INSTANTIATE_TEST_SUITE_P(Core, ModalResults, ::testing::ValuesIn(kModalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Neither call may quit the loop: ok carries mrNone, and caNone refuses the close that would
// otherwise give mrCancel. ShowModal still returns, with mrNone, once whileModal is through.
TEST(ModalResults, AButtonWithoutResultAndARefusedCloseKeepTheLoop) {
  DialogFixture f;
  RecordedForm(&f.form).visible = false;
  f.ok->SetModalResult(mrNone);
  f.form.OnClose = [](TObject*, TCloseAction& action) { action = caNone; };
  RecordedForm(&f.form).whileModal = [&] {
    f.ok->Click();
    f.form.Close();
  };
  EXPECT_EQ(f.form.ShowModal(), mrNone);
  EXPECT_EQ(RecordedForm(&f.form).loopsQuit, 0);
}

TEST(ModalResults, AResultSetWhileShowingSkipsTheLoop) {
  DialogFixture f;
  RecordedForm(&f.form).visible = false;
  // OnShow fires before the loop starts, so ShowModal already finds a result and runs no loop.
  f.form.OnShow = [&](TObject*) { f.form.SetModalResult(mrOk); };
  EXPECT_EQ(f.form.ShowModal(), mrOk);
  EXPECT_EQ(RecordedForm(&f.form).loopsRun, 0);
}

TEST(Placement, ScreenCenterCentresTheFirstShowingAndDesignedKeepsTheBounds) {
  TForm form(nullptr);
  form.SetBounds(10, 20, 300, 200);
  form.SetPosition(poScreenCenter);
  form.Show();
  EXPECT_EQ(form.Left(), 349);  // centre 499 of 0..999, less half the width
  // Half the height of 200 taken from a vertical centre of 399.
  EXPECT_EQ(form.Top(), 299);
  form.Hide();
  // The position is still poScreenCenter, but the form has been shown once, so this second Show
  // leaves Left at 10 instead of 349.
  form.SetBounds(10, 20, 300, 200);
  form.Show();
  EXPECT_EQ(form.Left(), 10);
  form.Hide();
  form.SetPosition(poDesigned);
  form.Show();
  EXPECT_EQ(form.Left(), 10);
  EXPECT_EQ(form.Top(), 20);
}

}  // namespace
