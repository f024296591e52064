// Bitmap import from hand-made packed DIBs and ".bmp" files, the alpha probe and the gamma
// table.
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "core/imaging/ShadowData.h"
#include "core/runtime/files/File.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/tests/imaging/ImageTestSupport.h"
#include "testsupport/GuardedBytes.h"
#include "testsupport/TempFolder.h"

namespace {

// Little-endian bytes, as bitmap headers store them.
class CLeBytes {
 public:
  CLeBytes& U8(unsigned v) {
    bytes.push_back((char)v);
    return *this;
  }
  CLeBytes& U16(unsigned long v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
  CLeBytes& U32(unsigned long v) { return U16(v & 0xFFFF).U16(v >> 16); }
  CLeBytes& Raw(const std::string& raw) {
    bytes += raw;
    return *this;
  }
  std::string bytes;
};

struct SDib {
  long width = 3, height = 2;
  unsigned bitCount = 24;
  unsigned long compression = 0, sizeImage = 0, clrUsed = 0, headerSize = 40;
};

// Pixel of the picture at (x, y), y from the top.
unsigned long PicturePixel(unsigned long x, unsigned long y) { return 0x40000000ul + (y << 16) + (x << 8) + x * y + 1; }

// A packed DIB: header, clrUsed colour-table words, rows bottom-up (each padded to 4 bytes).
std::string PackedDib(const SDib& d) {
  CLeBytes b;
  b.U32(d.headerSize).U32((unsigned long)d.width).U32((unsigned long)d.height).U16(1).U16(d.bitCount);
  b.U32(d.compression).U32(d.sizeImage).U32(0).U32(0).U32(d.clrUsed).U32(0);
  for (unsigned long i = 40; i < d.headerSize; ++i) b.U8(0);
  for (unsigned long i = 0; i < d.clrUsed; ++i) b.U32(0xDDDDDDDD);
  const long rows = d.height < 0 ? -d.height : d.height;
  for (long r = rows - 1; r >= 0; --r) {
    size_t start = b.bytes.size();
    for (long x = 0; x < d.width; ++x) {
      unsigned long p = PicturePixel(x, r);
      b.U8(p & 0xFF).U8((p >> 8) & 0xFF).U8((p >> 16) & 0xFF);
      if (d.bitCount == 32) b.U8(p >> 24);
    }
    while ((b.bytes.size() - start) % 4) b.U8(0);
  }
  return b.bytes;
}

// A ".bmp" file: file header (bits offset given, or right behind the header), gap bytes, DIB.
std::string BmpFile(const std::string& dib, unsigned long gap, long offBits = -1) {
  const unsigned long headerAndTable = 40;
  CLeBytes b;
  b.U8('B').U8('M').U32(14 + dib.size() + gap).U32(0).U32(offBits >= 0 ? offBits : 14 + headerAndTable + gap);
  b.Raw(dib.substr(0, headerAndTable)).Raw(std::string(gap, '\x55')).Raw(dib.substr(headerAndTable));
  return b.bytes;
}

// The 32-bit picture of 3 x 2 pixels (rows of 12 bytes) with the given biSizeImage.
std::string ThreeByTwo(unsigned long sizeImage = 0) {
  SDib d;
  d.width = 3;
  d.height = 2;
  d.bitCount = 32;
  d.sizeImage = sizeImage;
  return PackedDib(d);
}

const BITMAPINFOHEADER* Header(const std::string& dib) { return reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()); }

class ImageBitmap : public ::testing::Test {
 protected:
  CFileSp WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = folder / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
    CFileSp fsp;
    fsp.Set(path.c_str(), 0, 0);
    return fsp;
  }
  // The picture's pixels in the top-left w x h, alpha replaced when given.
  static CPixelWords Expected(unsigned long w, unsigned long h, unsigned long alphaMask, unsigned long alpha) {
    CPixelWords words;
    for (unsigned long y = 0; y < h; ++y)
      for (unsigned long x = 0; x < w; ++x) words.push_back((PicturePixel(x, y) & alphaMask) | alpha);
    return words;
  }

