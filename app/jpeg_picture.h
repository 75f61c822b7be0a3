// Pictures that come with the program as JPEG data, decoded with libjpeg
// (jpeg_picture_posix.cpp) or, on Windows, with the system's imaging component
// (jpeg_picture_windows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TRgbPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgb;  // Width * Height pixels, red, green, blue, rows top down
};

// An empty picture (0 x 0) when the data is no JPEG the decoder can read.
TRgbPicture DecodeJpeg(const std::uint8_t* data, std::size_t size);

// The About box's picture, embedded from app/about.jpg when the program is built.
extern const std::uint8_t AboutPicture[];
extern const std::size_t AboutPictureSize;
