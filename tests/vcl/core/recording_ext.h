// The recording backend's panels, pictures, timers, menus, dialogs and spin
// buttons: what the core asks of them, recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "menus.h"
#include "recording_widget.h"
#include "wsdialogs.h"
#include "wsextctrls.h"
#include "wsmenus.h"
#include "wsspin.h"

class RecordingPanel : public RecordingWidget, public vcl::WSPanel {
 public:
  TBevelCut bevel = bvNone;
  void SetBevel(TBevelCut b) override { bevel = b; }
};

class RecordingImage : public RecordingWidget, public vcl::WSImage {
 public:
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  void SetPicture(int w, int h, const std::uint8_t* pixels) override {
    width = w;
    height = h;
    rgb.assign(pixels, pixels + 3 * w * h);
  }
};

// Runs while started; the test makes it elapse.
class RecordingTimer : public vcl::WSTimer {
 public:
  explicit RecordingTimer(std::function<void()> e);
  ~RecordingTimer() override;
  std::function<void()> elapsed;
  unsigned interval = 0;  // 0: stopped
  int starts = 0;
  void Start(unsigned i) override {
    interval = i;
    ++starts;
  }
  void Stop() override { interval = 0; }
  // The timers alive, newest last.
  static std::vector<RecordingTimer*>& Alive();
};

// The entries of an item's submenu (a bar's, for a main menu's root).
class RecordingMenu : public vcl::WSMenuBar {
 public:
  struct TEntry {
    WSMenuItem* item;
    std::string caption;
    bool isDefault;
  };
  std::vector<TEntry> entries;
  bool hasSubmenu = false;
  void* Bar() const override { return const_cast<RecordingMenu*>(this); }
  void Insert(int index, WSMenuItem& child) override {
    hasSubmenu = true;
    entries.insert(entries.begin() + index, {&child, "", false});
  }
  void Remove(int index, WSMenuItem& child) override;
  void ShowEntry(int index, WSMenuItem& child, const std::string& caption, bool isDefault) override;
};

inline RecordingMenu& RecordedMenu(TMainMenu* menu) { return *static_cast<RecordingMenu*>(menu->Bar()); }

// What the next file dialog answers, and what the last was asked.
struct RecordedOpenDialog {
  std::optional<std::string> answer;
  std::vector<vcl::TOpenRequest> asked;
  std::vector<std::pair<std::string, std::string>> messages;  // title, text
  int cancelled = 0;                                          // CancelToolkitDialogs calls
};
RecordedOpenDialog& RecordedDialogs();
