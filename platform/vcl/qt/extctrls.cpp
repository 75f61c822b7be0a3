// The widgets of TPanel and TImage, and TTimer's timer, on Qt.
#include "extctrls.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include "vclqt.h"
#include "wsextctrls.h"

namespace {

class QtPanel : public vcl::QtControl, public vcl::WSPanel {
 public:
  explicit QtPanel(TPanel* panel) : QtControl(panel, new QFrame) {}
  void SetBevel(TBevelCut bevel) override {
    auto* frame = static_cast<QFrame*>(Widget());
    switch (bevel) {
      case bvNone: frame->setFrameStyle(QFrame::NoFrame); break;
      case bvLowered: frame->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
      case bvRaised: frame->setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    }
  }
};

class QtImage : public vcl::QtControl, public vcl::WSImage {
 public:
  explicit QtImage(TImage* image) : QtControl(image, new QLabel) {
    // A label centres its content vertically by default; this pins the picture to the top left
    // corner.
    static_cast<QLabel*>(Widget())->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  void SetPicture(int width, int height, const std::uint8_t* rgb) override {
    // Rows are packed without padding, so the stride is given: 5 pixels take 15 bytes, where
    // QImage would otherwise assume rows aligned to 4 bytes, here 16. The image only borrows rgb,
    // which must stay valid until the pixmap is made.
    const QImage image(rgb, width, height, 3 * width, QImage::Format_RGB888);
    static_cast<QLabel*>(Widget())->setPixmap(QPixmap::fromImage(image));  // copies the pixels
  }
};

class QtTimer : public vcl::WSTimer {
 public:
  explicit QtTimer(std::function<void()> elapsed) {
    // With FTimer as the context the connection ends with the timer, so elapsed is not called once
    // the QtTimer is gone.
    QObject::connect(&FTimer, &QTimer::timeout, &FTimer, std::move(elapsed));
  }
  void Start(unsigned interval) override { FTimer.start(static_cast<int>(interval)); }
  void Stop() override { FTimer.stop(); }

 private:
  QTimer FTimer;
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewPanelWidget(TPanel* panel) {
  // Qt needs its application object before the first widget is constructed, so this call must come
  // first.
  EnsureApplication();
  return std::make_unique<QtPanel>(panel);
}

std::unique_ptr<vcl::WSControl> vcl::NewImageWidget(TImage* image) {
  EnsureApplication();
  return std::make_unique<QtImage>(image);
}

std::unique_ptr<vcl::WSTimer> vcl::NewTimer(std::function<void()> elapsed) {
  EnsureApplication();
  return std::make_unique<QtTimer>(std::move(elapsed));
}
