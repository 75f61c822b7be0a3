// The backend contract of the lists behind TStrings: a combo box's entries,
// a memo's lines.
//
// How it works: the backend gives each such control a WSItems on its widget;
// the core's TItemStrings turns it into the control's TStrings (Items,
// Lines), keeping what TStrings promises (the index Add returns, empty text
// outside the list, IndexOf) on this side.
#pragma once

#include <memory>
#include <string>

#include "stdctrls.h"

namespace vcl {

class WSItems {
 public:
  virtual ~WSItems() = default;
  virtual int Count() const = 0;
  // 0 <= index < Count().
  virtual std::string Item(int index) const = 0;
  // Appends text as the last item; a selection stays as it was.
  virtual void Add(const std::string& text) = 0;
  virtual void Clear() = 0;
};

class TItemStrings : public TStrings {
 public:
  explicit TItemStrings(std::unique_ptr<WSItems> items) : FItems(std::move(items)) {}
  int Add(const AnsiString& s) override;
  void Clear() override { FItems->Clear(); }
  int Count() const override { return FItems->Count(); }
  AnsiString Strings(int index) const override;

 private:
  std::unique_ptr<WSItems> FItems;
};

}  // namespace vcl
