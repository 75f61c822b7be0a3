/*
 * Joins an up and a down button into one spin control. Mouse clicks, auto-repeat and the arrow
 * keys all go through the buttons' clicked signal, which fires OnUpClick or OnDownClick.
 */
#include "spin.h"

#include <QKeyEvent>
#include <QToolButton>

#include "vclqt.h"

namespace {

// Two arrow buttons filling the upper and the lower half.
class SpinWidget : public QWidget {
 public:
  explicit SpinWidget(TSpinButton* spin) {
    // The widget takes the focus and its buttons refuse it, so arrow keys arrive in keyPressEvent
    // here.
    setFocusPolicy(Qt::StrongFocus);
    for (auto [button, arrow, event] : {std::tuple{&FUp, Qt::UpArrow, &TSpinButton::OnUpClick},
                                        std::tuple{&FDown, Qt::DownArrow, &TSpinButton::OnDownClick}}) {
      *button = new QToolButton(this);
      (*button)->setArrowType(arrow);
      (*button)->setAutoRepeat(true);
      (*button)->setFocusPolicy(Qt::NoFocus);
      // Holds a pointer to the event member, not its value: a handler assigned after construction
      // is found at the click.
      connect(*button, &QToolButton::clicked, this, [spin, event] { vcl::Fire(spin->*event, spin); });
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

}  // namespace

TSpinButton::TSpinButton(TComponent* AOwner) : TWinControl(AOwner, vcl::NewWidget<SpinWidget>(this, this), true) {
  SetBounds(0, 0, 20, 25);
}

// The halves follow the size at once, also while the widget is hidden.
void TSpinButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  static_cast<SpinWidget*>(vcl::WidgetOf(this))->Arrange();
}
