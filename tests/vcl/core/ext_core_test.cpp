// Panels, pictures, timers, menus, the file dialog and spin buttons in the
// core, on the recording backend.
#include <gtest/gtest.h>

#include <memory>

#include "dialogs.h"
#include "extctrls.h"
#include "forms.h"
#include "menus.h"
#include "recording_ext.h"
#include "spin.h"

namespace {

TEST(Panel, ShowsItsBevelRaisedUntilChanged) {
  TPanel panel(nullptr);
  // The reference is taken before any change, so the first check covers the bevel the widget got
  // without a call to SetBevelOuter.
  auto& widget = dynamic_cast<RecordingPanel&>(RecordedWidget(&panel));
  EXPECT_EQ(widget.bevel, bvRaised);
  panel.SetBevelOuter(bvLowered);
  EXPECT_EQ(panel.BevelOuter(), bvLowered);
  EXPECT_EQ(widget.bevel, bvLowered);
}

TEST(Image, AutoSizeTakesThePicturesSizeWhicheverComesFirst) {
  // Two rows of three pixels with three bytes each, 18 bytes; those after the first three are
  // zero.
  const std::uint8_t rgb[2 * 3 * 3] = {1, 2, 3};
  for (const bool autoSizeFirst : {true, false}) {
    TImage image(nullptr);
    image.SetBounds(5, 6, 100, 50);
    if (autoSizeFirst) image.SetAutoSize(true);
    image.SetPicture(3, 2, rgb);
    // With AutoSize on, the picture sets the width to 3 at once; otherwise the 100 from SetBounds
    // stays until AutoSize is switched on below. Both orders must end at 3x2 with the position
    // untouched.
    EXPECT_EQ(image.Width(), autoSizeFirst ? 3 : 100);
    if (!autoSizeFirst) image.SetAutoSize(true);
    EXPECT_EQ(image.Left(), 5);
    EXPECT_EQ(image.Top(), 6);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    const auto& widget = dynamic_cast<RecordingImage&>(RecordedWidget(&image));
    EXPECT_EQ(widget.width, 3);
    EXPECT_EQ(widget.rgb, std::vector<std::uint8_t>(std::begin(rgb), std::end(rgb)));
  }
}

TEST(Image, WithoutAutoSizeKeepsItsBounds) {
  const std::uint8_t rgb[3] = {};
  TImage image(nullptr);
  image.SetBounds(0, 0, 100, 50);
  image.SetPicture(1, 1, rgb);
  EXPECT_EQ(image.Width(), 100);
  EXPECT_EQ(image.Height(), 50);
}

TEST(Timer, RunsWhileEnabledWithAnIntervalAndFiresOnTimer) {
  auto timer = std::make_unique<TTimer>(nullptr);
  // The newest live backend timer is the one the line above made. The pointer is good only until
  // timer.reset().
  RecordingTimer* backend = RecordingTimer::Alive().back();
  EXPECT_EQ(backend->interval, 1000u);
  int fired = 0;
  timer->OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, timer.get());
    ++fired;
  };
  // Calls the backend's callback by hand, so the tick needs no event loop and no waiting.
  backend->elapsed();
  EXPECT_EQ(fired, 1);
  timer->SetInterval(300);
  EXPECT_EQ(backend->interval, 300u);
  timer->SetEnabled(false);
  // An interval of 0 is how the backend is told to stand still; the control keeps its own interval
  // apart from that. So the 200 set while disabled shows up only when the timer is enabled again.
  EXPECT_EQ(backend->interval, 0u);
  timer->SetInterval(200);  // still disabled
  EXPECT_EQ(backend->interval, 0u);
  timer->SetEnabled(true);
  EXPECT_EQ(backend->interval, 200u);
  timer->SetInterval(0);  // no interval: stopped, as on Windows
  EXPECT_EQ(backend->interval, 0u);
  timer.reset();
  // Holds only if no other timer is alive in the process at this point.
  EXPECT_TRUE(RecordingTimer::Alive().empty());
}

TEST(Menu, ItemsShowInTheirParentsMenuInOrderWithCaptionAndDefault) {
  TComponent owner(nullptr);
  TMainMenu* menu = new TMainMenu(&owner);
  auto* file = new TMenuItem(&owner);
  file->SetCaption("&Datei");
  menu->Items()->Add(file);
  auto* settings = new TMenuItem(&owner);
  menu->Items()->Add(settings);
  // The caption is set after Add here and before it for file, so the test covers both an entry
  // that is added with its text and one that is updated in place.
  settings->SetCaption("&Einstellungen");
  RecordingMenu& bar = RecordedMenu(menu);
  ASSERT_EQ(bar.entries.size(), 2u);
  EXPECT_EQ(bar.entries[0].caption, "&Datei");
  EXPECT_EQ(bar.entries[1].caption, "&Einstellungen");
  EXPECT_EQ(settings->Parent(), menu->Items());

  // The first child makes the submenu, and the parent's entry is shown again.
  auto* exit = new TMenuItem(&owner);
  exit->SetCaption("&Beenden");
  exit->SetDefault(true);
  file->Add(exit);
  // The entry's item is the backend object of file itself, which is how the test gets from the
  // bar's entry to the submenu.
  auto& submenu = *static_cast<RecordingMenu*>(bar.entries[0].item);
  EXPECT_TRUE(submenu.hasSubmenu);
  ASSERT_EQ(submenu.entries.size(), 1u);
  EXPECT_EQ(submenu.entries[0].caption, "&Beenden");
  EXPECT_TRUE(submenu.entries[0].isDefault);

  int clicks = 0;
  exit->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, exit);
    ++clicks;
  };
  exit->Click();
  EXPECT_EQ(clicks, 1);

  // Gone from its place; a parent that goes first releases its children.
  delete file;
  ASSERT_EQ(bar.entries.size(), 1u);
  EXPECT_EQ(bar.entries[0].caption, "&Einstellungen");
  // exit is owned by owner, not by file, so it survives its parent and may still be asked for it.
  EXPECT_EQ(exit->Parent(), nullptr);
  EXPECT_EQ(menu->Items()->Count(), 1);
}

