// Unit2: the About box. It has no behaviour of its own: the constructor applies
// its stored description, which decodes the embedded picture for Image1, and
// the main window shows it modally; "&Ok" closes it with result 1.
#pragma once

#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"

class TFormAbout : public TForm {
 public:
  explicit TFormAbout(TComponent* AOwner);

  TButton* ButtonOk;
  TPanel* Panel1;
  TImage* Image1;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TLabel* Label4;
  TLabel* Label5;

 private:
  void CreatePanel();
  void CreateLabels();
};

extern TFormAbout* FormAbout;
