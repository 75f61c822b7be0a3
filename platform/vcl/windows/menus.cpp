// Menus on the system's menus: the bar is a menu, each item with children
// owns a popup menu, and a chosen item's command comes back as WM_COMMAND to
// its form (MenuCommand).
#include "menus.h"

#include <map>

#include "vclwin32.h"
#include "wsmenus.h"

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

// An item's command, and the popup menu of its children, made with the
// first child (a main menu's bar from the start).
class Win32MenuItem : public vcl::WSMenuBar {
 public:
  explicit Win32MenuItem(TMenuItem* item) : FId(NewCommand(item)) {}
  explicit Win32MenuItem(HMENU bar) : FMenu(bar) {}
  ~Win32MenuItem() override {
    if (FMenu) {
      // Destroying a menu destroys the menus of its items: those are the
      // children's own, so they are taken out first.
      while (GetMenuItemCount(FMenu) > 0) RemoveMenu(FMenu, 0, MF_BYPOSITION);
      DetachMenuBar(FMenu);
      DestroyMenu(FMenu);
    }
    if (FId) Commands().erase(FId);
  }

  void* Bar() const override { return FMenu; }

  void Insert(int index, WSMenuItem& child) override {
    if (!FMenu) FMenu = CreatePopupMenu();
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING;
    info.wID = static_cast<Win32MenuItem&>(child).FId;
    info.dwTypeData = const_cast<char*>("");
    InsertMenuItemA(FMenu, static_cast<UINT>(index), TRUE, &info);
    RedrawMenuBars();
  }

  void Remove(int index, WSMenuItem&) override {
    RemoveMenu(FMenu, static_cast<UINT>(index), MF_BYPOSITION);
    RedrawMenuBars();
  }

  void ShowEntry(int index, WSMenuItem& child, const std::string& caption, bool isDefault) override {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_STATE | MIIM_SUBMENU;
    info.dwTypeData = const_cast<char*>(caption.c_str());
    info.fState = isDefault ? MFS_DEFAULT : 0;
    info.hSubMenu = static_cast<Win32MenuItem&>(child).FMenu;
    SetMenuItemInfoA(FMenu, static_cast<UINT>(index), TRUE, &info);
    RedrawMenuBars();
  }

 private:
  WORD FId = 0;
  HMENU FMenu = nullptr;
};

}  // namespace

void vcl::MenuCommand(WORD id) {
  const auto it = Commands().find(id);
  if (it != Commands().end()) it->second->Click();
}

std::unique_ptr<vcl::WSMenuItem> vcl::NewMenuItem(TMenuItem* item) {
  EnsureApplication();
  return std::make_unique<Win32MenuItem>(item);
}

std::unique_ptr<vcl::WSMenuBar> vcl::NewMenuBar() {
  EnsureApplication();
  return std::make_unique<Win32MenuItem>(CreateMenu());
}