// A file name and how the dialog must split it: into a filter, into an offered file, or into
// neither when it is empty.
struct OpenCase {
  const char* name;
  const char* fileName;
  const char* filter;  // what the dialog is asked to list
  const char* offered;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenDialog : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenDialog, AWildcardIsTheFilterAnyOtherNameTheFileOffered) {
  TOpenDialog dialog(nullptr);
  dialog.Title = "Hex-Datei";
  dialog.InitialDir = "C:\\proj";
  dialog.FileName = GetParam().fileName;
  // The record is shared by the tests of this process, so it is emptied first. With no answer set,
  // the first Execute counts as cancelled; the answer given below makes the second one succeed.
  RecordedDialogs() = {};
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, GetParam().fileName) << "a cancelled dialog keeps the name";
  RecordedDialogs().answer = "C:\\proj\\default\\main.hex";
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, "C:\\proj\\default\\main.hex");
  ASSERT_EQ(RecordedDialogs().asked.size(), 2u);
  // The first request is the one to check, since it was made while FileName still held the case's
  // value.
  const vcl::TOpenRequest& asked = RecordedDialogs().asked[0];
  EXPECT_EQ(asked.Title, "Hex-Datei");
  EXPECT_EQ(asked.InitialDir, "C:\\proj");
  EXPECT_EQ(asked.Filter, GetParam().filter);
  EXPECT_EQ(asked.File, GetParam().offered);
}

// Either wildcard character is enough: "main.he?" goes to the filter just as "*.hex" does, and the
// offered file is then empty.
INSTANTIATE_TEST_SUITE_P(Core, OpenDialog,
                         ::testing::Values(OpenCase{"Star", "*.hex", "*.hex", ""},
                                           OpenCase{"QuestionMark", "main.he?", "main.he?", ""},
                                           OpenCase{"File", "C:\\proj\\main.hex", "", "C:\\proj\\main.hex"},
                                           OpenCase{"None", "", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Messages, ShowMessageIsTitledWithTheApplication) {
  // Drops what earlier tests recorded, so that the count of one message below is this test's own.
  RecordedDialogs() = {};
  Application->SetTitle("Quorvel");
  ShowMessage("err 2");
  ASSERT_EQ(RecordedDialogs().messages.size(), 1u);
  EXPECT_EQ(RecordedDialogs().messages[0], std::make_pair(std::string("Quorvel"), std::string("err 2")));
}

TEST(SpinButton, EachArrowFiresItsOwnEvent) {
  TSpinButton spin(nullptr);
  EXPECT_EQ(spin.Width(), 20);
  EXPECT_EQ(spin.Height(), 25);
  std::vector<std::string> fired;
  spin.OnUpClick = [&](TObject* sender) {
    EXPECT_EQ(sender, &spin);
    fired.push_back("up");
  };
  spin.OnDownClick = [&](TObject*) { fired.push_back("down"); };
  // Down goes first, so the recorded order follows the clicks and not the order in which the
  // handlers were set.
  spin.Click(TSpinArrow::Down);
  spin.Click(TSpinArrow::Up);
  EXPECT_EQ(fired, (std::vector<std::string>{"down", "up"}));
}

// Closed from outside while a dialog is open, the main form ends the dialog's
// loop as its close box would, cancels the toolkit's dialogs and ends Run.
TEST(MainForm, ClosedWhileAModalFormIsOpenEndsTheModalLoopAndTheProgram) {
  TForm* main = nullptr;
  Application->CreateForm(main);
  // Takes ownership of the form that CreateForm handed out through the pointer, so it is deleted
  // when the test ends.
  const std::unique_ptr<TForm> owned(main);
  ASSERT_EQ(Application->MainForm(), main);
  TForm dialog(nullptr);
  RecordedDialogs() = {};
  // Runs inside ShowModal, so the main form is closed while the dialog's loop is still active.
  // ShowModal must then return mrCancel with its loop quit exactly once.
  RecordedForm(&dialog).whileModal = [&] { main->Close(); };
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(RecordedForm(&dialog).loopsQuit, 1);
  EXPECT_EQ(RecordedDialogs().cancelled, 1);
  EXPECT_TRUE(Application->Terminated());
}

}  // namespace
