// The recording backend's entry points, which the Qt backend provides in the
// program.
#include <gtest/gtest.h>

#include "recording_widget.h"

// Gives the core a new recording widget for each control it asks about, and hands over ownership.
// The form and log memo widgets also get their control, while the other functions ignore the
// argument. Tests cast a control's widget back to its recording class, so each function has to
// keep creating the class they expect.
std::unique_ptr<vcl::WSControl> vcl::NewFormWidget(TCustomForm* form) { return std::make_unique<RecordingForm>(form); }

std::unique_ptr<vcl::WSControl> vcl::NewButtonWidget(TButton*) { return std::make_unique<RecordingButton>(); }

std::unique_ptr<vcl::WSControl> vcl::NewLogMemoWidget(TLogMemo* memo) {
  return std::make_unique<RecordingLogMemo>(memo);
}

std::unique_ptr<vcl::WSControl> vcl::NewStatusBarWidget(TStatusBar*) { return std::make_unique<RecordingStatusBar>(); }

std::unique_ptr<vcl::WSControl> vcl::NewEditWidget(TEdit*) { return std::make_unique<RecordingEdit>(); }

std::unique_ptr<vcl::WSControl> vcl::NewMemoWidget(TMemo*) { return std::make_unique<RecordingMemo>(); }

std::unique_ptr<vcl::WSControl> vcl::NewCheckBoxWidget(TCheckBox*) { return std::make_unique<RecordingCheckBox>(); }

std::unique_ptr<vcl::WSControl> vcl::NewComboBoxWidget(TCustomComboBox*) {
  return std::make_unique<RecordingComboBox>();
}

std::unique_ptr<vcl::WSControl> vcl::NewLabelWidget(TLabel*) { return std::make_unique<RecordingLabel>(); }

std::unique_ptr<vcl::WSControl> vcl::NewGroupBoxWidget(TGroupBox*) { return std::make_unique<RecordingGroupBox>(); }

// A non-fatal failure: the running test goes on but is reported as failed, so an error box from
// the core cannot pass unnoticed.
void vcl::ShowErrorBox(const std::string& title, const std::string& message) {
  ADD_FAILURE() << "error box \"" << title << "\": " << message;
}
