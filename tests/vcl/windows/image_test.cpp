// The picture on a real window: drawn at its top left corner, at its size
// with AutoSize.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "extctrls.h"
#include "vclwin32.h"
#include "win32_test_support.h"

namespace {

TEST(Win32Image, ShowsThePictureAndTakesItsSizeWithAutoSize) {
  auto form = std::make_unique<TForm>(nullptr);
  auto* image = CreateControl<TImage>(form.get(), "Image1", form.get(), {8, 16, 40, 40});
  // Four quarters of 10 x 6 pixels: red, green / blue, white.
  constexpr int kWidth = 20;
  constexpr int kHeight = 12;
  const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (const std::uint8_t channel : colours[(y >= kHeight / 2) * 2 + (x >= kWidth / 2)]) rgb.push_back(channel);
  image->SetAutoSize(true);
  image->SetPicture(kWidth, kHeight, rgb.data());
  EXPECT_EQ(image->Width(), kWidth);
  EXPECT_EQ(image->Height(), kHeight);
  form->Show();
  HWND window = vcl::WindowOf(image);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HDC dc = GetDC(window);
  const struct {
    int x, y;
    COLORREF colour;
  } points[] = {{2, 2, RGB(255, 0, 0)}, {17, 2, RGB(0, 255, 0)}, {2, 9, RGB(0, 0, 255)}, {17, 9, RGB(255, 255, 255)}};
  for (const auto& p : points) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour) << p.x << "," << p.y;
  ReleaseDC(window, dc);
}

}  // namespace
