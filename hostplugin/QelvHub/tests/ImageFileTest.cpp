// The test host's image files go through the platform's imaging component. A lossless round trip
// keeps every byte, in colour and in grey; the common forms that tools write (palette PNG, 16-bit
// PNG, grey with alpha, RGBA, palette BMP, GIF) are all read, each file made here through the
// component itself (grey with alpha, which the component cannot write, is a file of the tests);
// alpha becomes the image's transparency plane and is written back; failures say what failed.
#include <gtest/gtest.h>

#include <wincodec.h>

#include <vector>

#include "examples/TestHost/WicImage.h"
#include "examples/tests/TestImages.h"
#include "testsupport/TempFolder.h"

namespace {
// A file as the imaging component writes it: raw pixels of a pixel format, and a palette for the
// indexed ones.
struct SFile {
  const char* name;
  const GUID* container;
  const GUID* format;
  UINT width, height, stride;
  std::vector<unsigned char> bytes;
  std::vector<WICColor> palette;
};

template <class T>
void Release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// Writes file into folder through the component; the reason when it could not.
std::string Write(const CTestFolder& folder, const SFile& file) {
  IWICImagingFactory* factory = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  IWICPalette* palette = nullptr;
  std::wstring path;
  for (char c : folder / file.name) path.push_back((wchar_t)c);
  WICPixelFormatGUID format = *file.format;
  std::string why;
  auto step = [&why](HRESULT hr, const char* what) {
    if (FAILED(hr) && why.empty()) why = CWicSession::Failure(what, hr);
    return why.empty();
  };
  step(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                        reinterpret_cast<void**>(&factory)), "factory") &&
      step(factory->CreateStream(&stream), "stream") &&
      step(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE), "file") &&
      step(factory->CreateEncoder(*file.container, nullptr, &encoder), "encoder") &&
      step(encoder->Initialize(stream, WICBitmapEncoderNoCache), "encoder start") &&
      step(encoder->CreateNewFrame(&frame, nullptr), "frame") && step(frame->Initialize(nullptr), "frame start") &&
      step(frame->SetSize(file.width, file.height), "size") && step(frame->SetPixelFormat(&format), "format");
  if (why.empty() && !IsEqualGUID(format, *file.format)) why = "the encoder gave another pixel format";
  if (why.empty() && !file.palette.empty())
    step(factory->CreatePalette(&palette), "palette") &&
        step(palette->InitializeCustom(const_cast<WICColor*>(file.palette.data()), (UINT)file.palette.size()),
             "palette colours") &&
        step(frame->SetPalette(palette), "palette of the frame");
  if (why.empty())
    step(frame->WritePixels(file.height, file.stride, (UINT)file.bytes.size(), const_cast<BYTE*>(file.bytes.data())),
         "pixels") &&
        step(frame->Commit(), "frame commit") && step(encoder->Commit(), "file commit");
  Release(palette);
  Release(frame);
  Release(encoder);
  Release(stream);
  Release(factory);
  return why;
}

// 16-bit samples, little-endian as the component keeps them in memory.
void Add16(std::vector<unsigned char>& bytes, unsigned value) {
  bytes.push_back((unsigned char)value);
  bytes.push_back((unsigned char)(value >> 8));
}
}  // namespace

TEST(ImageFiles, LosslessRoundTrips) {
  CTestFolder folder;
  CWicSession wic;
  for (long channels : {3L, 1L}) {
    for (const char* name : {"round.png", "round.bmp", "round.tif"}) {
      SCOPED_TRACE(testing::Message() << name << " " << channels);
      SHostImage image = PatternImage(5, 3, channels);
      std::string error;
      ASSERT_TRUE(wic.Save(folder / name, folder / name, image, error)) << error;
      SHostImage back;
      ASSERT_TRUE(wic.Load(folder / name, back, error)) << error;
      EXPECT_EQ(5, back.width);
      EXPECT_EQ(3, back.height);
      EXPECT_FALSE(back.HasTransparency());
      if (channels == 1 && std::string(name) == "round.bmp") {
        // Bitmaps keep no grey form: the grey comes back as equal colour bytes.
        ASSERT_EQ(3, back.channels);
        for (size_t i = 0; i < image.pixels.size(); ++i) EXPECT_EQ(image.pixels[i], back.pixels[3 * i + 1]);
        continue;
      }
      EXPECT_EQ(image.channels, back.channels);
      EXPECT_EQ(image.pixels, back.pixels);
    }
  }
}

