// The backend contract of menus: what TMenuItem and TMainMenu (menus.h) ask
// of the toolkit's menus.
//
// How it works: each TMenuItem owns one WSMenuItem, its entry in the toolkit;
// a TMainMenu's root item owns a WSMenuBar, the bar its children show on.
// The core keeps the structure (parents, the order of the children), the
// captions and the default item, and tells the parent's widget what to show
// at which position; a chosen item comes back as the item's Click.
#pragma once

#include <memory>
#include <string>

class TMenuItem;

namespace vcl {

class WSMenuItem {
 public:
  virtual ~WSMenuItem() = default;
  // Shows child at position index of this item's submenu (of the bar for a
  // main menu's root); the first child makes the submenu.
  virtual void Insert(int index, WSMenuItem& child) = 0;
  // Takes child, at position index, out of the submenu.
  virtual void Remove(int index, WSMenuItem& child) = 0;
  // Shows the entry of child, at position index, with caption ("&" marks the
  // accelerator) and as the default item (bold) or not.
  virtual void ShowEntry(int index, WSMenuItem& child, const std::string& caption, bool isDefault) = 0;
};

class WSMenuBar : public WSMenuItem {
 public:
  // The toolkit's bar, which forms show (WSForm::SetMenu).
  virtual void* Bar() const = 0;
};

// Provided by the linked backend; choosing the item calls item->Click().
std::unique_ptr<WSMenuItem> NewMenuItem(TMenuItem* item);
std::unique_ptr<WSMenuBar> NewMenuBar();

}  // namespace vcl
