// TSpinButton's widget on Qt: two arrow buttons.
#include "spin.h"

#include <QKeyEvent>
#include <QToolButton>

#include "vclqt.h"
#include "wsspin.h"

namespace {

// Two arrow buttons filling the upper and the lower half.
class SpinWidget : public QWidget {
 public:
  explicit SpinWidget(TSpinButton* spin) {
    setFocusPolicy(Qt::StrongFocus);
    for (auto [button, arrow, which] :
         {std::tuple{&FUp, Qt::UpArrow, TSpinArrow::Up}, std::tuple{&FDown, Qt::DownArrow, TSpinArrow::Down}}) {
      *button = new QToolButton(this);
      (*button)->setArrowType(arrow);
      (*button)->setAutoRepeat(true);
      (*button)->setFocusPolicy(Qt::NoFocus);
      connect(*button, &QToolButton::clicked, this, [spin, which] { spin->Click(which); });
    }
  }

  void Arrange() {
    const int upper = height() / 2;
    FUp->setGeometry(0, 0, width(), upper);
    // The lower button gets the odd pixel: a height of 25 splits into 12 and 13.
    FDown->setGeometry(0, upper, width(), height() - upper);
  }

 protected:
  void resizeEvent(QResizeEvent*) override { Arrange(); }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Up)
      FUp->click();
    else if (e->key() == Qt::Key_Down)
      FDown->click();
    else
      QWidget::keyPressEvent(e);
  }

 private:
  QToolButton* FUp;
  QToolButton* FDown;
};

// The halves follow the size at once, also while the widget is hidden (when
// no resize event comes).
class QtSpinButton : public vcl::QtControl {
 public:
  explicit QtSpinButton(TSpinButton* spin) : QtControl(spin, new SpinWidget(spin)) {}
  void SetBounds(const vcl::TWidgetBounds& bounds) override {
    QtControl::SetBounds(bounds);
    static_cast<SpinWidget*>(Widget())->Arrange();
  }
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewSpinButtonWidget(TSpinButton* spin) {
  EnsureApplication();
  return std::make_unique<QtSpinButton>(spin);
}
