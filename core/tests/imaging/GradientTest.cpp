#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/imaging/Gradient.h"
#include "core/imaging/Image.h"
#include "core/tests/imaging/ImageTestSupport.h"
#include "testsupport/ResTestSupport.h"

namespace {

class GradientTest : public ResFixture {
 protected:
  std::unique_ptr<CSpGradient> NewGradient() {
    std::unique_ptr<CSpGradient> g(new CSpGradient(CGradCreation(appl->SpoolEnv()), CGradParms()));
    EXPECT_TRUE(g->IsValid());
    return g;
  }
  static std::vector<CImVector64> Samples(CSpGradient* g) {
    CStScannerT<CImVector64> scanner(g);
    const CImVector64* s = reinterpret_cast<const CImVector64*>(scanner.B_());
    return std::vector<CImVector64>(s, s + CGradCreation::kSamples);
  }
  static void SetSamples(CSpGradient* g, const std::vector<CImVector64>& samples) {
    CStScannerT<CImVector64> scanner(g, nullptr, 1);
    std::memcpy(scanner.B_(), samples.data(), samples.size() * sizeof(CImVector64));
  }
  // A gradient sample made of 8-bit channels.
  static CImVector64 S8(unsigned a, unsigned r, unsigned g, unsigned b) {
    return CImVector64(a * 257, r * 257, g * 257, b * 257);
  }
  // The resource form of a gradient, as Compress makes it.
  struct CCompressor : CSpGradient {
    using CSpGradient::CSpGradient;
    using CSpGradient::Compress;
    using CSpGradient::Expand;
  };
};

long Diff(unsigned long a, unsigned long b) { return (long)a - (long)b; }

TEST_F(GradientTest, DefaultParmsReferToAGlobalGradientResource) {
  CGradParms parms;
  EXPECT_STREQ("SpGradient", parms.Reference().Type());
  EXPECT_EQ(0, parms.Reference().Identity());
  EXPECT_EQ(1, parms.Reference().CanBeGlobal());
  EXPECT_EQ(0, parms.Restore());
  EXPECT_EQ(0x3FFFFFFF, parms.Priority());
  EXPECT_EQ(4104ul, CGradCreation(appl->SpoolEnv()).Size());
}

TEST_F(GradientTest, LinearizedGradientCompressesToSixteenBytesAndExpandsClose) {
  std::unique_ptr<CCompressor> g(new CCompressor(CGradCreation(appl->SpoolEnv()), CGradParms()));
  ASSERT_TRUE(g->Linearize());
  std::vector<CImVector64> before = Samples(g.get());
  CMemBlock* form = g->Compress();
  ASSERT_NE(nullptr, form);
  ASSERT_EQ(16ul, form->Size());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(form->Get());
  // Start colour, two colour runs of 256, start alpha (255 - 255), two alpha runs of 256.
  const unsigned char expected[16] = {0, 0, 0, 0, 127, 127, 127, 0, 254, 254, 254, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(expected, b, 16));
  ASSERT_TRUE(g->Expand(form));
  delete form;
  std::vector<CImVector64> after = Samples(g.get());
  for (unsigned long i = 0; i < before.size(); ++i) {
    EXPECT_LE(std::abs(Diff(before[i].R_(), after[i].R_())), 512) << i;
    EXPECT_EQ(65535ul, after[i].A_()) << i;
  }
}

TEST_F(GradientTest, CompressedFormsRoundTripWithinTolerance) {
  struct SCase {
    const char* name;
    CImVector64 (*sample)(unsigned long i);
  };
  const SCase cases[] = {
      {"steps", [](unsigned long i) { return S8(i < 200 ? 255 : 10, i % 64 < 32 ? 250 : 3, i / 2, 255 - i / 2); }},
      {"steep", [](unsigned long i) { return S8(255, i < 3 ? 0 : 255, (i * 7) % 256, i == 256 ? 255 : 0); }},
      {"smooth", [](unsigned long i) { return CImVector64(65535 - 100 * i, 100 * i, 30000, 60000 - 90 * i); }},
      // The last sample alone leaves the line: a segment that ended on it would ramp the 255
      // samples before it.
      {"last alone", [](unsigned long i) { return S8(255, i == 512 ? 255 : 0, 0, 0); }},
  };
  for (const SCase& c : cases) {
    std::unique_ptr<CCompressor> g(new CCompressor(CGradCreation(appl->SpoolEnv()), CGradParms()));
    std::vector<CImVector64> in(CGradCreation::kSamples);
    for (unsigned long i = 0; i < in.size(); ++i) in[i] = c.sample(i);
    SetSamples(g.get(), in);
    CMemBlock* form = g->Compress();
    ASSERT_NE(nullptr, form) << c.name;
    EXPECT_LE(form->Size(), (unsigned long)CSpGradient::kMaxCompressedBytes) << c.name;
    ASSERT_TRUE(g->Expand(form)) << c.name;
    delete form;
    std::vector<CImVector64> out = Samples(g.get());
    for (unsigned long i = 0; i < in.size(); ++i) {
      // Within two 8-bit steps of the line, plus the byte rounding of the stored ends.
      EXPECT_LE(std::abs(Diff(in[i].R_(), out[i].R_())), 512 + 257) << c.name << " " << i;
      EXPECT_LE(std::abs(Diff(in[i].A_(), out[i].A_())), 512 + 257) << c.name << " " << i;
    }
  }
}

TEST_F(GradientTest, DamagedFormsAreRefusedAndLeaveTheSamples) {
  std::unique_ptr<CCompressor> g(new CCompressor(CGradCreation(appl->SpoolEnv()), CGradParms()));
  ASSERT_TRUE(g->Colorize(CImVector(0xFF336699ul)));
  std::vector<CImVector64> before = Samples(g.get());
  const std::vector<std::string> forms = {
      std::string("\x01\x02", 2),                                    // start colour cut
      std::string("\x01\x02\x03\x00\x10\x20", 6),                    // segment cut
      std::string("\x01\x02\x03\x00\x10\x20\x30\x00\x10\x20\x30", 11),  // no alpha
      std::string("\x01\x02\x03\x00\x10\x20\x30\x00\x10\x20\x30\x00\x00", 13),  // alpha run cut
  };
  for (const std::string& bytes : forms) {
    CMemBlock form((unsigned long)bytes.size(), CMemPool::Data());
    std::memcpy(form.Get(), bytes.data(), bytes.size());
    EXPECT_EQ(0, g->Expand(&form)) << bytes.size();
    EXPECT_EQ(0, std::memcmp(before.data(), Samples(g.get()).data(), before.size() * sizeof(CImVector64)));
  }
}

TEST_F(GradientTest, ResourceFilesHoldTheCompactFormAndReadItBack) {
  CResourceEnv* env = Open("gradients.res");
  ASSERT_TRUE(env->IsValid());
  ASSERT_TRUE(env->AddResEntry(CGradResRef(7, 0)));
  {
    std::unique_ptr<CSpGradient> g(new CSpGradient(CGradCreation(env)));
    ASSERT_TRUE(g->Subscribe(CGradParms(0, CGradResRef(7, 0))));
    CHolder holder(g.get(), 1, 1, nullptr, 1);
    ASSERT_TRUE(holder.IsHeld());
  }
  unsigned long bytes = 0;
  ASSERT_TRUE(env->ResEntryDataSize(CGradResRef(7, 0), bytes));
  EXPECT_LT(bytes, 4104ul);

  // An opaque ramp written through the gradient itself, then read back in a new environment.
  {
    std::unique_ptr<CSpGradient> g(new CSpGradient(CGradCreation(env)));
    ASSERT_TRUE(g->Subscribe(CGradParms(1, CGradResRef(7, 0))));
    ASSERT_TRUE(g->Colorize(CImVector(0xFF204080ul)));
    ASSERT_TRUE(g->Write());
  }
  Close(env);
  env = Open("gradients.res");
  std::unique_ptr<CSpGradient> back(new CSpGradient(CGradCreation(env)));
  ASSERT_TRUE(back->Subscribe(CGradParms(1, CGradResRef(7, 0))));
  std::vector<CImVector64> s = Samples(back.get());
  EXPECT_EQ(0ul, s[0].A_());
  EXPECT_EQ(65535ul, s[100].A_());
  EXPECT_NEAR((double)(256 * 0x40), (double)s[257].G_(), 512 + 257);
  EXPECT_NEAR(65280.0, (double)s[512].R_(), 512 + 257);
}

// Damaged forms of a stored gradient: the resource form of runs of 256 samples (the start colour,
// two colour segments, the start alpha and two alpha segments: 16 bytes) cut at each field
// boundary fails the hold with damaged data; run bytes of 1 and 255 read as sound forms.
TEST_F(GradientTest, ShortOrDamagedResourceEntriesFailTheHoldWithDamagedData) {
  const std::string whole("\x10\x20\x30\x00\x40\x50\x60\x00\x70\x80\x90\xFF\x00\x80\x00\x00", 16);
  auto runsOf = [](unsigned run) {
    CBeBytes form;
    form.U8(1).U8(2).U8(3);
    for (unsigned long i = 0; i < 512; i += run) form.U8(run).U8(4).U8(5).U8(6);
    form.U8(0);
    for (unsigned long i = 0; i < 512; i += run) form.U8(run).U8(7);
    return form.Str();
  };
  struct SCase {
    std::string name;
    std::string form;
    bool sound;
  };
  std::vector<SCase> cases = {
      {"runs of 256", whole, true}, {"runs of 1", runsOf(1), true}, {"runs of 255", runsOf(255), true}};
  for (size_t cut : {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15})
    cases.push_back({"cut at " + std::to_string(cut), whole.substr(0, cut), false});
  CResourceEnv* env = Open("damaged.res");
  long id = 1;
  for (const SCase& c : cases) {
    ASSERT_TRUE(Put(env, "SpGradient", id, "", c.form)) << c.name;
    std::unique_ptr<CSpGradient> g(new CSpGradient(CGradCreation(env)));
    ASSERT_TRUE(g->Subscribe(CGradParms(1, CGradResRef(id++, 0)))) << c.name;
    CHolder holder(g.get(), 0, 0, nullptr, 1);
    EXPECT_EQ(c.sound, holder.IsHeld() != 0) << c.name;
    if (!c.sound) {
      EXPECT_EQ(kErrDamagedData, g->SmResult()) << c.name;
    }
  }
}

// A gradient resource just added has an empty data entry: it is filled like any gradient, and
// stored through Update it reads back in a new environment. One that was never changed stores
// nothing and reads back as its memory holds.
TEST_F(GradientTest, NewGradientResourcesAreFilledStoredAndReadBack) {
  struct SCase {
    const char* name;
    unsigned char (*fill)(CSpGradient&);
    CImVector64 at256;  // sample 256 after the fill
  };
  const SCase cases[] = {
      {"never changed", nullptr, CImVector64(0, 0, 0, 0)},
      {"Linearize", [](CSpGradient& g) { return g.Linearize(); }, CImVector64(65535, 32512, 32512, 32512)},
      {"Colorize", [](CSpGradient& g) { return g.Colorize(CImVector(0xFF204080ul)); },
       CImVector64(65535, 255 * 0x20, 255 * 0x40, 255 * 0x80)},
      {"ApplyAlpha", [](CSpGradient& g) { return g.ApplyAlpha(255, 512); }, CImVector64(32512, 0, 0, 0)},
  };
  CResourceEnv* env = Open("new.res");
  long id = 1;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(env->AddResEntry(CGradResRef(id, 0)));
    CSpGradient g{CGradCreation(env)};
    ASSERT_TRUE(g.Subscribe(CGradParms(0, CGradResRef(id++, 0))));
    if (c.fill) {
      EXPECT_TRUE(c.fill(g));
    }
    EXPECT_TRUE(g.Update());
  }
  Close(env);
  env = Open("new.res", CFile::kPermRead);
  id = 1;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CSpGradient> back(new CSpGradient(CGradCreation(env)));
    ASSERT_TRUE(back->Subscribe(CGradParms(1, CGradResRef(id++, 0))));
    CStScannerT<CImVector64> scanner(back.get());
    ASSERT_TRUE(scanner.IsValid());
    const CImVector64& s = reinterpret_cast<const CImVector64*>(scanner.B_())[256];
    EXPECT_NEAR((double)c.at256.A_(), (double)s.A_(), 512 + 257);
    EXPECT_NEAR((double)c.at256.R_(), (double)s.R_(), 512 + 257);
    EXPECT_NEAR((double)c.at256.G_(), (double)s.G_(), 512 + 257);
    EXPECT_NEAR((double)c.at256.B_(), (double)s.B_(), 512 + 257);
  }
}

