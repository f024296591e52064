// The MMX image blenders: against the plain path of the CImage blends (DisableMMX / EnableMMX)
// over line lengths 1 to 9, equal except where the blenders document a difference, which the
// table pins to the blenders' own rules; the weight shortcuts, the alternating rows of the
// counter form, empty areas, hold failures and one EMMS per call.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/imaging/mmx/ImageMMX.h"
#include "core/imaging/mmx/Mmx64.h"
#include "core/tests/imaging/mmx/MixReference.h"
#include "core/runtime/spool/SpoolSys.h"

namespace {

typedef std::vector<unsigned long> Words;

using namespace mixref;


// Pixels with transparent, opaque, low and high partial alphas.
unsigned long MixedPixel(unsigned long i, unsigned long seed) {
  unsigned long v = (i + 1) * 0x9E3779B1ul ^ seed * 0x85EBCA77ul;
  v ^= v >> 15;
  v *= 0xC2B2AE3Dul;
  v ^= v >> 13;
  switch (v % 5) {
    case 0: return v & 0x00FFFFFF;
    case 1: return v | 0xFF000000;
    case 2: return (v & 0x7FFFFFFF) | 0x01000000;
    default: return v | 0x80000000;
  }
}

const unsigned long kColour = 0xC0207040;

// One blend as the image editor calls it, with what the MMX blender must give for destination
// pixel d over source pixel s (third: the second source, for the three-image form), and the bits
// in which the plain path must agree with it.
struct BlendForm {
  const char* name;
  std::function<unsigned char(CImage* d, CImage* s, CImage* third)> blend;
  std::function<unsigned long(unsigned long d, unsigned long s, unsigned long third, bool grouped)> mmx;
  std::function<unsigned long(unsigned long s, bool grouped)> sameBits;
  unsigned long groupSize;
};

unsigned long All(unsigned long, bool) { return 0xFFFFFFFF; }

std::vector<BlendForm> BlendForms() {
  return {
      {"BlendIVs (k, colour)", [](CImage* d, CImage*, CImage*) { return d->BlendIVs(100, CImVector(kColour)); },
       [](unsigned long d, unsigned long, unsigned long, bool) { return Mix(d, kColour, 100); }, All, 4},
      {"BlendIVs (k, src)", [](CImage* d, CImage* s, CImage*) { return d->BlendIVs(100, s); },
       [](unsigned long d, unsigned long s, unsigned long, bool) { return Mix(d, s, 100); }, All, 2},
      // k = 128 is the fixed half share of BlendIVs50.
      {"BlendIVs (128, src)", [](CImage* d, CImage* s, CImage*) { return d->BlendIVs(128, s); },
       [](unsigned long d, unsigned long s, unsigned long, bool) {
         return ((d >> 1) & 0x7F7F7F7F) + ((s >> 1) & 0x7F7F7F7F);
       },
       [](unsigned long, bool) { return 0ul; }, 2},
      // The alpha weight is s.A (the plain path: a + 1 from 128 on); an opaque source inside a
      // group is mixed by 255.
      {"BlendIVs (src)", [](CImage* d, CImage* s, CImage*) { return d->BlendIVs(s); },
       [](unsigned long d, unsigned long s, unsigned long, bool grouped) {
         return grouped ? Mix(d, s, Alpha(s)) : ByWeight(d, s, Alpha(s));
       },
       [](unsigned long s, bool grouped) {
         const unsigned long a = Alpha(s);
         return (a < 128 || (a == 255 && !grouped)) ? 0xFFFFFFFFul : 0ul;
       },
       4},
      {"BlendScaledAlphaIVs (200)", [](CImage* d, CImage* s, CImage*) { return d->BlendScaledAlphaIVs(200, s); },
       [](unsigned long d, unsigned long s, unsigned long, bool) { return Mix(d, s, (Alpha(s) * 200) >> 8); }, All, 4},
      // Groups scale alpha with the colours and mix it; the plain path gives a partly
      // transparent pixel alpha 0.
      {"BlendScaledIVs (200)", [](CImage* d, CImage* s, CImage*) { return d->BlendScaledIVs(200, s); },
       [](unsigned long d, unsigned long s, unsigned long, bool grouped) {
         return grouped ? Mix(d, Scale(s, 200, true), Alpha(s)) : ByWeight(d, Scale(s, 200, false), Alpha(s));
       },
       [](unsigned long s, bool grouped) {
         const unsigned long a = Alpha(s);
         if (a == 0 || (a == 255 && !grouped)) return 0xFFFFFFFFul;
         return a == 255 ? 0ul : 0x00FFFFFFul;
       },
       4},
      // The plain three-image blend gives alpha 0; the MMX one mixes it.
      {"BlendIVs (k, a, b)", [](CImage* d, CImage* a, CImage* b) { return d->BlendIVs(100, a, b); },
       [](unsigned long, unsigned long a, unsigned long b, bool) { return Mix(a, b, 100); },
       [](unsigned long, bool) { return 0x00FFFFFFul; }, 2},
  };
}

class ImageMMXTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!mmx64::hasmmx_) GTEST_SKIP() << "the processor has no MMX";
  }
  void TearDown() override { mmx64::hasmmx = saved; }

  std::unique_ptr<CImage> NewImage(unsigned long width, unsigned long rows, unsigned long seed) {
    std::unique_ptr<CImage> image(new CImage(CImCreation(&env, width, rows)));
    Fill(image.get(), [seed](unsigned long i) { return MixedPixel(i, seed); });
    return image;
  }
  static void Fill(CImage* image, const std::function<unsigned long(unsigned long)>& pixel) {
    const CiRect whole = image->TotalArea();
    CImNavigator navigator(image, &whole, 1);
    ASSERT_TRUE(navigator.IsValid());
    for (unsigned long y = 0; y < navigator.Rows(); ++y)
      for (unsigned long x = 0; x < navigator.Width(); ++x) navigator.Row(y)[x].Word = pixel(y * navigator.Width() + x);
  }
  static Words WordsOf(CImage* image) {
    Words words;
    const CiRect whole = image->TotalArea();
    CImNavigator navigator(image, &whole);
    for (unsigned long y = 0; navigator.IsValid() && y < navigator.Rows(); ++y)
      for (unsigned long x = 0; x < navigator.Width(); ++x) words.push_back(navigator.Row(y)[x].Word);
    return words;
  }

  unsigned char saved = mmx64::hasmmx;
  CDiscardEnv env;
};

