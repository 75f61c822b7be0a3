/*
 * Builds the About dialog once, in its constructor: the button, then a panel with a picture and
 * labels. The embedded JPEG is decoded during construction, so showing the box later needs no
 * further work. No click handler is needed, as the button's modal result ends ShowModal.
 */
#include "Unit2.h"

#include "jpeg_picture.h"

TFormAbout* FormAbout = nullptr;

namespace {

// Leaves style and colour alone, so Label1 can set its own after the call.
void SetLabelFont(TLabel* label, int height, TFontCharset charset) {
  label->Font()->SetName("MS Sans Serif");
  label->Font()->SetHeight(height);
  label->Font()->SetCharset(charset);
}

}  // namespace

TFormAbout::TFormAbout(TComponent* AOwner) : TForm(AOwner) {
  Name = "FormAbout";
  SetCaption("Info");
  SetClientWidth(297);
  SetClientHeight(183);
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  Font()->SetCharset(DEFAULT_CHARSET);

  ButtonOk = CreateControl<TButton>(this, "ButtonOk", this, {112, 152, 75, 25});
  ButtonOk->SetCaption("&Ok");
  ButtonOk->SetDefault(true);
  ButtonOk->SetModalResult(mrOk);
  CreatePanel();
  // Button and panel are both children of the form; the button comes first in the tab order.
  ButtonOk->SetTabOrder(0);
  Panel1->SetTabOrder(1);
  DoCreate();
}

void TFormAbout::CreatePanel() {
  Panel1 = CreateControl<TPanel>(this, "Panel1", this, {8, 8, 281, 137});
  Panel1->SetBevelOuter(bvLowered);

  Image1 = CreateControl<TImage>(this, "Image1", Panel1, {8, 16, 125, 79});
  Image1->SetAutoSize(true);
  const TRgbPicture picture = DecodeJpeg(AboutPicture, AboutPictureSize);
  // The pixels belong to the local picture and vanish with it when this method returns, so
  // SetPicture must be finished with them by then.
  Image1->SetPicture(picture.Width, picture.Height, picture.Rgb.data());

  CreateLabels();
}

void TFormAbout::CreateLabels() {
  Label1 = CreateControl<TLabel>(this, "Label1", Panel1, {144, 32, 125, 16});
  Label1->SetCaption("Datenübertragung");
  SetLabelFont(Label1, -13, DEFAULT_CHARSET);
  Label1->Font()->SetStyle(fsBold);
  Label1->Font()->SetColor(clNavy);
  Label1->SetWordWrap(true);

  Label4 = CreateControl<TLabel>(this, "Label4", Panel1, {172, 56, 68, 13});
  Label4->SetCaption("flashes avr via");

  Label3 = CreateControl<TLabel>(this, "Label3", Panel1, {155, 72, 102, 13});
  Label3->SetCaption(" avrdude/AVR Studio");

  Label2 = CreateControl<TLabel>(this, "Label2", Panel1, {172, 98, 68, 13});
  Label2->SetCaption("frei nutzbar");
  SetLabelFont(Label2, -11, ANSI_CHARSET);

  Label5 = CreateControl<TLabel>(this, "Label5", Panel1, {171, 119, 70, 13});
  Label5->SetCaption("quorvel.example");
  SetLabelFont(Label5, -11, ANSI_CHARSET);
}