  CDiscardEnv env;
  CTestFolder folder;
};

TEST_F(ImageBitmap, TwentyFourAndThirtyTwoBitPicturesFillTheImage) {
  struct Case {
    unsigned bitCount;
    unsigned char processAlpha;
    unsigned long mask, alpha;
  } cases[] = {
      {24, 0, 0x00FFFFFF, 0},           // no alpha: transparent
      {24, 1, 0x00FFFFFF, 0xFF000000},  // the probe finds none and makes it opaque
      {32, 0, 0xFFFFFFFF, 0},           // copied as it is
      {32, 1, 0xFFFFFFFF, 0},           // real alpha is kept
  };
  for (const Case& c : cases) {
    SDib d;
    d.width = 5;
    d.height = 3;
    d.bitCount = c.bitCount;
    std::string dib = PackedDib(d);
    auto image = NewTestImage(&env, 5, 3);
    EXPECT_EQ(1, image->From(Header(dib), c.processAlpha, (unsigned long)dib.size())) << c.bitCount;
    EXPECT_EQ(Expected(5, 3, c.mask, c.alpha), ImageWords(image.get())) << c.bitCount << " " << (int)c.processAlpha;
  }
}

TEST_F(ImageBitmap, ZeroAlphaIsMadeOpaqueOnlyWhenAsked) {
  auto image = NewTestImage(&env, 6, 6);
  ASSERT_TRUE(FillImage(image.get(), [](unsigned long x, unsigned long) { return 0x00102030ul + x; }));
  EXPECT_EQ(1, image->ProcessAlphaChannel());
  for (unsigned long w : ImageWords(image.get())) EXPECT_EQ(0xFF000000ul, w & 0xFF000000ul);
  EXPECT_EQ(0x00102030ul, ImageWords(image.get())[0] & 0xFFFFFF);
  ASSERT_TRUE(FillImage(image.get(), [](unsigned long x, unsigned long) { return 0x01000000ul * (x + 1); }));
  const CPixelWords kept = ImageWords(image.get());
  EXPECT_EQ(1, image->ProcessAlphaChannel());
  EXPECT_EQ(kept, ImageWords(image.get()));
  image->SetActiveArea(CiRect(2, 2, 2, 2));
  EXPECT_EQ(1, image->ProcessAlphaChannel());  // nothing to probe
}

TEST_F(ImageBitmap, PicturesAndActiveAreasOfOtherSizes) {
  SDib d;
  d.width = 4;
  d.height = 4;
  std::string dib = PackedDib(d);
  auto small = NewTestImage(&env, 2, 3);  // only the picture's top-left part fits
  ASSERT_EQ(1, small->From(Header(dib), 0));
  EXPECT_EQ(Expected(2, 3, 0xFFFFFF, 0), ImageWords(small.get()));

  auto large = NewTestImage(&env, 7, 7);
  ASSERT_TRUE(FillImage(large.get(), [](unsigned long, unsigned long) { return 0xEEul; }));
  large->SetActiveArea(CiRect(1, 2, 7, 7));
  ASSERT_EQ(1, large->From(Header(dib), 0));
  CPixelWords words = ImageWords(large.get());
  for (unsigned long y = 0; y < 7; ++y)
    for (unsigned long x = 0; x < 7; ++x) {
      bool inside = y >= 1 && y < 5 && x >= 2 && x < 6;
      EXPECT_EQ(inside ? PicturePixel(x - 2, y - 1) & 0xFFFFFF : 0xEEul, words[y * 7 + x]) << x << "," << y;
    }
}

