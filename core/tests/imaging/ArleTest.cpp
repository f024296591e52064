// ARLE compression: the stream bytes of small worked cases, round trips over a table of images,
// and damaged streams.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/imaging/ImageTestSupport.h"
#include "testsupport/GuardedBytes.h"

namespace {

typedef std::vector<unsigned char> CBytes;

// An image of a table of cases: its size and every pixel.
struct SPictureCase {
  const char* name;
  unsigned long width, rows;
  std::function<unsigned long(unsigned long, unsigned long)> pixel;
};

class ArleTest : public ::testing::Test {
 protected:
  CBytes Compress(CImage* image) {
    CBytes buffer(CImage::ARLEMaxBytes((unsigned long long)image->Width() * image->Rows()) + 1, 0xEE);
    unsigned long size = 0xDEAD;
    status = CImage::ARLECompress(image, buffer.data(), size);
    buffer.resize(status ? 0 : size);
    return buffer;
  }
  // An image of one row whose four planes all carry the given samples (green and blue are twice
  // red, so that less red they are the samples again).
  std::unique_ptr<CImage> PlaneImage(const CBytes& samples) {
    auto image = NewTestImage(&env, (unsigned long)samples.size(), 1);
    FillImage(image.get(), [&](unsigned long x, unsigned long) {
      unsigned long s = samples[x];
      return (s << 24) | (s << 16) | (((2 * s) & 0xFF) << 8) | ((2 * s) & 0xFF);
    });
    return image;
  }

