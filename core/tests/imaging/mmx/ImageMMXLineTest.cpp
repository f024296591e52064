// The MMX line blenders against a per-pixel reference of their rules, over line lengths 1 to 9:
// complete groups (of four, or pairs for the weighted forms) get the four-lane mix, the pixels
// left over get the per-pixel rule; nothing past the count is written; one EMMS per call.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/imaging/mmx/ImageMMX.h"
#include "core/imaging/mmx/Mmx64.h"
#include "core/tests/imaging/mmx/MixReference.h"

namespace {

typedef std::vector<unsigned long> Words;

using namespace mixref;

// One form: the MMX blender on (d, s) in place, and the reference of pixel i of a line of n.
struct LineForm {
  const char* name;
  std::function<void(CImVector* d, CImVector* s, unsigned long k, unsigned long n)> run;
  std::function<unsigned long(unsigned long d, unsigned long s, unsigned long k, bool grouped)> reference;
  unsigned long groupSize;
};

CImVector* V(Words& w) { return reinterpret_cast<CImVector*>(w.data()); }

const unsigned long kColour = 0x80C03010;

std::vector<LineForm> LineForms() {
  return {
      {"colour",
       [](CImVector* d, CImVector*, unsigned long k, unsigned long n) {
         CImageMMX::BlendLineMMX_(k, d, CImVector(kColour), n);
       },
       [](unsigned long d, unsigned long, unsigned long k, bool) { return Mix(d, kColour, k); }, 4},
      {"alpha", [](CImVector* d, CImVector* s, unsigned long, unsigned long n) { CImageMMX::BlendLineMMX_(d, s, n); },
       [](unsigned long d, unsigned long s, unsigned long, bool grouped) {
         return grouped ? Mix(d, s, s >> 24) : ByWeight(d, s, s >> 24);
       },
       4},
      {"weighted",
       [](CImVector* d, CImVector* s, unsigned long k, unsigned long n) { CImageMMX::BlendLineMMX_(k, d, s, n); },
       [](unsigned long d, unsigned long s, unsigned long k, bool) { return Mix(d, s, k); }, 2},
      {"three lines",
       [](CImVector* d, CImVector* s, unsigned long k, unsigned long n) {
         // a is a copy of d, so that the output replaces d.
         std::vector<CImVector> a(d, d + n);
         CImageMMX::BlendLineMMX_(k, d, a.data(), s, n);
       },
       [](unsigned long d, unsigned long s, unsigned long k, bool) { return Mix(d, s, k); }, 2},
      {"scaled alpha",
       [](CImVector* d, CImVector* s, unsigned long k, unsigned long n) { CImageMMX::BlendLineSAMMX_(d, s, k, n); },
       [](unsigned long d, unsigned long s, unsigned long k, bool grouped) {
         const unsigned long w = ((s >> 24) * (k > 256 ? 256 : k)) >> 8;
         return grouped ? Mix(d, s, w) : ByWeight(d, s, w);
       },
       4},
      {"scaled",
       [](CImVector* d, CImVector* s, unsigned long k, unsigned long n) {
         CImageMMX::BlendScaledLineMMX_(d, s, k, n);
       },
       [](unsigned long d, unsigned long s, unsigned long k, bool grouped) {
         k = k > 256 ? 256 : k;
         if (grouped) return Mix(d, Scale(s, k, true), s >> 24);
         return ByWeight(d, Scale(s, k, false), s >> 24);
       },
       4},
  };
}

// Sources with transparent, opaque and partial alphas; destinations random.
void FillLine(std::mt19937& random, Words& d, Words& s) {
  for (size_t i = 0; i < d.size(); ++i) {
    d[i] = random();
    s[i] = random();
    const unsigned pick = random() % 4;
    if (pick == 0) s[i] &= 0x00FFFFFF;
    if (pick == 1) s[i] |= 0xFF000000;
  }
}

class ImageMMXLines : public testing::Test {
 protected:
  void SetUp() override {
    if (!mmx64::hasmmx_) GTEST_SKIP() << "the processor has no MMX";
  }
};

// Runs the form over a line of n pixels that starts start pixels into the buffers (one guard
// pixel after them) and checks every pixel against the reference.
void CheckLine(const LineForm& form, Words d, Words s, unsigned long k, unsigned long n, unsigned long start = 0) {
  d.resize(start + n + 1);
  s.resize(start + n + 1);
  d[start + n] = 0xDEADBEEF;
  const Words before = d, source = s;
  form.run(V(d) + start, V(s) + start, k, n);
  const unsigned long grouped = n - n % form.groupSize;
  for (unsigned long i = 0; i < start; ++i) EXPECT_EQ(before[i], d[i]) << "nothing written before the start";
  for (unsigned long i = 0; i < n; ++i) {  // the first pixel that differs, not every one
    const unsigned long at = start + i, expected = form.reference(before[at], source[at], k, i < grouped);
    if (d[at] == expected) continue;
    ADD_FAILURE() << "pixel " << i << ": expected " << std::hex << expected << ", got " << d[at];
    break;
  }
  EXPECT_EQ(0xDEADBEEFu, d[start + n]) << "nothing written past the count";
  EXPECT_EQ(source, s) << "the source is not changed";
}

const unsigned long kWeights[] = {1, 127, 128, 200, 255, 256, 300};

bool TakesWeight(const LineForm& form, unsigned long k) {
  return k <= 256 || std::string(form.name).find("scaled") != std::string::npos;
}

TEST_F(ImageMMXLines, GroupsAndLeftOversFollowTheirRules) {
  std::mt19937 random(11);
  for (const LineForm& form : LineForms()) {
    for (unsigned long n = 1; n <= 9; ++n) {
      for (unsigned long k : kWeights) {
        if (!TakesWeight(form, k)) continue;
        SCOPED_TRACE(testing::Message() << form.name << " length " << n << " k " << k);
        Words d(n), s(n);
        FillLine(random, d, s);
        CheckLine(form, d, s, k, n);
      }
    }
  }
}

// Whole groups of transparent or opaque source pixels (which the blenders may pass over or
// blend without products) come out as the four-lane mix gives them, beside mixed groups.
TEST_F(ImageMMXLines, RunsOfTransparentAndOpaqueSourcesFollowTheSameRules) {
  std::mt19937 random(12);
  for (const LineForm& form : LineForms()) {
    for (unsigned long k : kWeights) {
      if (!TakesWeight(form, k)) continue;
      SCOPED_TRACE(testing::Message() << form.name << " k " << k);
      const unsigned long n = 43;
      Words d(n), s(n);
      FillLine(random, d, s);
      for (unsigned long i = 0; i < n; ++i) {
        const unsigned long run = (i / 6) % 3;  // runs of six: transparent, opaque, as filled
        if (run == 0) s[i] &= 0x00FFFFFF;
        if (run == 1) s[i] |= 0xFF000000;
      }
      d[7] = 0xFFFFFFFF;  // a destination brighter and darker than opaque sources
      d[8] = 0x00000000;
      CheckLine(form, d, s, k, n);
    }
  }
}

// Alphas 0, 255 or 64 whose pattern repeats every four pixels.
unsigned long PairedAlpha(unsigned long i) { return (i & 2) ? 255 : ((i >> 3) & 1 ? 0 : 64); }

// Every source alpha, in runs of eight that share it (at every phase against the groups) and
// beside other alphas, over destinations and colours at the ends of their range; lines of odd
// length whose first pixel lies at each of the four places within 16 bytes.
TEST_F(ImageMMXLines, EveryAlphaOverExtremeValuesAtEveryStart) {
  const unsigned long kEdges[] = {0x00000000, 0xFFFFFFFF, 0x00FF00FF, 0xFF00FF00, 0x7F80817F};
  std::mt19937 random(13);
  const unsigned long n = 256 * 8 * 2 + 5;
  Words d(n + 3), s(n + 3);
  for (unsigned long i = 0; i < d.size(); ++i) {
    // First half: runs of eight sharing an alpha; then pairs four apart that share theirs while
    // their neighbours differ; then each alpha beside others.
    const unsigned long alpha = i < 256 * 8 ? i / 8 : (i < 256 * 12 ? PairedAlpha(i) : (i * 7) & 255);
    const unsigned long colour = i % 3 == 2 ? random() : kEdges[i % 5];
    s[i] = (alpha << 24) | (colour & 0x00FFFFFF);
    d[i] = i % 4 == 3 ? random() : kEdges[(i / 3) % 5];
  }
  for (const LineForm& form : LineForms()) {
    for (unsigned long k : {1ul, 128ul, 255ul, 256ul}) {
      for (unsigned long start = 0; start < 4; ++start) {
        SCOPED_TRACE(testing::Message() << form.name << " k " << k << " start " << start);
        CheckLine(form, d, s, k, n - (start & 1) * 2, start);
      }
    }
  }
}

// An opaque source pixel in a line of five: inside the group of four it comes out one lower
// than the source where the source is brighter; as the fifth (left over) it is copied.
TEST_F(ImageMMXLines, OpaqueSourceDependsOnItsPlaceInTheLine) {
  Words d(5, 0x10101010), s(5, 0x00000000);
  s[0] = s[4] = 0xFFF0E0D0;
  CImageMMX::BlendLineMMX_(V(d), V(s), 5);
  EXPECT_EQ(0xFEEFDFCFu, d[0]);
  EXPECT_EQ(0x10101010u, d[1]);
  EXPECT_EQ(0xFFF0E0D0u, d[4]);
}

// The colour form mixes alpha like the colours: alpha 255 over alpha 0 at k = 128 gives 127.
TEST_F(ImageMMXLines, ColourFormMixesAlpha) {
  Words d = {0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000};
  CImageMMX::BlendLineMMX_(128, V(d), CImVector(0xFFFFFFFF), 5);
  for (unsigned long v : d) EXPECT_EQ(0x7F7F7F7Fu, v);
}

TEST_F(ImageMMXLines, EveryCallEndsTheMmxStateOnce) {
  const unsigned char saved = mmx64::hasmmx;
  mmx64::hasmmx = 1;
  Words d(7, 0x11223344), s(7, 0x80FFFFFF);
  for (const LineForm& form : LineForms()) {
    SCOPED_TRACE(form.name);
    const unsigned long before = mmx64::emmsExecuted;
    form.run(V(d), V(s), 77, 7);
    EXPECT_EQ(before + 1, mmx64::emmsExecuted);
    EXPECT_EQ(0, CMMXContext::refcount);
  }
  {
    CMMXContext outer;  // inside a caller's guard the blenders leave the state to the caller
    const unsigned long before = mmx64::emmsExecuted;
    CImageMMX::BlendLineMMX_(V(d), V(s), 7);
    EXPECT_EQ(before, mmx64::emmsExecuted);
  }
  mmx64::hasmmx = saved;
}

}  // namespace
