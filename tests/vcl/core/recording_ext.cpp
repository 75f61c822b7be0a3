// The recording backend's entry points for panels, pictures, timers, menus,
// dialogs and spin buttons, which the toolkit backends provide in the program.
#include "recording_ext.h"

#include <gtest/gtest.h>

#include <algorithm>

// Records what the core asks of timers, menus and dialogs, and answers from state the tests can
// reach. A timer enters itself in the Alive list when built and leaves it when destroyed, so a
// test can find it and call elapsed. Menus check each position against the expected item. Dialog
// calls go into one shared record, which lasts for the whole process and carries over between
// tests unless they reset it.
RecordingTimer::RecordingTimer(std::function<void()> e) : elapsed(std::move(e)) { Alive().push_back(this); }

RecordingTimer::~RecordingTimer() { std::erase(Alive(), this); }

std::vector<RecordingTimer*>& RecordingTimer::Alive() {
  static std::vector<RecordingTimer*> timers;
  return timers;
}

void RecordingMenu::Remove(int index, WSMenuItem& child) {
  // A negative index fails here too, since -1 turns into a huge unsigned value. ASSERT_LT returns
  // from the function, so nothing is erased out of range; a wrong item is only reported and the
  // entry still goes.
  ASSERT_LT(static_cast<std::size_t>(index), entries.size());
  EXPECT_EQ(entries[static_cast<std::size_t>(index)].item, &child) << "removed at another item's position";
  entries.erase(entries.begin() + index);
}

void RecordingMenu::ShowEntry(int index, WSMenuItem& child, const std::string& caption, bool isDefault) {
  ASSERT_LT(static_cast<std::size_t>(index), entries.size());
  TEntry& entry = entries[static_cast<std::size_t>(index)];
  EXPECT_EQ(entry.item, &child) << "shown at another item's position";
  entry.caption = caption;
  entry.isDefault = isDefault;
}

RecordedOpenDialog& RecordedDialogs() {
  static RecordedOpenDialog dialogs;
  return dialogs;
}

std::unique_ptr<vcl::WSControl> vcl::NewPanelWidget(TPanel*) { return std::make_unique<RecordingPanel>(); }

std::unique_ptr<vcl::WSControl> vcl::NewImageWidget(TImage*) { return std::make_unique<RecordingImage>(); }

std::unique_ptr<vcl::WSTimer> vcl::NewTimer(std::function<void()> elapsed) {
  return std::make_unique<RecordingTimer>(std::move(elapsed));
}

std::unique_ptr<vcl::WSMenuItem> vcl::NewMenuItem(TMenuItem*) { return std::make_unique<RecordingMenu>(); }

std::unique_ptr<vcl::WSMenuBar> vcl::NewMenuBar() { return std::make_unique<RecordingMenu>(); }

std::unique_ptr<vcl::WSControl> vcl::NewSpinButtonWidget(TSpinButton*) { return std::make_unique<RecordingWidget>(); }

std::optional<std::string> vcl::RunOpenDialog(const TOpenRequest& request) {
  RecordedDialogs().asked.push_back(request);
  // The answer is not used up: later dialogs get the same one until the test changes it, and an
  // unset one returns an empty optional.
  return RecordedDialogs().answer;
}

void vcl::ShowMessageBox(const std::string& title, const std::string& message) {
  RecordedDialogs().messages.emplace_back(title, message);
}

void vcl::CancelToolkitDialogs() { ++RecordedDialogs().cancelled; }
