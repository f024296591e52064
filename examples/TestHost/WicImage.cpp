/*
 * Holds one COM imaging factory per session. Load decodes a file's first frame through a converter
 * to 32-bit BGRA and copies it band by band into the editor's planes. Save picks an encoder from
 * the extension, settles a pixel format with it and writes rows built from those planes band by
 * band. Each step's HRESULT goes through Failed, so the first failing step stops the chain and its
 * words stay in error, and the COM objects are released in reverse order whatever the outcome.
 */
#include "examples/TestHost/WicImage.h"

#include <wincodec.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "examples/TestHost/ByteRoom.h"

namespace {
// Rows converted or written at a time: the whole picture is never held twice.
const UINT kBandRows = 64;

std::wstring Wide(const std::string& text) {
  // The length counts the terminating NUL, so the wide string carries it too.
  int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide((size_t)(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], length);
  return wide;
}

bool EndsWith(const std::string& text, const char* ending) {
  size_t n = std::strlen(ending);
  // Case-insensitive, so "photo.PNG" names PNG.
  return text.size() >= n && _stricmp(text.c_str() + text.size() - n, ending) == 0;
}

// Judged from the name alone; a temporary name ending in something like ".part12-0" names no
// format, which is why Save takes the format name apart from the path.
const GUID* ContainerFor(const std::string& path) {
  if (EndsWith(path, ".png")) return &GUID_ContainerFormatPng;
  if (EndsWith(path, ".jpg") || EndsWith(path, ".jpeg")) return &GUID_ContainerFormatJpeg;
  if (EndsWith(path, ".tif") || EndsWith(path, ".tiff")) return &GUID_ContainerFormatTiff;
  if (EndsWith(path, ".bmp")) return &GUID_ContainerFormatBmp;
  return nullptr;
}

template <class T>
void Release(T*& object) {
  // Nulls the pointer, so releasing an object that was never made, or was released already, does
  // nothing.
  if (object) object->Release();
  object = nullptr;
}

// What a code of the component or the system means to the user.
const char* Meaning(HRESULT code) {
  // Codes not listed read as a general failure of the component; Failure still shows the code
  // itself.
  switch ((unsigned long)code) {
    case 0x80070002ul: return "no such file";
    case 0x80070003ul: return "no such folder";
    case 0x80070005ul: return "access denied";
    case 0x80070020ul: return "the file is in use";
    case 0x8007000Eul: return "not enough memory";
    case 0x80070070ul: return "the disk is full";
    case 0x88982F50ul:  // no decoder takes the file
    case 0x88982F07ul: return "not an image (no codec reads this file)";
    case 0x88982F60ul:
    case 0x88982F61ul:
    case 0x88982F62ul:
    case 0x88982F8Bul: return "a damaged image";
    case 0x88982F80ul:
    case 0x88982F81ul: return "a pixel format the codec cannot convert";
    default: return "the imaging component failed";
  }
}

// True on failure, so a chain of "!Failed(...)" joined by && stops at the first failing step and
// leaves that step's message in error.
bool Failed(HRESULT hr, const char* step, std::string& error) {
  if (SUCCEEDED(hr)) return false;
  error = CWicSession::Failure(step, hr);
  return true;
}

bool IsGrey(const WICPixelFormatGUID& format) {
  // Only these formats make a one-channel image; the converter still delivers BGRA for them.
  const GUID* grey[] = {&GUID_WICPixelFormatBlackWhite, &GUID_WICPixelFormat2bppGray, &GUID_WICPixelFormat4bppGray,
                        &GUID_WICPixelFormat8bppGray, &GUID_WICPixelFormat16bppGray};
  for (const GUID* g : grey)
    if (IsEqualGUID(format, *g)) return true;
  return false;
}

// Whether the component says that the pixel format carries alpha; false when it cannot say.
bool CarriesAlpha(IWICImagingFactory* factory, const WICPixelFormatGUID& format) {
  IWICComponentInfo* info = nullptr;
  IWICPixelFormatInfo2* pixels = nullptr;
  BOOL alpha = FALSE;
  // Both calls must succeed before SupportsTransparency is asked; otherwise alpha stays FALSE.
  if (SUCCEEDED(factory->CreateComponentInfo(format, &info)) &&
      SUCCEEDED(info->QueryInterface(IID_IWICPixelFormatInfo2, reinterpret_cast<void**>(&pixels))))
    pixels->SupportsTransparency(&alpha);
  Release(pixels);
  Release(info);
  return alpha != FALSE;
}

// The editor's image from rows of B, G, R, A.
void TakeBand(const unsigned char* bgra, UINT top, UINT rows, SHostImage& image) {
  // Band rows are width * 4 bytes with no padding, matching the stride that Load passes to
  // CopyPixels.
  const size_t width = (size_t)image.width;
  for (UINT y = 0; y < rows; ++y) {
    const size_t at = (size_t)(top + y) * width;
    const unsigned char* from = bgra + (size_t)y * width * 4;
    for (size_t x = 0; x < width; ++x, from += 4) {
      if (image.channels == 1) {
        // The one channel keeps the B byte.
        image.pixels[at + x] = from[0];
      } else {
        unsigned char* to = &image.pixels[(at + x) * 3];
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
      // Alpha is stored for every pixel, so the transparency plane must already hold one byte per
      // pixel, as MakeRoom provides.
      image.transparency[at + x] = from[3];
    }
  }
}

bool AllOpaque(const std::vector<unsigned char>& alpha) {
  for (unsigned char a : alpha)
    if (a != 255) return false;
  return true;
}

std::string NoRoomFor(const SHostImage& image) {
  char text[80];
  std::snprintf(text, sizeof text, "not enough memory for a %ld x %ld image", image.width, image.height);
  return text;
}

// The image's planes and the band that reads it, each byte set; false, with nothing held and the
// reason in error, when the memory cannot be had (or is more than the process can address).
bool MakeRoom(SHostImage& image, std::vector<unsigned char>& band, std::string& error) {
  // A 1000 x 1000 colour image asks for 3,000,000 pixel bytes, 1,000,000 transparency bytes set to
  // 255 (opaque) and a band of 1000 * 4 * 64 = 256,000 bytes.
  const size_t pixels = (size_t)image.width * (size_t)image.height;
  if (AssignBytes(image.pixels, pixels * (size_t)image.channels, 0) && AssignBytes(image.transparency, pixels, 255) &&
      AssignBytes(band, (size_t)image.width * 4 * kBandRows, 0))
    return true;
  // Swapping with empty vectors gives back the memory and not only the sizes, so a failure holds
  // nothing.
  std::vector<unsigned char>().swap(image.pixels);
  std::vector<unsigned char>().swap(image.transparency);
  error = NoRoomFor(image);
  return false;
}

// One row of the image in a pixel format that the host can give.
void MakeRow(const SHostImage& image, long y, const WICPixelFormatGUID& format, unsigned char* to) {
  const size_t width = (size_t)image.width;
  for (size_t x = 0; x < width; ++x) {
    const size_t at = (size_t)y * width + x;
    const unsigned char* p = &image.pixels[at * (size_t)image.channels];
    // A grey image repeats its one sample as r, g and b, so each target format reads the same
    // three values.
    const unsigned char r = p[0], g = image.channels == 1 ? p[0] : p[1], b = image.channels == 1 ? p[0] : p[2];
    // For a colour image the weights sum to 256 and the shift divides by 256: white (255, 255,
    // 255) stays 255, and pure red 255 gives 19635 >> 8 = 76.
    if (IsEqualGUID(format, GUID_WICPixelFormat8bppGray)) {
      *to++ = image.channels == 1 ? r : (unsigned char)((77 * r + 151 * g + 28 * b) >> 8);
      continue;
    }
    *to++ = b;
    *to++ = g;
    *to++ = r;
    // BGRA takes the plane's alpha, or 255 when the image has none; BGR gets a padding byte of
    // 255, and 24-bit BGR adds nothing.
    if (IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)) *to++ = image.HasTransparency() ? image.transparency[at] : 255;
    else if (IsEqualGUID(format, GUID_WICPixelFormat32bppBGR)) *to++ = 255;
  }
}

// These counts set the row stride in Save and decide whether Save must fall back to another
// format.
UINT BytesPerPixel(const WICPixelFormatGUID& format) {
  if (IsEqualGUID(format, GUID_WICPixelFormat8bppGray)) return 1;
  if (IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) return 3;
  if (IsEqualGUID(format, GUID_WICPixelFormat32bppBGR) || IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)) return 4;
  return 0;  // not a format the host gives
}