// Each form reads as the editor's grey or RGB, with the transparency plane where the file has
// alpha; a colour file's pixels, read, are the colours it holds.
TEST(ImageFiles, TheFormsThatToolsWriteAreRead) {
  CTestFolder folder;
  const std::vector<WICColor> opaque = {0xFF102030, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF80};
  const std::vector<WICColor> seeThrough = {0xFF102030, 0xFFFFFFFF, 0x80FF0000, 0x0000FF80};
  const std::vector<unsigned char> indices = {0, 1, 2, 3, 3, 2, 1, 0};
  std::vector<unsigned char> rgb48, grey16, bgra;
  for (unsigned i = 0; i < 8; ++i) {
    for (unsigned c = 0; c < 3; ++c) Add16(rgb48, (i * 30 + c * 5) * 257);
    Add16(grey16, (i * 31) * 257);
    for (unsigned c = 0; c < 4; ++c) bgra.push_back((unsigned char)(c == 3 ? 255 - i * 30 : i * 20 + c));
  }
  struct SCase {
    SFile file;
    long channels;
    bool transparency;
  } cases[] = {
      {{"palette.png", &GUID_ContainerFormatPng, &GUID_WICPixelFormat8bppIndexed, 4, 2, 4, indices, opaque}, 3, false},
      {{"palette-alpha.png", &GUID_ContainerFormatPng, &GUID_WICPixelFormat8bppIndexed, 4, 2, 4, indices, seeThrough},
       3, true},
      {{"deep.png", &GUID_ContainerFormatPng, &GUID_WICPixelFormat48bppRGB, 4, 2, 24, rgb48, {}}, 3, false},
      {{"deep-grey.png", &GUID_ContainerFormatPng, &GUID_WICPixelFormat16bppGray, 4, 2, 8, grey16, {}}, 1, false},
      {{"rgba.png", &GUID_ContainerFormatPng, &GUID_WICPixelFormat32bppBGRA, 4, 2, 16, bgra, {}}, 3, true},
      {{"palette.bmp", &GUID_ContainerFormatBmp, &GUID_WICPixelFormat8bppIndexed, 4, 2, 4, indices, opaque}, 3, false},
      {{"palette.gif", &GUID_ContainerFormatGif, &GUID_WICPixelFormat8bppIndexed, 4, 2, 4, indices, opaque}, 3, false},
  };
  CWicSession wic;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.file.name);
    ASSERT_EQ("", Write(folder, c.file));
    SHostImage image;
    std::string error;
    ASSERT_TRUE(wic.Load(folder / c.file.name, image, error)) << error;
    EXPECT_EQ(4, image.width);
    EXPECT_EQ(2, image.height);
    EXPECT_EQ(c.channels, image.channels);
    EXPECT_EQ(c.transparency, image.HasTransparency());
    for (unsigned i = 0; i < 8; ++i) {
      const unsigned char* p = &image.pixels[i * (unsigned)image.channels];
      if (!c.file.palette.empty()) {
        const WICColor colour = c.file.palette[indices[i]];
        EXPECT_EQ((unsigned char)(colour >> 16), p[0]) << i;
        EXPECT_EQ((unsigned char)(colour >> 8), p[1]) << i;
        EXPECT_EQ((unsigned char)colour, p[2]) << i;
        if (c.transparency) {
          EXPECT_EQ((unsigned char)(colour >> 24), image.transparency[i]) << i;
        }
      } else if (c.file.format == &GUID_WICPixelFormat48bppRGB) {
        for (unsigned k = 0; k < 3; ++k) EXPECT_EQ(i * 30 + k * 5, p[k]) << i;
      } else if (c.file.format == &GUID_WICPixelFormat16bppGray) {
        EXPECT_EQ(i * 31, p[0]) << i;
      } else {
        EXPECT_EQ(bgra[i * 4 + 2], p[0]) << i;
        EXPECT_EQ(bgra[i * 4], p[2]) << i;
        EXPECT_EQ(bgra[i * 4 + 3], image.transparency[i]) << i;
      }
    }
  }
}

