// Main menus on the system's menus: the bar is a menu, each item with
// children owns a popup menu, and a chosen item's command comes back as
// WM_COMMAND to its form (MenuCommand).
#include "menus.h"

#include <algorithm>
#include <map>

#include "vclwin32.h"

// id: the item's command in its parent's menu. menu: the popup menu of its
// children, made with the first child (the bar for a main menu's root).
struct TMenuItem::Impl {
  WORD id = 0;
  HMENU menu = nullptr;
};

namespace {

// Items by command; the GUI thread's only.
std::map<WORD, TMenuItem*>& Commands() {
  static std::map<WORD, TMenuItem*> commands;
  return commands;
}

// The first command not in use; 0 stays free, as WM_COMMAND's "no item".
WORD NewCommand(TMenuItem* item) {
  WORD id = 1;
  for (const auto& [used, _] : Commands()) {
    if (used != id) break;
    ++id;
  }
  Commands()[id] = item;
  return id;
}

// Shows a changed menu on the windows that have a menu bar.
void RedrawMenuBars() {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM) CALLBACK -> BOOL {
        if (GetMenu(window)) DrawMenuBar(window);
        return TRUE;
      },
      0);
}

// Takes the bar off the windows that show it, before it goes.
void DetachMenuBar(HMENU bar) {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM menu) CALLBACK -> BOOL {
        if (GetMenu(window) == reinterpret_cast<HMENU>(menu)) SetMenu(window, nullptr);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(bar));
}

int PositionOf(const TMenuItem* item) {
  const TMenuItem* parent = item->Parent();
  int at = 0;
  while (parent->Items(at) != item) ++at;
  return at;
}

}  // namespace

void vcl::MenuCommand(WORD id) {
  const auto it = Commands().find(id);
  if (it != Commands().end()) it->second->Click();
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FImpl(std::make_unique<Impl>()) {
  vcl::EnsureApplication();
  FImpl->id = NewCommand(this);
}

TMenuItem::~TMenuItem() {
  if (FParent) {
    RemoveMenu(FParent->FImpl->menu, static_cast<UINT>(PositionOf(this)), MF_BYPOSITION);
    std::erase(FParent->FItems, this);
    RedrawMenuBars();
  }
  if (FImpl->menu) {
    // Destroying a menu destroys the menus of its items: those are the
    // children's own, so they are taken out first.
    while (GetMenuItemCount(FImpl->menu) > 0) RemoveMenu(FImpl->menu, 0, MF_BYPOSITION);
    DetachMenuBar(FImpl->menu);
    DestroyMenu(FImpl->menu);
  }
  for (TMenuItem* child : FItems) child->FParent = nullptr;
  Commands().erase(FImpl->id);
}

namespace {

// Changes what info's mask names in item's entry of its parent's menu.
void ChangeEntry(const TMenuItem* item, HMENU parentMenu, MENUITEMINFOA info) {
  info.cbSize = sizeof info;
  SetMenuItemInfoA(parentMenu, static_cast<UINT>(PositionOf(item)), TRUE, &info);
  RedrawMenuBars();
}

}  // namespace

void TMenuItem::SetCaption(const AnsiString& value) {
  FCaption = value;
  MENUITEMINFOA info{};
  info.fMask = MIIM_STRING;
  info.dwTypeData = const_cast<char*>(FCaption.c_str());
  if (FParent) ChangeEntry(this, FParent->FImpl->menu, info);
}

void TMenuItem::SetDefault(bool value) {
  FDefault = value;
  MENUITEMINFOA info{};
  info.fMask = MIIM_STATE;
  info.fState = value ? MFS_DEFAULT : 0;
  if (FParent) ChangeEntry(this, FParent->FImpl->menu, info);
}

void TMenuItem::Add(TMenuItem* item) {
  if (!FImpl->menu) {
    FImpl->menu = CreatePopupMenu();
    MENUITEMINFOA info{};
    info.fMask = MIIM_SUBMENU;
    info.hSubMenu = FImpl->menu;
    if (FParent) ChangeEntry(this, FParent->FImpl->menu, info);
  }
  item->FParent = this;
  FItems.push_back(item);
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_SUBMENU;
  info.wID = item->FImpl->id;
  info.dwTypeData = const_cast<char*>(item->FCaption.c_str());
  info.fState = item->FDefault ? MFS_DEFAULT : 0;
  info.hSubMenu = item->FImpl->menu;
  InsertMenuItemA(FImpl->menu, static_cast<UINT>(FItems.size() - 1), TRUE, &info);
  RedrawMenuBars();
}

void TMenuItem::Click() { vcl::Fire(OnClick, this); }

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {
  FItems->FImpl->menu = CreateMenu();
  FBar = FItems->FImpl->menu;
}

// The root item destroys the bar.
TMainMenu::~TMainMenu() = default;