TEST_F(GradientTest, RangesAreInclusiveAndRefusedBeyondTheTable) {
  std::unique_ptr<CSpGradient> g = NewGradient();
  EXPECT_EQ(0ul, g->Lo_());
  EXPECT_EQ(512ul, g->Hi_());
  EXPECT_EQ(0, g->SetRange(10, 513));
  EXPECT_EQ(0, g->SetRange(20, 10));
  EXPECT_EQ(1, g->SetRange(10, 10));
  EXPECT_EQ(10ul, g->Hi_());
}

TEST_F(GradientTest, TransparencyAndGrayscalePredicates) {
  std::unique_ptr<CSpGradient> g = NewGradient();
  ASSERT_TRUE(g->Linearize());
  EXPECT_EQ(1, g->IsGrayscale());
  EXPECT_EQ(0, g->HasTransparency());
  std::vector<CImVector64> s = Samples(g.get());
  s[300].SetA(0xFF00);
  SetSamples(g.get(), s);
  EXPECT_EQ(0, g->HasTransparency());
  s[300].SetA(0xFEFF);
  SetSamples(g.get(), s);
  EXPECT_EQ(1, g->HasTransparency());
  EXPECT_EQ(0, g->IsGrayscale());
}

TEST_F(GradientTest, ColourStopsSnapNearTheEndsAndRampBothWays) {
  struct SCase {
    unsigned long position;
    unsigned long stop;  // the sample that takes the colour
  };
  const SCase cases[] = {{3, 0}, {4, 0}, {5, 5}, {256, 256}, {507, 507}, {508, 512}, {509, 512}};
  for (const SCase& c : cases) {
    std::unique_ptr<CSpGradient> g = NewGradient();
    ASSERT_TRUE(g->Linearize());
    ASSERT_TRUE(g->ApplyColor(CImVector(0xFFFF0000ul), c.position, 0));
    std::vector<CImVector64> s = Samples(g.get());
    // The ramp from sample 0 climbs by the integer slope, so a stop inside the range gets
    // slope x distance; a stop on either end takes the colour itself.
    const unsigned long d = c.stop ? 0xFF00ul / c.stop : 0;
    const unsigned long atStop = (c.stop == 0 || c.stop == 512) ? 0xFF00ul : d * c.stop;
    EXPECT_EQ(atStop, s[c.stop].R_()) << c.position;
    EXPECT_EQ(0ul, s[c.stop].G_()) << c.position;
    if (c.stop > 0) {
      EXPECT_EQ(d * (c.stop / 2), s[c.stop / 2].R_()) << c.position;
    }
    // The end of the range keeps its value unless the stop lands on it.
    if (c.stop != 512) {
      EXPECT_EQ(127ul * 512, s[512].R_()) << c.position;
    }
  }
}

