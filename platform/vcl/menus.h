// Main menus.
//
// How it works: a TMainMenu is a menu bar; its Items() is the bar's invisible
// root item. An item added to the root shows on the bar; an item added under
// another item shows in that item's submenu, which exists once the item has a
// child. Choosing an item without children fires its OnClick. A form shows the
// menu bar assigned with TCustomForm::SetMenu above its client area.
#pragma once

#include <memory>
#include <vector>

#include "classes.h"

namespace vcl {
class WSMenuItem;
class WSMenuBar;
}  // namespace vcl

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;
  AnsiString Caption() const { return FCaption; }
  void SetCaption(const AnsiString& value);
  // The default item shows in bold.
  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  void Add(TMenuItem* item);
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
  TMenuItem* Parent() const { return FParent; }
  // What choosing the item does: fires OnClick.
  void Click();
  TNotifyEvent OnClick;

 private:
  friend class TMainMenu;
  // A main menu's root, on the bar's widget.
  explicit TMenuItem(std::unique_ptr<vcl::WSMenuItem> widget);
  int IndexOf(const TMenuItem* item) const;
  // Shows the item's caption and default state in its parent's menu.
  void ShowEntry();
  std::unique_ptr<vcl::WSMenuItem> FWidget;
  AnsiString FCaption;
  bool FDefault = false;
  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;
};

class TMainMenu : public TComponent {
 public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;
  TMenuItem* Items() const { return FItems.get(); }
  // The menu bar widget, opaque to the units.
  void* Bar() const;

 private:
  vcl::WSMenuBar* FBar;  // the root item's widget
  std::unique_ptr<TMenuItem> FItems;
};
