// TStrings and the lists of the standard controls, on the backend contract of
// wsstdctrls.h.
#include "wsstdctrls.h"

#include "win32.h"

// Ignores case, as TStringList does.
int TStrings::IndexOf(const AnsiString& s) const {
  for (int i = 0; i < Count(); ++i)
    if (lstrcmpiA(Strings(i).c_str(), s.c_str()) == 0) return i;
  return -1;
}

int vcl::TItemStrings::Add(const AnsiString& s) {
  FItems->Add(s);
  return FItems->Count() - 1;
}

AnsiString vcl::TItemStrings::Strings(int index) const {
  return index >= 0 && index < FItems->Count() ? FItems->Item(index) : AnsiString();
}