// Grey with alpha, which the component reads but cannot write: it comes as colour with equal
// bytes and the alpha as transparency.
TEST(ImageFiles, GreyWithAlpha) {
  CWicSession wic;
  SHostImage image;
  std::string error;
  ASSERT_TRUE(wic.Load(QELV_TEST_DATA_DIR "/grey-alpha.png", image, error)) << error;
  ASSERT_EQ(4, image.width);
  ASSERT_EQ(3, image.height);
  ASSERT_TRUE(image.HasTransparency());
  for (long y = 0; y < 3; ++y)
    for (long x = 0; x < 4; ++x) {
      const unsigned char* p = image.Pixel(x, y);
      for (long c = 0; c < image.channels; ++c) EXPECT_EQ(40 * x + 10 * y, p[c]);
      EXPECT_EQ(255 - 60 * x - 20 * y, image.transparency[(size_t)(y * 4 + x)]);
    }
}

// The transparency plane is written back as alpha where the format keeps one; a JPEG keeps none,
// and says so.
TEST(ImageFiles, TransparencyIsWrittenBack) {
  CTestFolder folder;
  CWicSession wic;
  for (long channels : {3L, 1L}) {
    SHostImage image = PatternImage(6, 4, channels);
    for (long i = 0; i < 24; ++i) image.transparency.push_back((unsigned char)(i * 10));
    for (const char* name : {"alpha.png", "alpha.tif"}) {
      SCOPED_TRACE(testing::Message() << name << " " << channels);
      std::string error, note;
      ASSERT_TRUE(wic.Save(folder / name, folder / name, image, error, &note)) << error;
      EXPECT_EQ("", note);
      SHostImage back;
      ASSERT_TRUE(wic.Load(folder / name, back, error)) << error;
      EXPECT_EQ(image.transparency, back.transparency);
      for (long i = 0; i < 24; ++i) EXPECT_EQ(image.pixels[(size_t)(i * channels)], back.pixels[(size_t)(i * back.channels)]);
    }
  }
  SHostImage image = PatternImage(6, 4, 3);
  image.transparency.assign(24, 7);
  std::string error, note;
  ASSERT_TRUE(wic.Save(folder / "alpha.jpg", folder / "alpha.jpg", image, error, &note)) << error;
  EXPECT_NE(std::string::npos, note.find("no transparency")) << note;
}

// What failed, in words, and the code after.
TEST(ImageFiles, FailuresSayWhatFailed) {
  CTestFolder folder;
  CTestFolder::Write(folder / "noise.png", std::string("\x12\x99 not an image at all \x01\x02", 26));
  CTestFolder::Write(folder / "empty.png", "");
  SHostImage image = PatternImage(5, 3, 3);
  CWicSession wic;
  std::string error;
  ASSERT_TRUE(wic.Save(folder / "whole.png", folder / "whole.png", image, error)) << error;
  std::string whole = CTestFolder::Read(folder / "whole.png");
  CTestFolder::Write(folder / "cut.png", whole.substr(0, whole.size() / 2));
  const SFile wide = {"wide.png", &GUID_ContainerFormatPng, &GUID_WICPixelFormat8bppGray, 32768, 1, 32768,
                      std::vector<unsigned char>(32768, 9), {}};
  ASSERT_EQ("", Write(folder, wide));
  struct SCase {
    const char* name;
    const char* words;
  } cases[] = {
      {"missing.png", "no such file (0x80070002)"},
      {"no folder\\x.png", "no such folder (0x80070003)"},
      {"noise.png", "not an image"},
      {"empty.png", "not an image"},
      {"cut.png", "failed: "},
      {"wide.png", "a size the editor refuses: 32768 x 1 pixels"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SHostImage back;
    EXPECT_FALSE(wic.Load(folder / c.name, back, error));
    EXPECT_NE(std::string::npos, error.find(c.words)) << error;
  }
  EXPECT_TRUE(CWicSession::Failure("x", (HRESULT)0x12345678).find("0x12345678") != std::string::npos);
}
