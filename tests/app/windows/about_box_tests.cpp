// The About box on the Windows build: the picture WIC decoded is painted at
// its size, and the menu shows the box modally until OK is pressed.
#include "Unit2.h"
#include "app_fixture.h"
#include "wscontrols.h"  // the picture's window: a TImage has no Handle()

namespace {

// Pixels of the window, as painted on the screen, that differ from its first
// one; a blank picture has none.
int DifferingPixels(HWND window, int width, int height) {
  HDC dc = GetDC(window);
  const COLORREF first = GetPixel(dc, 0, 0);
  int differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) differing += GetPixel(dc, x, y) != first;
  ReleaseDC(window, dc);
  return differing;
}

TEST(AboutBox, MenuShowsThePictureModallyUntilOkIsPressed) {
  Window w(BoardOnCom2);
  FormAbout = new TFormAbout(Application);
  int differing = -1;
  WhenShown([] { return FormAbout; },
            [&](TCustomForm&) {
              UpdateWindow(FormAbout->Handle());
              differing = DifferingPixels(FormAbout->Image1->Widget()->Handle(), 125, 79);
              Click(FormAbout->ButtonOk);
            });
  w->Menu_About->Click();
  EXPECT_EQ(FormAbout->Image1->Width(), 125);
  EXPECT_EQ(FormAbout->Image1->Height(), 79);
  EXPECT_GT(differing, 125 * 79 / 4);
  EXPECT_EQ(FormAbout->ModalResult(), mrOk);
  EXPECT_FALSE(FormAbout->Visible());
  delete std::exchange(FormAbout, nullptr);
}

}  // namespace
