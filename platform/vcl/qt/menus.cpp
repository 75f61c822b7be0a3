#include "menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "ansi.h"
#include "vclqt.h"

// An item is an action; once it has children its action opens a submenu.
// Neither has a Qt parent: the item owns both. The root item of a main menu
// puts its children on the bar instead.
struct TMenuItem::Impl {
  QAction action;
  std::unique_ptr<QMenu> submenu;
  QMenuBar* bar = nullptr;
};

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {
  vcl::EnsureApplication();
  FImpl = std::make_unique<Impl>();
  QObject::connect(&FImpl->action, &QAction::triggered, &FImpl->action, [this] { Click(); });
}

TMenuItem::~TMenuItem() {
  for (TMenuItem* child : FItems) child->FParent = nullptr;
  if (FParent) std::erase(FParent->FItems, this);
}

void TMenuItem::SetCaption(const AnsiString& value) {
  FCaption = value;
  FImpl->action.setText(vcl::FromAnsi(value));
}

void TMenuItem::SetDefault(bool value) {
  FDefault = value;
  QFont font = FImpl->action.font();
  font.setBold(value);
  FImpl->action.setFont(font);
}

void TMenuItem::Add(TMenuItem* item) {
  item->FParent = this;
  FItems.push_back(item);
  if (FImpl->bar) {
    FImpl->bar->addAction(&item->FImpl->action);
    return;
  }
  if (!FImpl->submenu) {
    FImpl->submenu = std::make_unique<QMenu>();
    FImpl->action.setMenu(FImpl->submenu.get());
  }
  FImpl->submenu->addAction(&item->FImpl->action);
}

void TMenuItem::Click() { vcl::Fire(OnClick, this); }

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner) {
  vcl::EnsureApplication();
  auto* bar = new QMenuBar;
  FBar = bar;
  FItems = std::make_unique<TMenuItem>(nullptr);
  FItems->FImpl->bar = bar;
}

TMainMenu::~TMainMenu() { delete static_cast<QMenuBar*>(FBar); }
