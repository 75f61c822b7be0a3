// DecodeJpeg on Windows: Windows' own imaging component (WIC) decodes, as no
// libjpeg comes with the system.
#include "jpeg_picture.h"

// clang-format off
#include "win32.h"
#include <wincodec.h>
// clang-format on

#include <memory>

namespace {

struct TRelease {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <class T>
using TComRef = std::unique_ptr<T, TRelease>;

// What a creating call put into its out parameter; nothing when it failed.
template <class T, class Call>
TComRef<T> Created(Call call) {
  T* object = nullptr;
  const HRESULT result = call(&object);
  TComRef<T> held(object);
  return SUCCEEDED(result) ? std::move(held) : nullptr;
}

// COM on this thread while it lives; a thread that has COM already keeps it.
class TComScope {
 public:
  TComScope() : FEntered(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~TComScope() {
    if (FEntered) CoUninitialize();
  }
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;

 private:
  bool FEntered;
};

// The first frame as 32-bit BGR pixels, converted to RGB.
TRgbPicture Decode(const std::uint8_t* data, std::size_t size) {
  if (size > MAXDWORD) return {};
  const auto factory = Created<IWICImagingFactory>([](IWICImagingFactory** out) {
    return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                            reinterpret_cast<void**>(out));
  });
  if (!factory) return {};
  const auto stream = Created<IWICStream>([&](IWICStream** out) { return factory->CreateStream(out); });
  // The stream only reads the data.
  if (!stream || FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size)))) return {};
  const auto decoder = Created<IWICBitmapDecoder>(
      [&](IWICBitmapDecoder** out) { return factory->CreateDecoder(GUID_ContainerFormatJpeg, nullptr, out); });
  if (!decoder || FAILED(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand))) return {};
  const auto frame =
      Created<IWICBitmapFrameDecode>([&](IWICBitmapFrameDecode** out) { return decoder->GetFrame(0, out); });
  const auto converter =
      Created<IWICFormatConverter>([&](IWICFormatConverter** out) { return factory->CreateFormatConverter(out); });
  if (!frame || !converter ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return {};
  UINT width = 0;
  UINT height = 0;
  if (FAILED(converter->GetSize(&width, &height))) return {};
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  std::vector<std::uint8_t> bgrx(4 * pixels);
  if (bgrx.size() > MAXUINT ||
      FAILED(converter->CopyPixels(nullptr, 4 * width, static_cast<UINT>(bgrx.size()), bgrx.data())))
    return {};
  TRgbPicture picture{static_cast<int>(width), static_cast<int>(height), std::vector<std::uint8_t>(3 * pixels)};
  for (std::size_t i = 0; i < pixels; ++i) {
    picture.Rgb[3 * i] = bgrx[4 * i + 2];
    picture.Rgb[3 * i + 1] = bgrx[4 * i + 1];
    picture.Rgb[3 * i + 2] = bgrx[4 * i];
  }
  return picture;
}

}  // namespace

TRgbPicture DecodeJpeg(const std::uint8_t* data, std::size_t size) {
  const TComScope com;
  return Decode(data, size);
}
