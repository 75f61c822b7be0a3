// TPanel, TImage and TTimer: their properties, the picture's size and when a
// timer runs, on the backend contract of wsextctrls.h.
#include "extctrls.h"

#include "wsextctrls.h"

// ---- TPanel ----

TPanel::TPanel(TComponent* AOwner)
    : TWinControl(AOwner, vcl::NewPanelWidget(this), false), FPanel(dynamic_cast<vcl::WSPanel*>(Widget())) {
  SetBevelOuter(bvRaised);
}

void TPanel::SetBevelOuter(TBevelCut value) {
  FBevelOuter = value;
  FPanel->SetBevel(value);
}

// ---- TImage ----

TImage::TImage(TComponent* AOwner)
    : TControl(AOwner, vcl::NewImageWidget(this)), FPicture(dynamic_cast<vcl::WSImage*>(Widget())) {}

void TImage::SetAutoSize(bool value) {
  FAutoSize = value;
  if (value && FPictureWidth > 0 && FPictureHeight > 0) SetBounds(Left(), Top(), FPictureWidth, FPictureHeight);
}

void TImage::SetPicture(int Width, int Height, const std::uint8_t* rgb) {
  FPictureWidth = Width;
  FPictureHeight = Height;
  FPicture->SetPicture(Width, Height, rgb);
  SetAutoSize(FAutoSize);
}

// ---- TTimer ----

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FTimer(vcl::NewTimer([this] { vcl::Fire(OnTimer, this); })) {
  Update();
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(unsigned value) {
  FInterval = value;
  Update();
}

void TTimer::SetEnabled(bool value) {
  FEnabled = value;
  Update();
}

// An interval of 0 stops the timer, as on Windows.
void TTimer::Update() {
  if (FEnabled && FInterval > 0)
    FTimer->Start(FInterval);
  else
    FTimer->Stop();
}