TEST_F(ImageBitmap, HeadersOutsideTheAcceptedKindsAndLyingSizesAreRefused) {
  struct Case {
    const char* name;
    SDib dib;
    size_t cut;          // bytes taken off the end of the packed DIB
    int patchAt;         // a header word replaced (-1: none)
    unsigned long word;  // the replacement
  } cases[] = {
      {"top-down", [] { SDib d; d.height = -2; return d; }(), 0, -1, 0},
      {"8 bits", [] { SDib d; d.bitCount = 8; return d; }(), 0, -1, 0},
      {"bit fields", [] { SDib d; d.bitCount = 32; d.compression = 3; return d; }(), 0, -1, 0},
      {"short header", [] { SDib d; d.headerSize = 12; return d; }(), 0, -1, 0},
      {"no width", [] { SDib d; d.width = 0; return d; }(), 0, -1, 0},
      {"truncated rows", SDib(), 1, -1, 0},
      {"more rows than bytes", SDib(), 0, 8, 3},
      {"colour table beyond the bytes", SDib(), 0, 32, 0x40000000},
      {"huge width", SDib(), 0, 4, 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    std::string dib = PackedDib(c.dib);
    dib.resize(dib.size() - c.cut);
    if (c.patchAt >= 0) std::memcpy(&dib[c.patchAt], &c.word, 4);
    auto image = NewTestImage(&env, 3, 2);
    EXPECT_EQ(0, image->From(Header(dib), 1, (unsigned long)dib.size())) << c.name;
    EXPECT_EQ(CPixelWords(6, 0), ImageWords(image.get())) << c.name;
    if (c.cut || c.patchAt == 8) continue;  // without a length the in-memory form trusts the header
    CImCreation creation(&env, 0, 0);
    EXPECT_EQ(nullptr, CImage::CreateFrom(creation, CImParms(), Header(dib), 0)) << c.name;
  }
  auto image = NewTestImage(&env, 3, 2);
  EXPECT_EQ(0, image->From(static_cast<const BITMAPINFOHEADER*>(nullptr), 0));
}

// Packed bitmaps from outside come with their length: the import and the creation read nothing
// beyond it (the bytes end where an inaccessible page begins), whatever the header claims.
TEST_F(ImageBitmap, PackedBitmapsAreReadWithinTheirLength) {
  const std::string dib = ThreeByTwo();
  std::string taller = dib, wider = dib, sized = dib;
  CorvixPut_(&taller[8], (uint32_t)3);
  CorvixPut_(&wider[4], (uint32_t)0x7FFFFFFF);
  CorvixPut_(&sized[20], (uint32_t)(dib.size() - 40 + 4));
  struct Case {
    const char* name;
    std::string bytes;
    bool accepted;
  } const cases[] = {
      {"intact", dib, true},
      {"empty", "", false},
      {"cut inside the header", dib.substr(0, 39), false},
      {"cut after the header", dib.substr(0, 40), false},
      {"cut inside the last row", dib.substr(0, dib.size() - 1), false},
      {"more rows than bytes", taller, false},
      {"a width at its largest", wider, false},
      {"biSizeImage past the bytes", sized, false},
  };
  for (const Case& c : cases) {
    CGuardedBytes bytes(c.bytes);
    ASSERT_TRUE(bytes.IsValid());
    const BITMAPINFOHEADER* header = c.bytes.empty() ? nullptr : bytes.As<BITMAPINFOHEADER>();
    CImCreation creation(&env, 0, 0);
    std::unique_ptr<CImage> made(CImage::CreateFrom(creation, CImParms(), header, 0, bytes.Length()));
    EXPECT_EQ(c.accepted, made != nullptr) << c.name;
    if (made) {
      EXPECT_EQ(Expected(3, 2, 0xFFFFFFFF, 0), ImageWords(made.get())) << c.name;
    }
    CImCreation shadowCreation(&env, 0, 0);
    std::unique_ptr<CImage> shadow(
        CImage::CreateFrom(shadowCreation, CImParms(), CShadowData(C2iVector(1, 1), 0), header, 0, nullptr,
                           bytes.Length()));
    EXPECT_EQ(c.accepted, shadow != nullptr) << c.name;
    if (c.bytes.size() < 40) continue;
    auto image = NewTestImage(&env, 3, 2);
    EXPECT_EQ(c.accepted ? 1 : 0, image->From(header, 0, bytes.Length())) << c.name;
  }
}

// The rows start where the bits start (a file's bits offset; in memory right behind the header
// and its colour table) and run for their own length. biSizeImage only bounds them: writers
// count the last row's padding or trailing bytes in it, or leave the padding out.
TEST_F(ImageBitmap, RowsStartWhereTheBitsStart) {
  SDib wide;  // 3 x 2 at 32 bits: rows of 12 bytes
  wide.bitCount = 32;
  SDib narrow;  // 1 x 2 at 24 bits: a pixel of 3 bytes padded to 4
  narrow.width = 1;
  const unsigned long rows = 2 * 12;
  const auto sized = [](SDib d, unsigned long sizeImage) {
    d.sizeImage = sizeImage;
    return d;
  };
  struct Case {
    const char* name;
    SDib dib;
    std::string trailing;  // bytes behind the rows
    unsigned long gap;     // bytes between the header and the rows of the file
    long offBits;          // the file's bits offset (-1: where its rows start)
    bool accepted;
    bool memoryToo;  // the packed DIB behind the file header is a sound in-memory form
  } const cases[] = {
      {"plain", wide, "", 0, -1, true, true},
      {"biSizeImage of the rows", sized(wide, rows), "", 0, -1, true, true},
      {"biSizeImage counting trailing bytes", sized(wide, rows + 2), "\x55\x55", 0, -1, true, true},
      {"biSizeImage without the rows' padding", sized(narrow, 6), "", 0, -1, true, true},
      {"biSizeImage short of the rows", sized(wide, rows - 12), "", 0, -1, true, true},
      {"a gap before the bits", wide, "", 12, -1, true, false},
      {"a gap and trailing bytes in biSizeImage", sized(wide, rows + 4), "\x55\x55\x55\x55", 8, -1, true, false},
      {"biSizeImage past the end", sized(wide, rows + 4), "", 0, -1, false, true},
      {"biSizeImage at its largest", sized(wide, 0xFFFFFFFFul), "", 0, -1, false, true},
      {"bits offset past the end", wide, "", 0, 4000, false, false},
      {"bits offset one byte late", wide, "", 0, 55, false, false},
      // An offset that points into the headers is not where bits can be: they are read behind
      // the table, as files whose writer left the offset 0 need.
      {"bits offset into the header", wide, "", 0, 20, true, false},
      {"bits offset into the file header", wide, "", 0, 4, true, false},
      {"bits offset 0", wide, "", 0, 0, true, false},
  };
  for (const Case& c : cases) {
    const std::string dib = PackedDib(c.dib) + c.trailing;
    const std::string bmp = BmpFile(dib, c.gap, c.offBits);
    const unsigned long w = (unsigned long)c.dib.width, h = (unsigned long)c.dib.height;
    const CPixelWords picture = Expected(w, h, c.dib.bitCount == 24 ? 0xFFFFFF : 0xFFFFFFFF, 0);
    CFile file(WriteFile("picture.bmp", bmp));
    auto image = NewTestImage(&env, w, h);
    EXPECT_EQ(c.accepted ? 1 : 0, image->From(file, 0)) << c.name;
    if (c.accepted) {
      EXPECT_EQ(picture, ImageWords(image.get())) << c.name;
    }
    CImCreation creation(&env, 0, 0);
    std::unique_ptr<CImage> made(CImage::CreateFrom(creation, CImParms(), file, 0));
    EXPECT_EQ(c.accepted, made != nullptr) << c.name;
    if (made) {
      EXPECT_EQ(picture, ImageWords(made.get())) << c.name;
    }
    if (!c.memoryToo) continue;
    CGuardedBytes packed(dib);
    ASSERT_TRUE(packed.IsValid());
    auto fromMemory = NewTestImage(&env, w, h);
    EXPECT_EQ(c.accepted ? 1 : 0, fromMemory->From(packed.As<BITMAPINFOHEADER>(), 0, packed.Length())) << c.name;
    if (!c.accepted) continue;
    EXPECT_EQ(picture, ImageWords(fromMemory.get())) << c.name;
    // Without a length the header's own sizes tell how far the bytes go.
    auto unmeasured = NewTestImage(&env, w, h);
    EXPECT_EQ(1, unmeasured->From(packed.As<BITMAPINFOHEADER>(), 0)) << c.name;
    EXPECT_EQ(picture, ImageWords(unmeasured.get())) << c.name;
  }
}

TEST_F(ImageBitmap, BmpFilesThatAreNotBitmapsAreRefused) {
  const std::string bmp = BmpFile(ThreeByTwo(), 0);
  struct Case {
    const char* name;
    std::string file;
    unsigned long width;  // as PictDimensions answers it
  } const cases[] = {
      {"53 bytes", bmp.substr(0, 53), 0},
      {"not BM", "MB" + bmp.substr(2), 0},
      {"rows cut", bmp.substr(0, bmp.size() - 2), 3},
  };
  for (const Case& c : cases) {
    CFile file(WriteFile("picture.bmp", c.file));
    auto image = NewTestImage(&env, 3, 2);
    EXPECT_EQ(0, image->From(file, 0)) << c.name;
    unsigned long w = 9, h = 9;
    CImage::PictDimensions(file, w, h);
    EXPECT_EQ(c.width, w) << c.name;
    CImCreation creation(&env, 0, 0);
    EXPECT_EQ(nullptr, CImage::CreateFrom(creation, CImParms(), file, 1)) << c.name;
  }
  CFileSp nowhere;
  nowhere.Set((folder / "missing.bmp").c_str(), 0, 0);
  CFile absent(nowhere);
  auto image = NewTestImage(&env, 3, 2);
  EXPECT_EQ(0, image->From(absent, 0));
}

TEST_F(ImageBitmap, DimensionsAreAnsweredAsStored) {
  SDib d;
  d.width = 7;
  d.height = -5;
  const std::string dib = PackedDib(d);
  unsigned long w = 0, h = 0;
  EXPECT_EQ(1, CImage::PictDimensions(Header(dib), w, h));
  EXPECT_EQ(7ul, w);
  EXPECT_EQ((unsigned long)-5, h);
  EXPECT_EQ(0, CImage::PictDimensions(static_cast<const BITMAPINFOHEADER*>(nullptr), w, h));
  EXPECT_EQ(0ul, w);
  EXPECT_EQ(0, CImage::PictDimensions(-12345l, w, h));  // no such bitmap resource
}

TEST_F(ImageBitmap, ShadowImagesTellWhereTheBitmapLies) {
  SDib d;
  d.width = 5;
  d.height = 3;
  const std::string dib = PackedDib(d);
  struct Case {
    C2iVector offset;
    CiRect where;
  } cases[] = {
      {C2iVector(3, 4), CiRect(0, 0, 3, 5)},
      {C2iVector(-3, -4), CiRect(4, 3, 7, 8)},
  };
  for (const Case& c : cases) {
    CImCreation creation(&env, 0, 0);
    CiRect where(9, 9, 9, 9);
    std::unique_ptr<CImage> shadow(
        CImage::CreateFrom(creation, CImParms(), CShadowData(c.offset, 0), Header(dib), 1, &where));
    ASSERT_NE(nullptr, shadow);
    EXPECT_EQ(c.where, where);
  }
  CImCreation creation(&env, 0, 0);
  std::string refused = dib;
  refused[14] = 8;  // 8 bits per pixel
  EXPECT_EQ(nullptr, CImage::CreateFrom(creation, CImParms(), CShadowData(), Header(refused), 1, nullptr));
}

class CGammaImage : public CImage {
 public:
  using CImage::ComputeGamma;
  using CImage::gcurrent;
  using CImage::gtable;
};

TEST(ImageGamma, TheTableFollowsThePowerCurve) {
  CGammaImage::ComputeGamma(2.2f);
  const unsigned char low[] = {0, 21, 28, 34, 39, 43, 46, 50};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(low[i], CGammaImage::gtable[i]) << i;
  const unsigned char high[] = {253, 253, 254, 254, 255, 255};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(high[i], CGammaImage::gtable[250 + i]) << 250 + i;
  CGammaImage::ComputeGamma(2.0f);
  EXPECT_EQ(181, CGammaImage::gtable[128]);
  EXPECT_EQ(2.0f, CGammaImage::gcurrent);
}

}  // namespace