// The format the image is best written in.
WICPixelFormatGUID NativeFormat(const SHostImage& image) {
  // Transparency chooses BGRA even for a grey image, whose sample is then written as B, G and R.
  if (image.HasTransparency()) return GUID_WICPixelFormat32bppBGRA;
  return image.channels == 1 ? GUID_WICPixelFormat8bppGray : GUID_WICPixelFormat24bppBGR;
}
}  // namespace

std::string CWicSession::Failure(const char* step, HRESULT code) {
  char text[160];
  std::snprintf(text, sizeof text, "%s failed: %s (0x%08lX)", step, Meaning(code), (unsigned long)code);
  return text;
}

bool CWicSession::KnownOutputFormat(const std::string& formatName) { return ContainerFor(formatName) != nullptr; }

CWicSession::CWicSession() {
  // When COM cannot be started on this thread, for instance because it runs in another mode,
  // comStarted stays false and the destructor skips CoUninitialize; S_FALSE counts as started and
  // is balanced too.
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  comStarted = SUCCEEDED(hr);
  // When creation fails, factory stays null, and Load and Save then refuse in words.
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                   reinterpret_cast<void**>(&factory));
}

CWicSession::~CWicSession() {
  Release(factory);
  if (comStarted) CoUninitialize();
}

bool CWicSession::Load(const std::string& path, SHostImage& image, std::string& error) {
  if (!factory) return error = "the imaging component is not available", false;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
  std::wstring wide = Wide(path);
  // Only frame 0 is read; any later frames of the file are ignored.
  bool ok = !Failed(factory->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ,
                                                      WICDecodeMetadataCacheOnDemand, &decoder),
                    "opening the image", error) &&
            !Failed(decoder->GetFrame(0, &frame), "reading the first frame", error);
  WICPixelFormatGUID format = {};
  UINT width = 0, height = 0;
  if (ok) ok = !Failed(frame->GetPixelFormat(&format), "reading the pixel format", error);
  if (ok) ok = !Failed(frame->GetSize(&width, &height), "reading the size", error);
  // Sides of 0 or above kLargestSide are refused before any memory is asked for.
  if (ok && (width == 0 || height == 0 || width > (UINT)kLargestSide || height > (UINT)kLargestSide)) {
    char text[160];
    std::snprintf(text, sizeof text, "a size the editor refuses: %u x %u pixels (it takes 1 to %ld pixels a side)",
                  width, height, kLargestSide);
    ok = (error = text, false);
  }
  if (ok) ok = !Failed(factory->CreateFormatConverter(&converter), "making a converter", error);
  // Every source format is brought to 32bppBGRA, the one layout that TakeBand reads.
  if (ok)
    ok = !Failed(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom),
                 "converting the pixels", error);
  std::vector<unsigned char> band;
  if (ok) {
    // The sizes are set before MakeRoom so that its failure message names them.
    image.width = (long)width;
    image.height = (long)height;
    image.channels = IsGrey(format) ? 1 : 3;
    // A loaded image carries no mask.
    image.mask.clear();
    ok = MakeRoom(image, band, error);
    for (UINT top = 0; ok && top < height; top += kBandRows) {
      // A height of 150 reads bands of 64, 64 and 22 rows, starting at rows 0, 64 and 128.
      const UINT rows = height - top < kBandRows ? height - top : kBandRows;
      const WICRect rect = {0, (INT)top, (INT)width, (INT)rows};
      ok = !Failed(converter->CopyPixels(&rect, width * 4, width * 4 * rows, band.data()), "reading the pixels", error);
      if (ok) TakeBand(band.data(), top, rows, image);
    }
  }
  // A format without alpha whose pixels are all opaque has no transparency plane.
  if (ok && !CarriesAlpha(factory, format) && AllOpaque(image.transparency)) image.transparency.clear();
  // Released in reverse order of creation, on success and failure alike.
  Release(converter);
  Release(frame);
  Release(decoder);
  return ok;
}