TEST_F(GradientTest, AlphaStopsChangeAlphaOnly) {
  std::unique_ptr<CSpGradient> g = NewGradient();
  ASSERT_TRUE(g->Linearize());
  ASSERT_TRUE(g->ApplyAlpha(0, 256));
  std::vector<CImVector64> s = Samples(g.get());
  // From 65535 down by the integer slope -65535 / 256 = -255 per sample.
  EXPECT_EQ(65535ul - 255 * 256, s[256].A_());
  EXPECT_EQ(65535ul - 255 * 100, s[100].A_());
  EXPECT_EQ(127ul * 256, s[256].R_());
  EXPECT_EQ(65535ul, s[512].A_());
}

TEST_F(GradientTest, WidgetOperations) {
  std::unique_ptr<CSpGradient> g = NewGradient();
  std::vector<CImVector64> ramp(CGradCreation::kSamples);
  for (unsigned long i = 0; i < ramp.size(); ++i) ramp[i] = CImVector64(65535, 100 * i, 40000, 65535 - 100 * i);

  // An empty range changes nothing.
  SetSamples(g.get(), ramp);
  ASSERT_TRUE(g->SetRange(40, 40));
  EXPECT_EQ(1, g->WidgetOp(CSpGradient::kBrightness, 0.5f));
  EXPECT_EQ(0, std::memcmp(ramp.data(), Samples(g.get()).data(), ramp.size() * 8));

  // Rotation by half of [10, 19] swaps the halves; by 0 or 1 it changes nothing.
  ASSERT_TRUE(g->SetRange(10, 19));
  for (float amount : {0.0f, 1.0f}) {
    SetSamples(g.get(), ramp);
    ASSERT_TRUE(g->WidgetOp(CSpGradient::kRotate, amount));
    EXPECT_EQ(0, std::memcmp(ramp.data(), Samples(g.get()).data(), ramp.size() * 8)) << amount;
  }
  SetSamples(g.get(), ramp);
  ASSERT_TRUE(g->WidgetOp(CSpGradient::kRotate, 0.5f));
  std::vector<CImVector64> s = Samples(g.get());
  for (unsigned long i = 0; i < 5; ++i) {
    EXPECT_EQ(ramp[15 + i].R_(), s[10 + i].R_());
    EXPECT_EQ(ramp[10 + i].R_(), s[15 + i].R_());
  }

  // A full hue turn is the identity; a third of a turn moves green into red, blue into green
  // and red into blue.
  ASSERT_TRUE(g->SetRange(0, 512));
  SetSamples(g.get(), ramp);
  ASSERT_TRUE(g->WidgetOp(CSpGradient::kHueRotate, 1.0f));
  EXPECT_EQ(0, std::memcmp(ramp.data(), Samples(g.get()).data(), ramp.size() * 8));
  SetSamples(g.get(), ramp);
  ASSERT_TRUE(g->WidgetOp(CSpGradient::kHueRotate, 1.0f / 3.0f));
  s = Samples(g.get());
  EXPECT_EQ(ramp[100].G_(), s[100].R_());
  EXPECT_EQ(ramp[100].B_(), s[100].G_());
  EXPECT_EQ(ramp[100].R_(), s[100].B_());

  // One copy only copies the start to the end (reduced to 8 bits).
  SetSamples(g.get(), ramp);
  ASSERT_TRUE(g->WidgetOp(CSpGradient::kRepeat, 0.0f));
  s = Samples(g.get());
  EXPECT_EQ((ramp[0].B_() >> 8) * 257, s[512].B_());
  EXPECT_EQ((ramp[300].R_() >> 8) * 257, s[300].R_());

  // Huge amounts saturate instead of wrapping.
  SetSamples(g.get(), ramp);
  ASSERT_TRUE(g->WidgetOp(CSpGradient::kSaturate, 1.0e30f));
  ASSERT_TRUE(g->WidgetOp(CSpGradient::kContrast, -1.0e30f));
  for (const CImVector64& v : Samples(g.get())) EXPECT_LE(v.R_(), 65535ul);

  // A flip reverses the snapped range: [2, 510] is the whole gradient.
  ASSERT_TRUE(g->SetRange(2, 510));
  SetSamples(g.get(), ramp);
  ASSERT_TRUE(g->WidgetOp(CSpGradient::kFlip, 0.0f));
  s = Samples(g.get());
  EXPECT_EQ(ramp[512].R_(), s[0].R_());
  EXPECT_EQ(ramp[0].R_(), s[512].R_());

  // A blur keeps a constant gradient constant and smooths a step.
  ASSERT_TRUE(g->SetRange(0, 512));
  std::vector<CImVector64> step(CGradCreation::kSamples, CImVector64(65535, 0, 0, 0));
  for (unsigned long i = 256; i < step.size(); ++i) step[i] = CImVector64(65535, 60000, 0, 0);
  SetSamples(g.get(), step);
  ASSERT_TRUE(g->WidgetOp(CSpGradient::kBlur, 0.25f));
  s = Samples(g.get());
  EXPECT_EQ(0ul, s[0].R_());
  EXPECT_EQ(60000ul, s[512].R_());
  EXPECT_GT(s[250].R_(), 0ul);
  EXPECT_LT(s[262].R_(), 60000ul);
  for (unsigned long i = 1; i < s.size(); ++i) EXPECT_LE(s[i - 1].R_(), s[i].R_() + 1) << i;
}

