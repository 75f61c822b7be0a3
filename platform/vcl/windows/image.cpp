// TImage's widget: a window of our own that draws its picture at its top left corner.
#include "extctrls.h"

#include <vector>

#include "vclwin32.h"
#include "wsextctrls.h"

namespace {

class PictureWidget : public vcl::Win32Control, public vcl::WSImage {
 public:
  explicit PictureWidget(TControl* image) : Win32Control(image, {vcl::FrameworkClass("QuorvelImage")}) {}

  // Kept as the display takes it: 32-bit blue, green, red, unused.
  void SetPicture(int width, int height, const std::uint8_t* rgb) override {
    FWidth = width;
    FHeight = height;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    FBgrx.assign(4 * pixels, 0);
    for (std::size_t i = 0; i < pixels; ++i) {
      FBgrx[4 * i] = rgb[3 * i + 2];
      FBgrx[4 * i + 1] = rgb[3 * i + 1];
      FBgrx[4 * i + 2] = rgb[3 * i];
    }
    InvalidateRect(Window(), nullptr, TRUE);
  }

  LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg != WM_PAINT) return Win32Control::WindowMessage(msg, wParam, lParam);
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(Window(), &paint);
    if (FWidth > 0 && FHeight > 0) {
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = FWidth;
      info.bmiHeader.biHeight = -FHeight;  // rows top down
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(FWidth), static_cast<DWORD>(FHeight), 0, 0, 0,
                        static_cast<UINT>(FHeight), FBgrx.data(), &info, DIB_RGB_COLORS);
    }
    EndPaint(Window(), &paint);
    return 0;
  }

 private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<std::uint8_t> FBgrx;
};

}  // namespace

std::unique_ptr<vcl::WSControl> vcl::NewImageWidget(TImage* image) { return NewWidget<PictureWidget>(image); }
