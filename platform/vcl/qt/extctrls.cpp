/*
 * Builds panels and images on Qt widgets and timers on a QTimer. Each setter stores its value and
 * applies it to the Qt object at once; the timer's setters share Update, which decides from both
 * fields whether it runs.
 */
#include "extctrls.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include "vclqt.h"

using vcl::WidgetOf;

// ---- TPanel ----

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner, vcl::NewWidget<QFrame>(this), false) {
  SetBevelOuter(bvRaised);
}

void TPanel::SetBevelOuter(TBevelCut value) {
  FBevelOuter = value;
  auto* frame = static_cast<QFrame*>(WidgetOf(this));
  switch (value) {
    case bvNone: frame->setFrameStyle(QFrame::NoFrame); break;
    case bvLowered: frame->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    case bvRaised: frame->setFrameStyle(QFrame::Panel | QFrame::Raised); break;
  }
}

// ---- TImage ----

TImage::TImage(TComponent* AOwner) : TControl(AOwner, vcl::NewWidget<QLabel>(this)) {
  static_cast<QLabel*>(WidgetOf(this))->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TImage::SetAutoSize(bool value) {
  FAutoSize = value;
  auto* label = static_cast<QLabel*>(WidgetOf(this));
  // Without a picture there is no size to take, so the label keeps its own until SetPicture calls
  // this again.
  if (value && !label->pixmap().isNull()) label->resize(label->pixmap().size());
}

void TImage::SetPicture(int Width, int Height, const std::uint8_t* rgb) {
  // The row length is given because QImage otherwise expects rows padded to 4 bytes: at Width 5 a
  // row here has 15 bytes, not 16. rgb must hold 3 * Width * Height bytes.
  const QImage image(rgb, Width, Height, 3 * Width, QImage::Format_RGB888);
  static_cast<QLabel*>(WidgetOf(this))->setPixmap(QPixmap::fromImage(image));  // copies the pixels
  SetAutoSize(FAutoSize);
}

// ---- TTimer ----

struct TTimer::Impl {
  QTimer timer;
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  vcl::EnsureApplication();
  FImpl = std::make_unique<Impl>();
  QObject::connect(&FImpl->timer, &QTimer::timeout, &FImpl->timer, [this] { vcl::Fire(OnTimer, this); });
  // Applies the fields' initial values, so a timer enabled by default starts without a setter
  // call.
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

void TTimer::Update() {
  // Starting a running QTimer restarts it, so each change begins a full interval anew. Interval 0
  // stops it, as a QTimer at 0 would fire on every pass of the event loop.
  if (FEnabled && FInterval > 0)
    FImpl->timer.start(static_cast<int>(FInterval));
  else
    FImpl->timer.stop();
}
