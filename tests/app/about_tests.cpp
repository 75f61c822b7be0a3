// The About box: its picture, its texts, and a modal showing from the menu.
#include <QPushButton>
#include <QTimer>

#include "Unit2.h"
#include "app_fixture.h"

namespace {

// Pixels that differ from the first one; a blank picture has none.
int DifferingPixels(const QImage& image) {
  int differing = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) differing += image.pixel(x, y) != image.pixel(0, 0);
  return differing;
}

class AboutBox : public ::testing::Test {
 protected:
  AboutBox() { FormAbout = box.get(); }
  ~AboutBox() override { FormAbout = nullptr; }
  std::unique_ptr<TFormAbout> box = std::make_unique<TFormAbout>(nullptr);
};

// The decoding itself: about_picture_tests.cpp.
TEST_F(AboutBox, PictureIsShownAtItsSize) {
  EXPECT_EQ(box->Image1->Width(), 125);
  EXPECT_EQ(box->Image1->Height(), 79);
  const QImage shown = WidgetOf(box->Image1)->grab().toImage();
  EXPECT_GT(DifferingPixels(shown), 125 * 79 / 4);
}

TEST_F(AboutBox, Description) {
  EXPECT_EQ(box->Caption(), "Info");
  EXPECT_EQ(box->BorderStyle(), bsDialog);
  EXPECT_EQ(box->ClientWidth(), 297);
  EXPECT_EQ(box->ClientHeight(), 183);
  EXPECT_EQ(box->ButtonOk->Caption(), "&Ok");
  EXPECT_TRUE(box->ButtonOk->Default());
  EXPECT_EQ(box->ButtonOk->ModalResult(), mrOk);
  EXPECT_EQ(box->Label1->Caption(), Ansi("Datenübertragung"));
  EXPECT_EQ(box->Label1->Font()->Style(), fsBold);
  EXPECT_EQ(box->Label1->Font()->Color(), clNavy);
  EXPECT_EQ(box->Label4->Caption(), "flashes avr via");
  EXPECT_EQ(box->Label3->Caption(), " avrdude/AVR Studio");
  EXPECT_FALSE(box->Label2->Caption().empty());
  EXPECT_FALSE(box->Label5->Caption().empty());
  EXPECT_FALSE(box->Visible());
}

TEST_F(AboutBox, MenuShowsItModallyUntilOkIsPressed) {
  Window w({2});
  bool shownWhenPressed = false;
  // Presses OK once the box shows; gives up (the box then closes with Cancel)
  // after a generous deadline, so a box that never shows cannot block the test.
  QTimer presser;
  int attempts = 0;
  QObject::connect(&presser, &QTimer::timeout, [&] {
    if (box->Visible()) {
      shownWhenPressed = true;
      static_cast<QPushButton*>(WidgetOf(box->ButtonOk))->click();
    } else if (++attempts > 2000) {
      box->SetModalResult(mrCancel);
    }
  });
  presser.start(10);
  w->Menu_About->Click();
  presser.stop();
  EXPECT_TRUE(shownWhenPressed);
  EXPECT_EQ(box->ModalResult(), mrOk);
  EXPECT_FALSE(box->Visible());
}

}  // namespace