// Sources one pixel larger all round, placed at (-1, -1): the common area is the destination,
// and source pixel (x + 1, y + 1) meets destination pixel (x, y).
TEST_F(ImageMMXTest, AgreesWithThePlainPathExceptWhereDocumented) {
  const unsigned long kRows = 3;
  for (const BlendForm& form : BlendForms()) {
    for (unsigned long width = 1; width <= 9; ++width) {
      SCOPED_TRACE(testing::Message() << form.name << ", width " << width);
      auto source = NewImage(width + 2, kRows + 2, 2), third = NewImage(width + 2, kRows + 2, 3);
      source->SetLogicalOrigin(C2iVector(-1, -1));
      third->SetLogicalOrigin(C2iVector(-1, -1));
      auto plain = NewImage(width, kRows, 1), mmx = NewImage(width, kRows, 1);
      const Words before = WordsOf(mmx.get()), s = WordsOf(source.get()), t = WordsOf(third.get());

      mmx64::DisableMMX();
      ASSERT_EQ(1, form.blend(plain.get(), source.get(), third.get()));
      mmx64::EnableMMX();
      ASSERT_EQ(1, form.blend(mmx.get(), source.get(), third.get()));

      const Words plainWords = WordsOf(plain.get()), mmxWords = WordsOf(mmx.get());
      const unsigned long grouped = width - width % form.groupSize;
      for (unsigned long y = 0; y < kRows; ++y) {
        for (unsigned long x = 0; x < width; ++x) {
          const unsigned long i = y * width + x, j = (y + 1) * (width + 2) + x + 1;
          EXPECT_EQ(form.mmx(before[i], s[j], t[j], x < grouped), mmxWords[i]) << "pixel " << x << "," << y;
          const unsigned long same = form.sameBits(s[j], x < grouped);
          EXPECT_EQ(plainWords[i] & same, mmxWords[i] & same) << "plain path, pixel " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(ImageMMXTest, WeightShortcuts) {
  auto d = NewImage(5, 3, 1), a = NewImage(5, 3, 2), b = NewImage(5, 3, 3);
  const Words before = WordsOf(d.get()), wa = WordsOf(a.get()), wb = WordsOf(b.get());
  const CImVector colour(kColour);

  EXPECT_EQ(1, CImageMMX::BlendIVsMMX(0, d.get(), colour));
  EXPECT_EQ(1, CImageMMX::BlendIVsMMX(0, d.get(), a.get()));
  EXPECT_EQ(1, CImageMMX::BlendScaledAlphaIVsMMX(0, d.get(), a.get()));
  EXPECT_EQ(1, CImageMMX::BlendScaledIVsMMX(0, d.get(), a.get()));
  EXPECT_EQ(before, WordsOf(d.get())) << "k = 0 changes nothing";

  EXPECT_EQ(1, CImageMMX::BlendIVsMMX(256, d.get(), colour));
  EXPECT_EQ(Words(15, kColour), WordsOf(d.get())) << "k = 256 sets the colour, alpha included";

  EXPECT_EQ(1, CImageMMX::BlendIVsMMX(256, d.get(), a.get()));
  EXPECT_EQ(wa, WordsOf(d.get())) << "k = 256 copies the source";
  EXPECT_EQ(1, CImageMMX::BlendIVsMMX(0, d.get(), a.get(), b.get(), nullptr));
  EXPECT_EQ(wa, WordsOf(d.get())) << "three images, k = 0: a";
  EXPECT_EQ(1, CImageMMX::BlendIVsMMX(256, d.get(), a.get(), b.get(), nullptr));
  EXPECT_EQ(wb, WordsOf(d.get())) << "three images, k = 256: b";

  // The scaled forms at 256 and above composite by alpha.
  for (unsigned long k : {256ul, 300ul}) {
    for (auto scaled : {&CImageMMX::BlendScaledAlphaIVsMMX, &CImageMMX::BlendScaledIVsMMX}) {
      Fill(d.get(), [&](unsigned long i) { return before[i]; });
      auto expected = NewImage(5, 3, 1);
      ASSERT_EQ(1, CImageMMX::BlendIVsMMX(expected.get(), a.get()));
      EXPECT_EQ(1, scaled(k, d.get(), a.get()));
      EXPECT_EQ(WordsOf(expected.get()), WordsOf(d.get())) << "k " << k;
    }
  }
}

// With a counter the three-image form blends every other row from the bottom, by the counter's
// parity, and counts; two calls blend every row once. One row and parity 1 blends nothing.
TEST_F(ImageMMXTest, CounterAlternatesBetweenTheHalvesOfTheRows) {
  for (unsigned long rows = 1; rows <= 5; ++rows) {
    SCOPED_TRACE(testing::Message() << rows << " rows");
    auto a = NewImage(3, rows, 2), b = NewImage(3, rows, 3);
    auto all = NewImage(3, rows, 1), halves = NewImage(3, rows, 1);
    const Words before = WordsOf(halves.get());
    ASSERT_EQ(1, CImageMMX::BlendIVsMMX(77, all.get(), a.get(), b.get(), nullptr));
    const Words blended = WordsOf(all.get());

    long counter = 0;
    ASSERT_EQ(1, CImageMMX::BlendIVsMMX(77, halves.get(), a.get(), b.get(), &counter));
    EXPECT_EQ(1, counter);
    const Words first = WordsOf(halves.get());
    for (unsigned long i = 0; i < first.size(); ++i) {
      const unsigned long row = i / 3;
      const bool changed = (rows - 1 - row) % 2 == 0;
      EXPECT_EQ(changed ? blended[i] : before[i], first[i]) << "row " << row;
    }
    ASSERT_EQ(1, CImageMMX::BlendIVsMMX(77, halves.get(), a.get(), b.get(), &counter));
    EXPECT_EQ(2, counter);
    EXPECT_EQ(blended, WordsOf(halves.get()));
  }
}

// Images whose areas do not meet answer 1 and change nothing; an image that cannot be held
// answers 0 and changes nothing. Every call, failed or not, ends the MMX state exactly once.
TEST_F(ImageMMXTest, EmptyAreasFailuresAndOneEmmsPerCall) {
  mmx64::hasmmx = 1;
  auto d = NewImage(6, 4, 1), apart = NewImage(6, 4, 2);
  apart->SetLogicalOrigin(C2iVector(100, 0));
  auto huge = std::unique_ptr<CImage>(new CImage(CImCreation(&env, 0x10000, 0x10000)));  // beyond a DIB section
  const Words before = WordsOf(d.get());
  const CImVector colour(kColour);

  struct Call {
    const char* name;
    std::function<unsigned char(CImage* source)> run;
  } calls[] = {
      {"alpha", [&](CImage* s) { return CImageMMX::BlendIVsMMX(d.get(), s); }},
      {"weighted", [&](CImage* s) { return CImageMMX::BlendIVsMMX(99, d.get(), s); }},
      {"three images", [&](CImage* s) { return CImageMMX::BlendIVsMMX(99, d.get(), s, s, nullptr); }},
      {"scaled alpha", [&](CImage* s) { return CImageMMX::BlendScaledAlphaIVsMMX(99, d.get(), s); }},
      {"scaled", [&](CImage* s) { return CImageMMX::BlendScaledIVsMMX(99, d.get(), s); }},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    unsigned long emms = mmx64::emmsExecuted;
    EXPECT_EQ(1, call.run(apart.get()));
    EXPECT_EQ(emms + 1, mmx64::emmsExecuted);
    emms = mmx64::emmsExecuted;
    EXPECT_EQ(0, call.run(huge.get()));
    EXPECT_EQ(emms + 1, mmx64::emmsExecuted);
    EXPECT_EQ(before, WordsOf(d.get()));
    EXPECT_EQ(0, CMMXContext::refcount);
  }
  unsigned long emms = mmx64::emmsExecuted;
  EXPECT_EQ(0, CImageMMX::BlendIVsMMX(99, huge.get(), colour));
  EXPECT_EQ(emms + 1, mmx64::emmsExecuted);
  emms = mmx64::emmsExecuted;
  EXPECT_EQ(1, CImageMMX::BlendIVsMMX(99, d.get(), colour));
  EXPECT_EQ(emms + 1, mmx64::emmsExecuted) << "one EMMS for all rows";

  // Without MMX in use the blenders still work but leave the state alone.
  mmx64::DisableMMX();
  emms = mmx64::emmsExecuted;
  EXPECT_EQ(1, CImageMMX::BlendIVsMMX(d.get(), apart.get()));
  EXPECT_EQ(emms, mmx64::emmsExecuted);
}

}  // namespace
