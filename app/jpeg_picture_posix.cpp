/*
 * Decodes JPEG bytes held in memory into packed RGB rows; a fatal libjpeg error jumps back into
 * Decode, whose false return DecodeJpeg turns into an empty picture.
 */
#include "jpeg_picture.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// libjpeg's default error handler ends the process; ours jumps back instead.
struct TJpegError {
  // Must stay the first member, since JumpBack casts libjpeg's pointer to it back to the whole
  // TJpegError.
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

[[noreturn]] void JumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<TJpegError*>(info->err)->Jump, 1); }

// Kept free of objects with destructors, as a longjmp crosses it.
bool Decode(const std::uint8_t* data, std::size_t size, TRgbPicture& picture) {
  jpeg_decompress_struct info{};
  TJpegError error{};
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JumpBack;
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * 3;
  picture.Rgb.resize(stride * info.output_height);
  while (info.output_scanline < info.output_height) {
    // At a width of 100 the stride is 300, so scanline 2 starts at byte 600.
    JSAMPROW row = &picture.Rgb[stride * info.output_scanline];
    jpeg_read_scanlines(&info, &row, 1);
  }
  picture.Width = static_cast<int>(info.output_width);
  picture.Height = static_cast<int>(info.output_height);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

TRgbPicture DecodeJpeg(const std::uint8_t* data, std::size_t size) {
  TRgbPicture picture;
  // An error midway can leave Rgb already sized while Width and Height are still 0, so the whole
  // picture is replaced.
  if (!Decode(data, size, picture)) picture = TRgbPicture{};
  return picture;
}