TEST_F(GradientTest, CopiesSelectChannelsAndFadeTheEnds) {
  std::unique_ptr<CSpGradient> a = NewGradient(), b = NewGradient();
  ASSERT_TRUE(a->Colorize(CImVector(0xFF8040C0ul)));
  ASSERT_TRUE(b->Linearize());
  std::vector<CImVector64> before = Samples(b.get());
  ASSERT_TRUE(b->CopyChannels(a.get(), CSpGradient::kChannelRed));
  std::vector<CImVector64> sa = Samples(a.get()), sb = Samples(b.get());
  EXPECT_EQ(sa[200].R_(), sb[200].R_());
  EXPECT_EQ(before[200].G_(), sb[200].G_());

  ASSERT_TRUE(b->Linearize());
  ASSERT_TRUE(b->CopyScaled(a.get(), 1, CSpGradient::kChannelGreen));
  sb = Samples(b.get());
  EXPECT_EQ(before[0].G_(), sb[0].G_());        // weight 0 at the very start
  // Full weight in the middle; the source position is scaled by 65535, one step short of 256.
  EXPECT_NEAR((double)sa[256].G_(), (double)sb[256].G_(), 1.0);
  EXPECT_EQ(before[256].R_(), sb[256].R_());    // red not selected
}

TEST_F(GradientTest, LookupTables) {
  std::unique_ptr<CSpGradient> g = NewGradient();
  ASSERT_TRUE(g->Linearize());
  std::vector<CImVector> t256(256), t4096(4096), t65536(65536);
  ASSERT_TRUE(g->CvtTo256x32(t256.data()));
  EXPECT_EQ(0xFF000000ul, t256[0].Word);
  const unsigned long v = (127 * 200) >> 8;  // entry 100 is sample 200
  EXPECT_EQ(CImVector::MakeARGB(255, v, v, v), t256[100].Word);
  ASSERT_TRUE(g->CvtTo4096x32(t4096.data(), 0));
  ASSERT_TRUE(g->CvtTo65536x32(t65536.data(), 16));
  for (const CImVector& v : t65536) EXPECT_EQ(0ul, v.Word & 0x070707) << std::hex << v.Word;
  // The diffused tables rise with the ramp and stay opaque.
  for (unsigned long i = 1; i < t4096.size(); ++i) {
    EXPECT_EQ(255ul, t4096[i].A_());
    EXPECT_GE(t4096[i].R_() + 1, t4096[i - 1].R_()) << i;
  }
}

