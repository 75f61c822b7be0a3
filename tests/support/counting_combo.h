// A combo box that counts the calls of its virtual Change, as the settings'
// combo boxes override it, for the tests of every backend.
#pragma once

#include "stdctrls.h"

class TCountingCombo : public TCustomComboBox {
 public:
  using TCustomComboBox::TCustomComboBox;
  int changes = 0;

 protected:
  void Change() override {
    ++changes;
    TCustomComboBox::Change();
  }
};
