#include "comcombobox.h"

#include <string>

namespace {

// The owner is the selector's parent; only a windowed control can hold it.
TWinControl* OwnerAsParent(TComponent* owner) {
  if (!owner) return nullptr;
  auto* parent = dynamic_cast<TWinControl*>(owner);
  if (!parent) throw EInvalidCast();
  return parent;
}

}  // namespace

TCOMComboBox::TCOMComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  SetParent(OwnerAsParent(AOwner));
  SetStyle(csDropDownList);
  SetEnabled(true);
  SetDropDownCount(6);
  SetWidth(57);
  for (const AnsiString& name : PresentPortNames()) Items()->Add(name);
  SetItemIndex(0);
}

int TCOMComboBox::SelectedPort() const {
  const int index = ItemIndex();
  return index < 0 ? 0 : PortNumbers[static_cast<std::size_t>(index)];
}

void TCOMComboBox::SetSelectedPort(int value) {
  if (value < 1 || value > MaxCOMPort || !PortPresent[static_cast<std::size_t>(value)]) return;
  SetItemIndex(PortIndexOf(value));
  Change();
}

// The serial takes the selected port unless it has it already (the settings
// dialog wrote it before the selector is moved to it).
void TCOMComboBox::Change() {
  if (FSerial && FSerial->COMPort() != SelectedPort()) FSerial->SetCOMPort(SelectedPort());
  TCustomComboBox::Change();
}