  CDiscardEnv env;
  long status = -1;
};

TEST_F(ArleTest, WorstCaseSize) {
  EXPECT_EQ(16ul, CImage::ARLEMaxBytes(0));
  EXPECT_EQ(((100ul * 65) >> 4) + 16, CImage::ARLEMaxBytes(100));
  // n x 65 passes 32 bits here; the bound is computed wide, not wrapped to a short buffer.
  EXPECT_EQ(268435472ul, CImage::ARLEMaxBytes(66076420ull));
  EXPECT_EQ(0ul, CImage::ARLEMaxBytes(1ull << 30));  // a bound beyond 32 bits is refused
  EXPECT_EQ(0ul, CImage::ARLEMaxBytes(1ull << 33));
}

TEST_F(ArleTest, AUniformImageIsOneRunAndOneLiteralPerPlane) {
  auto image = NewTestImage(&env, 10, 10);
  ASSERT_TRUE(FillImage(image.get(), [](unsigned long, unsigned long) { return 0x80405060ul; }));
  // Green and blue are stored relative to red: 0x50 - 0x40 = 0x10, 0x60 - 0x40 = 0x20.
  CBytes expected = {0x63, 0x80, 0x81, 0x80, 0x63, 0x40, 0x81, 0x40, 0x63, 0x10, 0x81, 0x10, 0x63, 0x20, 0x81, 0x20};
  EXPECT_EQ(expected, Compress(image.get()));
  EXPECT_EQ(kErrNone, status);
  auto gray = NewTestImage(&env, 3, 3);
  ASSERT_TRUE(FillImage(gray.get(), [](unsigned long x, unsigned long) { return 0xFF000000ul | 0x010101ul * (x * 40); }));
  CBytes stream = Compress(gray.get());
  // Green and blue planes of a gray image are all zero: a run of 8 and a literal of 1 each.
  ASSERT_GE(stream.size(), 8u);
  EXPECT_EQ((CBytes{0x08, 0x00, 0x81, 0x00, 0x08, 0x00, 0x81, 0x00}), CBytes(stream.end() - 8, stream.end()));
}

TEST_F(ArleTest, PlanesAreCodedAsTheirWorkedExamplesSay) {
  struct Case {
    CBytes samples, plane;
  } cases[] = {
      {CBytes(200, 9), {126, 9, 73, 9, 0x81, 9}},
      {{1, 2, 3, 4}, {0x84, 1, 2, 3, 4}},
      {{1, 2, 7, 7, 7, 7, 4, 5}, {0x82, 1, 2, 4, 7, 0x82, 4, 5}},
      {{5, 5, 6, 8, 9, 1}, {0x83, 5, 5, 6, 0x83, 8, 9, 1}},
      {CBytes(5, 3), {4, 3, 0x81, 3}},
  };
  for (const Case& c : cases) {
    auto image = PlaneImage(c.samples);
    CBytes stream = Compress(image.get());
    ASSERT_EQ(kErrNone, status);
    ASSERT_EQ(4 * c.plane.size(), stream.size());
    for (size_t p = 0; p < 4; ++p) {
      CBytes plane(stream.begin() + p * c.plane.size(), stream.begin() + (p + 1) * c.plane.size());
      EXPECT_EQ(c.plane, plane) << "plane " << p << " of " << c.samples.size() << " samples";
    }
  }
}

TEST_F(ArleTest, ExpandingWhatWasCompressedGivesTheImageBack) {
  const SPictureCase cases[] = {
      {"random", 37, 23, [](unsigned long x, unsigned long y) { return TestNoise(x, y, 1); }},
      {"gradient", 64, 16, [](unsigned long x, unsigned long y) { return 0xFF000000ul | (x << 16) | (y << 8) | (x ^ y); }},
      {"one pixel", 1, 1, [](unsigned long, unsigned long) { return 0x12345678ul; }},
      {"odd width", 3, 5, [](unsigned long x, unsigned long y) { return (x * y) % 2 ? 0xFFFFFFFFul : 0ul; }},
      {"one row", 301, 1, [](unsigned long x, unsigned long) { return x / 7 * 0x01030507ul; }},
      {"runs and noise", 130, 3,
       [](unsigned long x, unsigned long y) { return x < 100 ? 0x7F7F7F7Ful : TestNoise(x, y, 2); }},
      {"empty", 0, 4, [](unsigned long, unsigned long) { return 0ul; }},
  };
  for (const SPictureCase& c : cases) {
    auto image = NewTestImage(&env, c.width, c.rows);
    ASSERT_TRUE(FillImage(image.get(), c.pixel)) << c.name;
    image->SetLogicalOrigin(C2iVector(3, -2));
    const CPixelWords before = ImageWords(image.get());
    CBytes stream = Compress(image.get());
    ASSERT_EQ(kErrNone, status) << c.name;
    EXPECT_LE(stream.size(), CImage::ARLEMaxBytes((unsigned long long)c.width * c.rows)) << c.name;
    EXPECT_EQ(before, ImageWords(image.get())) << c.name << ": compressing changed the image";
    auto copy = NewTestImage(&env, c.width, c.rows);
    EXPECT_EQ(kErrNone, CImage::ARLEExpand(copy.get(), stream.data(), (unsigned long)stream.size())) << c.name;
    EXPECT_EQ(before, ImageWords(copy.get())) << c.name;
    EXPECT_EQ(C2iVector(3, -2), image->LogicalOrigin());
  }
}

// The coder as its definition reads, one sample at a time: decorrelate, then per plane runs of
// 3..min(m - 1, 126), literal groups up to the first triple or min(m - 3, 125), a final literal
// group of the last 1..4 samples.
CBytes ReferenceStream(const CPixelWords& pixels) {
  CBytes out;
  const size_t n = pixels.size();
  for (int plane = 0; plane < 4; ++plane) {
    CBytes s(n);
    for (size_t i = 0; i < n; ++i) {
      const unsigned long w = pixels[i], red = (w >> 16) & 0xFF;
      const unsigned long values[4] = {w >> 24, red, ((w >> 8) - red) & 0xFF, (w - red) & 0xFF};
      s[i] = (unsigned char)values[plane];
    }
    auto triple = [&](size_t i) { return s[i] == s[i + 1] && s[i] == s[i + 2]; };
    for (size_t p = 0; p < n;) {
      const size_t m = n - p;
      if (m <= 4) {
        out.push_back((unsigned char)(0x80 + m));
        out.insert(out.end(), s.begin() + p, s.end());
        break;
      }
      if (triple(p)) {
        size_t count = 3;
        while (count < std::min<size_t>(m - 1, 126) && s[p + count] == s[p]) ++count;
        out.push_back((unsigned char)count);
        out.push_back(s[p]);
        p += count;
      } else {
        size_t count = 1;
        while (count < std::min<size_t>(m - 3, 125) && !triple(p + count)) ++count;
        out.push_back((unsigned char)(0x80 + count));
        out.insert(out.end(), s.begin() + p, s.begin() + p + count);
        p += count;
      }
    }
  }
  return out;
}

TEST_F(ArleTest, LargeImagesAreCodedAsTheDefinitionSays) {
  // Several strips of the coder, with runs and literal groups of every length across their
  // seams.
  const SPictureCase cases[] = {
      {"runs of growing length", 509, 37,
       [](unsigned long x, unsigned long y) {
         const unsigned long i = y * 509 + x;
         const unsigned long r = (unsigned long)std::sqrt(2.0 * i);
         return (r % 3 ? 0xFF000000ul : 0x80000000ul) | (r * 0x010305ul) | (TestNoise(x, y, 8) & 0x07 * (r % 5 == 0));
       }},
      {"noise with rare triples", 4099, 3, [](unsigned long x, unsigned long y) { return TestNoise(x, y, 9) & 0x03070F1Ful; }},
      {"uniform", 8193, 2, [](unsigned long, unsigned long) { return 0x12345678ul; }},
  };
  for (const SPictureCase& c : cases) {
    auto image = NewTestImage(&env, c.width, c.rows);
    ASSERT_TRUE(FillImage(image.get(), c.pixel)) << c.name;
    const CPixelWords pixels = ImageWords(image.get());
    CBytes stream = Compress(image.get());
    ASSERT_EQ(kErrNone, status) << c.name;
    EXPECT_TRUE(stream == ReferenceStream(pixels)) << c.name;
    auto copy = NewTestImage(&env, c.width, c.rows);
    EXPECT_EQ(kErrNone, CImage::ARLEExpand(copy.get(), stream.data(), (unsigned long)stream.size())) << c.name;
    EXPECT_TRUE(pixels == ImageWords(copy.get())) << c.name;
  }
}

// Damaged forms of a stream for 2 x 2 pixels (four samples a plane): group headers of 0, 1 and
// the largest counts, groups past their plane or past the stream, streams cut short.
TEST_F(ArleTest, DamagedStreamsAreRefused) {
  auto image = NewTestImage(&env, 2, 2);
  ASSERT_TRUE(FillImage(image.get(), [](unsigned long x, unsigned long y) { return TestNoise(x, y, 3); }));
  CBytes good = Compress(image.get());
  ASSERT_EQ(kErrNone, status);
  ASSERT_EQ(20u, good.size());
  struct Case {
    const char* name;
    CBytes stream;
  } cases[] = {
      {"header 0x00", CBytes{0x00}},
      {"header 0x80", CBytes{0x80}},
      {"run longer than the plane", CBytes{0x05, 1}},
      {"literal longer than the plane", CBytes{0x85, 1, 2, 3, 4, 5}},
      {"literal past the end", CBytes(good.begin(), good.begin() + 3)},
      {"run without its sample", CBytes{0x04}},
      {"ends before the last plane", CBytes(good.begin(), good.end() - 1)},
      {"empty", CBytes()},
      {"run of 127", CBytes{0x7F, 1}},
      {"literal of 127", CBytes{0xFF, 1, 2, 3, 4}},
      {"runs of 1 short of the planes", CBytes{0x01, 1, 0x01, 2, 0x01, 3}},
  };
  for (const Case& c : cases) {
    auto copy = NewTestImage(&env, 2, 2);
    ASSERT_TRUE(FillImage(copy.get(), [](unsigned long, unsigned long) { return 0x5A5A5A5Aul; }));
    // The stream ends where an inaccessible page begins.
    CGuardedBytes stream(c.stream.data(), c.stream.size());
    ASSERT_TRUE(stream.IsValid());
    const unsigned char* bytes = c.stream.empty() ? nullptr : stream.As<unsigned char>();
    EXPECT_EQ(kErrInvalidFormat, CImage::ARLEExpand(copy.get(), bytes, stream.Length())) << c.name;
    EXPECT_EQ(CPixelWords(4, 0x5A5A5A5Aul), ImageWords(copy.get())) << c.name << ": pixels changed";
  }
  // The length bounds the reader even when the buffer holds more.
  CBytes longer = good;
  EXPECT_EQ(kErrInvalidFormat, CImage::ARLEExpand(image.get(), longer.data(), 19));
  EXPECT_EQ(kErrNone, CImage::ARLEExpand(image.get(), longer.data(), 20));
}

}  // namespace
