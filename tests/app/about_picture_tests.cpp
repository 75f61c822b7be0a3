// The About box's picture as the program decodes it: libjpeg on Linux, the
// system's imaging component on Windows, to the same pixels within the
// rounding in which JPEG decoders may differ.
#include <gtest/gtest.h>

#include <cstdlib>

#include "jpeg_picture.h"

namespace {

TEST(AboutPicture, DecodesToItsSizeAndColours) {
  const TRgbPicture picture = DecodeJpeg(AboutPicture, AboutPictureSize);
  ASSERT_EQ(picture.Width, 125);
  ASSERT_EQ(picture.Height, 79);
  ASSERT_EQ(picture.Rgb.size(), 125u * 79u * 3u);
  // Points of each colour area, as libjpeg decodes them.
  const struct {
    int x, y;
    int rgb[3];
  } points[] = {{0, 0, {13, 64, 147}},      {62, 39, {25, 25, 25}}, {124, 78, {60, 138, 202}}, {10, 70, {22, 130, 143}},
                {100, 10, {196, 241, 255}}, {30, 20, {1, 110, 91}}, {90, 60, {5, 108, 91}},    {60, 5, {41, 64, 166}}};
  constexpr int kRounding = 8;
  for (const auto& p : points)
    for (int c = 0; c < 3; ++c)
      EXPECT_LE(std::abs(picture.Rgb[3 * (p.y * 125 + p.x) + c] - p.rgb[c]), kRounding)
          << "pixel " << p.x << "," << p.y << " channel " << c;
}

TEST(AboutPicture, DataThatIsNoJpegGivesAnEmptyPicture) {
  const std::uint8_t junk[] = {0xFF, 0xD8, 0x00, 0x01, 0x02};
  const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const auto& [data, size] : {std::pair{junk, sizeof junk}, std::pair{png, sizeof png}}) {
    const TRgbPicture picture = DecodeJpeg(data, size);
    EXPECT_EQ(picture.Width, 0);
    EXPECT_EQ(picture.Height, 0);
    EXPECT_TRUE(picture.Rgb.empty());
  }
}

}  // namespace
