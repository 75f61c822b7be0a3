// A backend of the tests' own: widgets that only record what the core asks.
#pragma once

#include <vector>

#include "controls.h"
#include "wscontrols.h"

class RecordingWidget : public vcl::WSControl {
 public:
  RecordingWidget* parent = nullptr;
  vcl::TWidgetBounds bounds{0, 0, 0, 0};
  bool visible = false;
  bool enabled = true;
  bool takesFocus = true;
  bool tabStop = false;
  bool focused = false;
  std::vector<WSControl*> tabSequence;

  void SetParent(WSControl* p) override { parent = static_cast<RecordingWidget*>(p); }
  vcl::TWidgetBounds Bounds() const override { return bounds; }
  void SetBounds(const vcl::TWidgetBounds& b) override { bounds = b; }
  int ClientWidth() const override { return bounds.Width; }
  int ClientHeight() const override { return bounds.Height; }
  void SetVisible(bool v) override { visible = v; }
  bool Showing() const override { return visible && (!parent || parent->Showing()); }
  bool Enabled() const override { return enabled; }
  void SetEnabled(bool e) override { enabled = e; }
  void ApplyFont(const TFont&) override {}
  bool TakesFocus() const override { return takesFocus; }
  void SetTabStop(bool t) override { tabStop = t; }
  void SetFocus() override { focused = true; }
  bool Focused() const override { return focused; }
  void SetTabSequence(const std::vector<WSControl*>& sequence) override { tabSequence = sequence; }
};

// A windowed control on a recording widget.
class TRecordedControl : public TWinControl {
 public:
  explicit TRecordedControl(TComponent* owner, bool takesFocus = true)
      : TWinControl(owner, MakeWidget(takesFocus), takesFocus) {}
  RecordingWidget& Recorded() const { return *static_cast<RecordingWidget*>(Widget()); }

 private:
  static std::unique_ptr<vcl::WSControl> MakeWidget(bool takesFocus) {
    auto widget = std::make_unique<RecordingWidget>();
    widget->takesFocus = takesFocus;
    return widget;
  }
};
