// Menu items on Qt's actions and menus, a main menu on a menu bar.
#include "menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "ansi.h"
#include "vclqt.h"
#include "wsmenus.h"

namespace {

// An item is an action; once it has children its action opens a submenu.
// Neither has a Qt parent: the item's widget owns both.
class QtMenuItem : public vcl::WSMenuItem {
 public:
  explicit QtMenuItem(TMenuItem* item) {
    QObject::connect(&FAction, &QAction::triggered, &FAction, [item] { item->Click(); });
  }
  QAction& Action() { return FAction; }

  void Insert(int index, WSMenuItem& child) override {
    if (!FSubmenu) {
      FSubmenu = std::make_unique<QMenu>();
      FAction.setMenu(FSubmenu.get());
    }
    InsertAction(*FSubmenu, index, child);
  }
  void Remove(int, WSMenuItem& child) override { FSubmenu->removeAction(&ActionOf(child)); }
  void ShowEntry(int, WSMenuItem& child, const std::string& caption, bool isDefault) override {
    ShowAction(ActionOf(child), caption, isDefault);
  }

  static QAction& ActionOf(WSMenuItem& item) { return static_cast<QtMenuItem&>(item).Action(); }
  static void InsertAction(QWidget& menu, int index, WSMenuItem& child) {
    const QList<QAction*> actions = menu.actions();
    menu.insertAction(index < actions.size() ? actions[index] : nullptr, &ActionOf(child));
  }
  static void ShowAction(QAction& action, const std::string& caption, bool isDefault) {
    action.setText(vcl::FromAnsi(caption));
    QFont font = action.font();
    font.setBold(isDefault);
    action.setFont(font);
  }

 private:
  QAction FAction;
  std::unique_ptr<QMenu> FSubmenu;
};

// The root item of a main menu puts its children on the bar.
class QtMenuBar : public vcl::WSMenuBar {
 public:
  ~QtMenuBar() override { delete FBar; }
  void* Bar() const override { return FBar; }
  void Insert(int index, WSMenuItem& child) override { QtMenuItem::InsertAction(*FBar, index, child); }
  void Remove(int, WSMenuItem& child) override { FBar->removeAction(&QtMenuItem::ActionOf(child)); }
  void ShowEntry(int, WSMenuItem& child, const std::string& caption, bool isDefault) override {
    QtMenuItem::ShowAction(QtMenuItem::ActionOf(child), caption, isDefault);
  }

 private:
  QMenuBar* FBar = new QMenuBar;
};

}  // namespace

std::unique_ptr<vcl::WSMenuItem> vcl::NewMenuItem(TMenuItem* item) {
  EnsureApplication();
  return std::make_unique<QtMenuItem>(item);
}

std::unique_ptr<vcl::WSMenuBar> vcl::NewMenuBar() {
  EnsureApplication();
  return std::make_unique<QtMenuBar>();
}
