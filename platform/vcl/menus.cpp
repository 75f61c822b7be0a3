// TMenuItem and TMainMenu: the menu's structure, captions and default item,
// on the backend contract of wsmenus.h.
#include "menus.h"

#include <algorithm>

#include "controls.h"
#include "wsmenus.h"

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FWidget(vcl::NewMenuItem(this)) {}

TMenuItem::TMenuItem(std::unique_ptr<vcl::WSMenuItem> widget) : TComponent(nullptr), FWidget(std::move(widget)) {}

// Unlinks both ways but deletes no child: children only lose their parent pointer, so their own
// destructors don't reach into this item later.
TMenuItem::~TMenuItem() {
  if (FParent) {
    // The index is looked up while the item is still in FItems; after the erase IndexOf would
    // return the list's size.
    FParent->FWidget->Remove(FParent->IndexOf(this), *FWidget);
    std::erase(FParent->FItems, this);
  }
  for (TMenuItem* child : FItems) child->FParent = nullptr;
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  return static_cast<int>(std::find(FItems.begin(), FItems.end(), item) - FItems.begin());
}

void TMenuItem::SetCaption(const AnsiString& value) {
  FCaption = value;
  ShowEntry();
}

void TMenuItem::SetDefault(bool value) {
  FDefault = value;
  ShowEntry();
}

void TMenuItem::ShowEntry() {
  // An item without a parent has no entry, so its caption and default state wait in the fields
  // until Add shows them.
  if (FParent) FParent->FWidget->ShowEntry(FParent->IndexOf(this), *FWidget, FCaption, FDefault);
}

void TMenuItem::Add(TMenuItem* item) {
  item->FParent = this;
  FItems.push_back(item);
  FWidget->Insert(Count() - 1, *item->FWidget);
  item->ShowEntry();
  // The first child turns the item's entry into the one that opens them.
  if (Count() == 1) ShowEntry();
}

void TMenuItem::Click() { vcl::Fire(OnClick, this); }

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner) {
  std::unique_ptr<vcl::WSMenuBar> bar = vcl::NewMenuBar();
  // The root item takes over the bar below, so FBar is a plain pointer, valid only as long as
  // FItems.
  FBar = bar.get();
  FItems.reset(new TMenuItem(std::move(bar)));
}

TMainMenu::~TMainMenu() = default;

void* TMainMenu::Bar() const { return FBar->Bar(); }
