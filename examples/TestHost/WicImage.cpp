#include "examples/TestHost/WicImage.h"

#include <wincodec.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {
std::wstring Wide(const std::string& text) {
  int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide((size_t)(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], length);
  return wide;
}

bool EndsWith(const std::string& text, const char* ending) {
  size_t n = std::strlen(ending);
  return text.size() >= n && _stricmp(text.c_str() + text.size() - n, ending) == 0;
}

const GUID* ContainerFor(const std::string& path) {
  if (EndsWith(path, ".png")) return &GUID_ContainerFormatPng;
  if (EndsWith(path, ".jpg") || EndsWith(path, ".jpeg")) return &GUID_ContainerFormatJpeg;
  if (EndsWith(path, ".tif") || EndsWith(path, ".tiff")) return &GUID_ContainerFormatTiff;
  if (EndsWith(path, ".bmp")) return &GUID_ContainerFormatBmp;
  return nullptr;
}

template <class T>
void Release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

bool Failed(HRESULT hr, const char* step, std::string& error) {
  if (SUCCEEDED(hr)) return false;
  char text[96];
  std::snprintf(text, sizeof text, "%s failed (0x%08lX)", step, (unsigned long)hr);
  error = text;
  return true;
}
}  // namespace

CWicSession::CWicSession() {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  comStarted = SUCCEEDED(hr);
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                   reinterpret_cast<void**>(&factory));
}

CWicSession::~CWicSession() {
  Release(factory);
  if (comStarted) CoUninitialize();
}

// Every picture becomes 24-bit colour; grey pictures are kept as one plane.
bool CWicSession::Load(const std::string& path, SHostImage& image, std::string& error) {
  if (!factory) return error = "the imaging component is not available", false;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
  std::wstring wide = Wide(path);
  bool ok = !Failed(factory->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ,
                                                      WICDecodeMetadataCacheOnDemand, &decoder),
                    "opening the image", error) &&
            !Failed(decoder->GetFrame(0, &frame), "reading the first frame", error);
  WICPixelFormatGUID format = {};
  UINT width = 0, height = 0;
  if (ok) ok = !Failed(frame->GetPixelFormat(&format), "reading the pixel format", error);
  if (ok) ok = !Failed(frame->GetSize(&width, &height), "reading the size", error);
  if (ok && (width == 0 || height == 0 || width > 32767 || height > 32767)) ok = (error = "unsupported size", false);
  bool grey = IsEqualGUID(format, GUID_WICPixelFormat8bppGray);
  if (ok) ok = !Failed(factory->CreateFormatConverter(&converter), "making a converter", error);
  if (ok)
    ok = !Failed(converter->Initialize(frame, grey ? GUID_WICPixelFormat8bppGray : GUID_WICPixelFormat24bppBGR,
                                       WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom),
                 "converting the pixels", error);
  if (ok) {
    image.width = (long)width;
    image.height = (long)height;
    image.channels = grey ? 1 : 3;
    image.mask.clear();
    image.pixels.assign((size_t)width * height * (size_t)image.channels, 0);
    UINT stride = width * (UINT)image.channels;
    ok = !Failed(converter->CopyPixels(nullptr, stride, (UINT)image.pixels.size(), image.pixels.data()),
                 "reading the pixels", error);
  }
  if (ok && !grey)
    for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) std::swap(image.pixels[i], image.pixels[i + 2]);
  Release(converter);
  Release(frame);
  Release(decoder);
  return ok;
}

bool CWicSession::Save(const std::string& path, const SHostImage& image, std::string& error) {
  if (!factory) return error = "the imaging component is not available", false;
  const GUID* container = ContainerFor(path);
  if (!container) return error = "unknown image file extension (use .png, .jpg, .tif or .bmp)", false;
  std::vector<unsigned char> bgr(image.pixels);
  if (image.channels == 3)
    for (size_t i = 0; i + 2 < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  std::wstring wide = Wide(path);
  WICPixelFormatGUID format = image.channels == 1 ? GUID_WICPixelFormat8bppGray : GUID_WICPixelFormat24bppBGR;
  bool ok = !Failed(factory->CreateStream(&stream), "making a stream", error) &&
            !Failed(stream->InitializeFromFilename(wide.c_str(), GENERIC_WRITE), "creating the file", error) &&
            !Failed(factory->CreateEncoder(*container, nullptr, &encoder), "making an encoder", error) &&
            !Failed(encoder->Initialize(stream, WICBitmapEncoderNoCache), "starting the encoder", error) &&
            !Failed(encoder->CreateNewFrame(&frame, nullptr), "making a frame", error) &&
            !Failed(frame->Initialize(nullptr), "starting the frame", error) &&
            !Failed(frame->SetSize((UINT)image.width, (UINT)image.height), "setting the size", error) &&
            !Failed(frame->SetPixelFormat(&format), "setting the pixel format", error);
  if (ok && !IsEqualGUID(format, image.channels == 1 ? GUID_WICPixelFormat8bppGray : GUID_WICPixelFormat24bppBGR))
    ok = (error = "the encoder does not take this pixel format", false);
  UINT stride = (UINT)(image.width * image.channels);
  if (ok)
    ok = !Failed(frame->WritePixels((UINT)image.height, stride, (UINT)bgr.size(), bgr.data()), "writing the pixels", error) &&
         !Failed(frame->Commit(), "finishing the frame", error) && !Failed(encoder->Commit(), "finishing the file", error);
  Release(frame);
  Release(encoder);
  Release(stream);
  return ok;
}