TEST_F(GradientTest, ImagesOfTheGradient) {
  std::unique_ptr<CSpGradient> g = NewGradient();
  ASSERT_TRUE(g->Colorize(CImVector(0xFF102030ul)));
  std::unique_ptr<CImage> one = NewTestImage(appl->SpoolEnv(), 1, 3);
  ASSERT_TRUE(g->ComputeImage(one.get()));
  EXPECT_EQ(CPixelWords(3, 0x00000000ul), ImageWords(one.get()));  // sample 0: transparent black

  std::unique_ptr<CImage> strip = NewTestImage(appl->SpoolEnv(), 4, 2);
  ASSERT_TRUE(g->ComputeImageAlpha(strip.get()));
  CPixelWords alpha = ImageWords(strip.get());
  EXPECT_EQ(0x00FFFFFFul, alpha[0]);  // transparent sample: white
  EXPECT_EQ(0x00000000ul, alpha[5]);  // opaque sample: black
  // A checkerboard under a transparent start: black first in even bands, white in odd ones.
  std::unique_ptr<CImage> board = NewTestImage(appl->SpoolEnv(), 4, 4);
  ASSERT_TRUE(g->ComputeImageWithAlpha(board.get(), 2));
  EXPECT_EQ(0x00000000ul, ImageWords(board.get())[0]);
  EXPECT_EQ(0x00FFFFFFul, ImageWords(board.get())[8]);
  EXPECT_TRUE(g->ComputeImageWithAlpha(board.get(), 0));
}

}  // namespace

