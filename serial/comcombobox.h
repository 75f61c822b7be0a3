// The port selector: a drop-down list of the present ports (COM1 to COM6, as
// the port table found them at start) that writes the chosen port number into
// a bound serial object. The entries are built once, in the constructor; an
// entry's index is its port's slot in PortNumbers.
#pragma once

#include "Serial.h"
#include "stdctrls.h"

class TCOMComboBox : public TCustomComboBox {
 public:
  // AOwner must be a windowed control (it becomes the parent) or none;
  // another kind raises EInvalidCast.
  explicit TCOMComboBox(TComponent* AOwner);

  // ---- published properties ----
  // The serial object that follows the selection; not owned, none at first.
  TCustomSerial* Serial() const { return FSerial; }
  void SetSerial(TCustomSerial* value) { FSerial = value; }
  // The port number of the selected entry; 0 while none is selected.
  int SelectedPort() const;
  // Selects the entry of port value and passes the number on; 0, numbers
  // outside 1..6 and absent ports are ignored.
  void SetSelectedPort(int value);

 protected:
  // The user picked an entry: the bound serial object takes its port first.
  void Change() override;

 private:
  TCustomSerial* FSerial = nullptr;
};