bool CWicSession::Save(const std::string& path, const std::string& formatName, const SHostImage& image,
                       std::string& error, std::string* note, CSaveProgress progress, void* progressData) {
  // Cleared first, so the note is empty unless this call sets it.
  if (note) note->clear();
  if (!factory) return error = "the imaging component is not available", false;
  const GUID* container = ContainerFor(formatName);
  if (!container) return error = "unknown image file extension (use .png, .jpg, .tif or .bmp)", false;
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  std::wstring wide = Wide(path);
  // The encoder's SetPixelFormat may replace this request with the nearest format it takes, which
  // the lines below check.
  WICPixelFormatGUID format = NativeFormat(image);
  bool ok = !Failed(factory->CreateStream(&stream), "making a stream", error) &&
            !Failed(stream->InitializeFromFilename(wide.c_str(), GENERIC_WRITE), "creating the file", error) &&
            !Failed(factory->CreateEncoder(*container, nullptr, &encoder), "making an encoder", error) &&
            !Failed(encoder->Initialize(stream, WICBitmapEncoderNoCache), "starting the encoder", error) &&
            !Failed(encoder->CreateNewFrame(&frame, nullptr), "making a frame", error) &&
            !Failed(frame->Initialize(nullptr), "starting the frame", error) &&
            !Failed(frame->SetSize((UINT)image.width, (UINT)image.height), "setting the size", error) &&
            !Failed(frame->SetPixelFormat(&format), "setting the pixel format", error);
  // The encoder answers the nearest format it takes; one that the host cannot give falls back to
  // plain colour.
  if (ok && BytesPerPixel(format) == 0) {
    // 24bppBGR is asked for next; if the encoder answers yet another format that the host cannot
    // fill, Save gives up.
    format = GUID_WICPixelFormat24bppBGR;
    ok = !Failed(frame->SetPixelFormat(&format), "setting the pixel format", error);
    if (ok && BytesPerPixel(format) == 0) ok = (error = "the encoder takes no pixel format that the host can give", false);
  }
  // The note is set only when the image has transparency and the settled format is not BGRA, as
  // with a JPEG.
  if (ok && note && image.HasTransparency() && !IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA))
    *note = "this format keeps no transparency: the image was written without it";
  // Rows have no padding: a BGR row 100 pixels wide is 300 bytes.
  const UINT stride = (UINT)image.width * BytesPerPixel(format);
  std::vector<unsigned char> band;
  if (ok && !AssignBytes(band, (size_t)stride * kBandRows, 0)) ok = (error = NoRoomFor(image), false);
  for (long top = 0; ok && top < image.height; top += (long)kBandRows) {
    const long rows = image.height - top < (long)kBandRows ? image.height - top : (long)kBandRows;
    for (long y = 0; y < rows; ++y) MakeRow(image, top + y, format, band.data() + (size_t)y * stride);
    ok = !Failed(frame->WritePixels((UINT)rows, stride, stride * (UINT)rows, band.data()), "writing the pixels", error);
    // Progress stops at 99 while rows go in: with a height of 150 it reports 42, 84 and 99, and it
    // reports 100 only after the frame and the encoder have both committed.
    if (ok && progress) progress(progressData, (int)((top + rows) * 99 / image.height));
  }
  // Some encoders compress only now: 100 % is the finished file.
  if (ok) ok = !Failed(frame->Commit(), "finishing the frame", error) && !Failed(encoder->Commit(), "finishing the file", error);
  if (ok && progress) progress(progressData, 100);
  Release(frame);
  Release(encoder);
  Release(stream);
  return ok;
}