namespace {

TEST_F(GradientTest, TintsTakeTheirColourFromTheGreenChannel) {
  std::unique_ptr<CSpGradient> g = NewGradient();
  ASSERT_TRUE(g->Linearize());
  std::vector<CImVector64> s = Samples(g.get());
  s[0] = S8(255, 10, 20, 30);    // entry 0
  s[510] = S8(255, 40, 50, 60);  // entry 255
  SetSamples(g.get(), s);
  std::unique_ptr<CImage> image = NewTestImage(appl->SpoolEnv(), 3, 1);
  FillImage(image.get(), [](unsigned long x, unsigned long) {
    const unsigned long words[3] = {0x80FF00FFul, 0x12AAFFAAul, 0xFF000000ul};
    return words[x];
  });
  ASSERT_TRUE(image->SetActiveArea(CiRect(0, 0, 1, 2)));
  ASSERT_EQ(1, image->TintIVs(*g));
  // Green 0 takes entry 0, green 255 entry 255; the pixel outside the active area stays.
  EXPECT_EQ((CPixelWords{0x800A141Eul, 0x1228323Cul, 0xFF000000ul}), ImageWords(image.get()));

  // Through a colour: green 0 takes sample 0, transparent black; alpha stays.
  FillImage(image.get(), [](unsigned long, unsigned long) { return 0x7F120056ul; });
  ASSERT_TRUE(image->ResetActiveArea());
  ASSERT_EQ(1, image->TintIVs(CImVector(0xFF336699ul)));
  EXPECT_EQ(CPixelWords(3, 0x7F000000ul), ImageWords(image.get()));
}

}  // namespace
