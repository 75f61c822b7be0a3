// Menu items on Qt's actions and menus, a main menu on a menu bar.
#include "menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "ansi.h"
#include "vclqt.h"
#include "wsmenus.h"

namespace {

// An item is an action; once it has children its action opens a submenu. A
// main menu's root has no action and puts its children on the bar. None of
// these has a Qt parent: the item's widget owns them.
class QtMenuItem : public vcl::WSMenuBar {
 public:
  explicit QtMenuItem(TMenuItem* item) {
    QObject::connect(&FAction, &QAction::triggered, &FAction, [item] { item->Click(); });
  }
  QtMenuItem() : FBar(std::make_unique<QMenuBar>()) {}

  void* Bar() const override { return FBar.get(); }

  void Insert(int index, WSMenuItem& child) override {
    QWidget& menu = Menu();
    const QList<QAction*> actions = menu.actions();
    menu.insertAction(index < actions.size() ? actions[index] : nullptr, &ActionOf(child));
  }
  void Remove(int, WSMenuItem& child) override { Menu().removeAction(&ActionOf(child)); }
  void ShowEntry(int, WSMenuItem& child, const std::string& caption, bool isDefault) override {
    QAction& action = ActionOf(child);
    action.setText(vcl::FromAnsi(caption));
    QFont font = action.font();
    font.setBold(isDefault);
    action.setFont(font);
  }

 private:
  static QAction& ActionOf(WSMenuItem& item) { return static_cast<QtMenuItem&>(item).FAction; }
  // Where the children go: the bar, or the submenu, made with the first child.
  QWidget& Menu() {
    if (FBar) return *FBar;
    if (!FSubmenu) {
      FSubmenu = std::make_unique<QMenu>();
      FAction.setMenu(FSubmenu.get());
    }
    return *FSubmenu;
  }

  QAction FAction;
  std::unique_ptr<QMenu> FSubmenu;
  std::unique_ptr<QMenuBar> FBar;
};

}  // namespace

std::unique_ptr<vcl::WSMenuItem> vcl::NewMenuItem(TMenuItem* item) {
  EnsureApplication();
  return std::make_unique<QtMenuItem>(item);
}

std::unique_ptr<vcl::WSMenuBar> vcl::NewMenuBar() {
  EnsureApplication();
  return std::make_unique<QtMenuItem>();
}
