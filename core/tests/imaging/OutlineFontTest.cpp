#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/imaging/FontStyle.h"
#include "core/imaging/Image.h"
#include "core/imaging/OutlineFont.h"
#include "core/runtime/resources/SharedRes.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/imaging/FontTestSupport.h"
#include "core/tests/imaging/ImageTestSupport.h"
#include "testsupport/GuardedBytes.h"
#include "testsupport/SharedResFile.h"

namespace {

const C22Matrix kIdentity(1.0f, 0.0f, 0.0f, 1.0f);
const unsigned long kBlack = 0xFF000000ul;

class OutlineFontTest : public ResFixture {
 protected:
  void SetUp() override {
    ResFixture::SetUp();
    env = Open("fonts.res");
    ASSERT_TRUE(env->IsValid());
  }
  // A font subscribed to resource identity; the caller deletes it.
  COutlineFont* Load(long identity) {
    COutlineFont* font = new COutlineFont(CSuCreation(env, 0, 0));
    font->Subscribe(CFoParms(1, CFoResRef(identity, 0)));
    return font;
  }
  std::unique_ptr<CImage> Canvas(unsigned long w, unsigned long h, unsigned long fill = kBlack) {
    std::unique_ptr<CImage> image = NewTestImage(appl->SpoolEnv(), w, h);
    FillImage(image.get(), [fill](unsigned long, unsigned long) { return fill; });
    return image;
  }
  // Summed coverage of a white-on-black drawing, in pixels.
  static double Coverage(CImage* image) {
    double sum = 0;
    for (unsigned long w : ImageWords(image)) sum += (double)(w & 0xFF) / 255.0;
    return sum;
  }
  CResourceEnv* env = nullptr;
};

TEST_F(OutlineFontTest, HeadersAreCheckedBeforeTheFontBecomesValid) {
  struct SCase {
    const char* name;
    SFontSpec shape;
    bool valid;
    unsigned char twoByte;
  };
  SFontSpec twoByte;
  twoByte.twoByte = true;
  SFontSpec flagInHighByte;
  flagInHighByte.flagBytes[0] = 1;
  SFontSpec badKind;
  badKind.kind = "outg";
  SFontSpec badVersion;
  badVersion.version = "0200";
  SFontSpec flat;
  flat.bottom = flat.top;
  SFontSpec tooMany;
  tooMany.glyphCount = 32769;
  SFontSpec noGlyphs;
  noGlyphs.glyphCount = 0;
  SFontSpec moreThanStored;  // the data entry lacks the declared glyphs' tables
  moreThanStored.glyphCount = 600;
  const SCase cases[] = {{"one-byte", SFontSpec(), true, 0},
                         {"two-byte", twoByte, true, 1},
                         {"flag in byte 32", flagInHighByte, true, 0},
                         {"kind", badKind, false, 0},
                         {"version", badVersion, false, 0},
                         {"flat bounds", flat, false, 0},
                         {"32769 glyphs", tooMany, false, 0},
                         {"no glyphs", noGlyphs, false, 0},
                         {"short data", moreThanStored, false, 0}};
  long id = 1;
  for (const SCase& c : cases) {
    ASSERT_TRUE(PutTestFont(env, id, "", c.shape)) << c.name;
    std::unique_ptr<COutlineFont> font(Load(id++));
    EXPECT_EQ(c.valid ? 1 : 0, font->ValidFont()) << c.name;
    if (c.valid) {
      EXPECT_EQ(c.twoByte, font->TwoByte()) << c.name;
      EXPECT_EQ(6ul, font->NumGlyphs()) << c.name;
    }
  }
}

TEST_F(OutlineFontTest, TheLargestGlyphCountIsAccepted) {
  std::vector<SFontGlyph> glyphs(32768, SFontGlyph{1.0f, {{0.0f, 0.0f, 1}}});
  std::pair<std::string, std::string> bytes = TestFontBytes(SFontSpec(), glyphs);
  ASSERT_TRUE(PutWithHeader(env, "OutlineFont", 9, "", bytes.first, bytes.second));
  std::unique_ptr<COutlineFont> font(Load(9));
  EXPECT_EQ(1, font->ValidFont());
  EXPECT_EQ(32768ul, font->NumGlyphs());
}

// An ink-box cache whose boxes end where an inaccessible page begins.
class CGuardedInkBoxes : public CMemBlock {
 public:
  explicit CGuardedInkBoxes(const CMemBlock& boxes) : CMemBlock(0, nullptr, 0, 1), bytes(boxes.Get(), boxes.Size()) {
    Attach(bytes.Data(), boxes.Size(), CMemPool::Data());
  }
  ~CGuardedInkBoxes() override {
    char* base;
    unsigned long size;
    CMemPool* pool;
    Detach(base, size, pool);  // the guarded bytes are not the pool's
  }

 private:
  CGuardedBytes bytes;
};

class CInkFont : public COutlineFont {
 public:
  using COutlineFont::COutlineFont;
  // Moves the ink boxes measured so far to the end of a guarded page.
  void GuardInkBoxes() {
    CMemBlock*& cache = InkBoxCache_();
    ASSERT_NE(nullptr, cache);
    CMemBlock* guarded = new CGuardedInkBoxes(*cache);
    delete cache;
    cache = guarded;
  }
};

// The same font object restored again from a header with more glyphs measures from the new
// header: neither the ink boxes nor the two-byte tables made for the old glyph count are used.
TEST_F(OutlineFontTest, AFontRestoredWithMoreGlyphsMeasuresTheNewOnes) {
  SFontSpec twoByte;
  twoByte.twoByte = true;
  ASSERT_TRUE(PutTestFont(env, 1, "", twoByte));
  std::vector<SFontGlyph> glyphs = TestGlyphs();
  glyphs.resize(39, glyphs[0]);
  glyphs.push_back(SFontGlyph{3.0f, {{0.0f, -2.0f, 1}, {3.0f, -2.0f, 1}, {3.0f, 0.0f, 1}, {0.0f, 0.0f, 1}}});
  std::pair<std::string, std::string> more = TestFontBytes(twoByte, glyphs);
  more.second['Z'] = 39;  // CMap: the last glyph
  ASSERT_TRUE(PutWithHeader(env, "OutlineFont", 2, "", more.first, more.second));
  char text[] = "Z";
  auto measure = [&](COutlineFont* font) {
    float descent = 0.0f;
    EXPECT_TRUE(font->Hold());
    CRect box = font->Bounds(descent, text, 0.0f, 1.0f);
    font->Release(0, 0);
    return box;
  };
  std::unique_ptr<COutlineFont> fresh(Load(2));
  const CRect expected = measure(fresh.get());
  EXPECT_FLOAT_EQ(3.0f, expected.right - expected.left);
  fresh.reset();  // a resource takes one subscriber

  std::unique_ptr<CInkFont> font(new CInkFont(CSuCreation(env, 0, 0)));
  ASSERT_TRUE(font->Subscribe(CFoParms(1, CFoResRef(1, 0))));
  ASSERT_EQ(6ul, font->NumGlyphs());
  measure(font.get());
  font->GuardInkBoxes();
  ASSERT_TRUE(font->Unsubscribe());
  ASSERT_TRUE(font->Subscribe(CFoParms(1, CFoResRef(2, 0))));
  ASSERT_EQ(40ul, font->NumGlyphs());
  const CRect box = measure(font.get());
  EXPECT_FLOAT_EQ(expected.left, box.left);
  EXPECT_FLOAT_EQ(expected.top, box.top);
  EXPECT_FLOAT_EQ(expected.right, box.right);
  EXPECT_FLOAT_EQ(expected.bottom, box.bottom);
}

// A font that held 6 glyphs and is then subscribed to a header it cannot take (one of 40 glyphs
// whose data entry is short, or one of another kind) stays invalid after the failed restore, and
// measuring it reads nothing: neither its old memory with the new counts nor the block it holds
// then, which has no bytes (a read of it faults).
TEST_F(OutlineFontTest, AFontWhoseRestoreFailedStaysInvalidAndMeasuresNothing) {
  ASSERT_TRUE(PutTestFont(env, 1, ""));
  SFontSpec claimsMore;
  claimsMore.glyphCount = 40;
  ASSERT_TRUE(PutTestFont(env, 2, "", claimsMore));
  SFontSpec otherKind;
  otherKind.kind = "outg";
  ASSERT_TRUE(PutTestFont(env, 3, "", otherKind));
  char text[] = "AB";
  auto measure = [&](COutlineFont* font, float& width) {
    float descent = 0.0f;
    font->Hold();
    CRect box = font->Bounds(descent, text, 0.0f, 1.0f);
    width = font->LineWidth(text, 0.0f, 1.0f);
    font->Release(0, 0);
    return box;
  };
  for (long failing : {2, 3}) {
    SCOPED_TRACE(failing);
    std::unique_ptr<COutlineFont> font(new COutlineFont(CSuCreation(env, 0, 0)));
    ASSERT_TRUE(font->Subscribe(CFoParms(1, CFoResRef(1, 0))));
    float width = 0.0f;
    CRect box = measure(font.get(), width);
    ASSERT_GT(width, 0.0f);
    ASSERT_GT(box.right - box.left, 0.0f);
    ASSERT_TRUE(font->Unsubscribe());

    EXPECT_FALSE(font->Subscribe(CFoParms(1, CFoResRef(failing, 0))));
    EXPECT_EQ(0, font->ValidFont());
    EXPECT_EQ(0ul, font->NumGlyphs());
    box = measure(font.get(), width);
    EXPECT_FLOAT_EQ(0.0f, width);
    EXPECT_FLOAT_EQ(0.0f, box.right - box.left);
  }
}

// A font made in memory that nobody zero-filled (on the stack, inside another object) starts
// empty: it measures nothing and its destruction frees nothing it does not own.
TEST_F(OutlineFontTest, AFontInUnclearedMemoryStartsEmpty) {
  alignas(COutlineFont) unsigned char storage[sizeof(COutlineFont)];
  std::memset(storage, 0xCD, sizeof storage);
  COutlineFont* font = ::new (storage) COutlineFont(CSuCreation(env, 0, 0));
  EXPECT_EQ(0, font->ValidFont());
  EXPECT_EQ(0, font->TwoByte());
  EXPECT_EQ(0ul, font->NumGlyphs());
  EXPECT_EQ(0ul, font->NumPoints());
  char text[] = "A A";
  float descent = 1.0f;
  EXPECT_FLOAT_EQ(0.0f, font->LineWidth(text, 0.0f, 1.0f));
  CRect box = font->Bounds(descent, text, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(0.0f, box.right - box.left);
  font->~COutlineFont();
}

TEST_F(OutlineFontTest, MalformedGlyphRunsFailTheHold) {
  struct SCase {
    const char* name;
    void (*damage)(std::string& data);
  };
  const SCase cases[] = {
      // Loca of glyph 1 beyond the points (Loca starts at byte 256, big-endian).
      {"loca beyond the points", [](std::string& d) { d[256 + 4] = 0x7F; }},
      // No last-of-glyph flag on the final glyph's points.
      {"run without an end", [](std::string& d) { d[d.size() - 8 * 25 - 1] &= ~4; }},  // 25 points
  };
  long id = 20;
  for (const SCase& c : cases) {
    std::pair<std::string, std::string> bytes = TestFontBytes(SFontSpec());
    c.damage(bytes.second);
    ASSERT_TRUE(PutWithHeader(env, "OutlineFont", id, "", bytes.first, bytes.second)) << c.name;
    std::unique_ptr<COutlineFont> font(Load(id++));
    ASSERT_EQ(1, font->ValidFont()) << c.name;
    EXPECT_EQ(0, font->Hold()) << c.name;
    EXPECT_EQ(kErrDamagedData, font->SmResult()) << c.name;
  }
}

// Damaged forms of a stored font (the test font: 6 glyphs, 25 points, a data entry of 529 bytes
// whose sections end at 256, 280, 304, 329 and 529): the header and the data cut at their field
// and section boundaries, and the counts of points and glyphs at 0, 1, their largest values and
// where 9 x points passes 32 bits. A damaged font stays invalid or its hold fails; a sound one
// is held.
TEST_F(OutlineFontTest, DamagedFormsAreNeitherValidNorHeld) {
  const std::pair<std::string, std::string> sound = TestFontBytes(SFontSpec());
  ASSERT_EQ(68u, sound.first.size());
  ASSERT_EQ(529u, sound.second.size());
  SFontSpec twoByteSpec;
  twoByteSpec.twoByte = true;
  const std::pair<std::string, std::string> twoByte = TestFontBytes(twoByteSpec);
  struct SCase {
    std::string name;
    std::string header, data;
    bool usable;
  };
  auto counted = [&](size_t at, unsigned long count) {
    std::string header = sound.first;
    CorvixPutBE32_(&header[at], count);
    return header;
  };
  std::vector<SCase> cases = {
      {"sound", sound.first, sound.second, true},
      {"header one byte long", sound.first + '\0', sound.second, false},
      {"0 points", counted(8, 0), sound.second, false},
      {"1 point", counted(8, 1), sound.second, false},
      {"points at their largest", counted(8, 0xFFFFFFFFul), sound.second, false},
      {"9 x points past 32 bits", counted(8, 0x1C71C71Dul), sound.second, false},
      {"0 glyphs", counted(12, 0), sound.second, false},
      {"1 glyph", counted(12, 1), sound.second, true},
      {"32768 glyphs", counted(12, 32768), sound.second, false},
      {"glyphs at their largest", counted(12, 0xFFFFFFFFul), sound.second, false},
      {"two-byte map cut", twoByte.first, twoByte.second.substr(0, twoByte.second.size() - 2), false},
  };
  for (size_t cut = 0; cut < 68; cut += 4)
    cases.push_back({"header cut at " + std::to_string(cut), sound.first.substr(0, cut), sound.second, false});
  for (size_t cut : {0, 255, 256, 280, 304, 329, 528})
    cases.push_back({"data cut at " + std::to_string(cut), sound.first, sound.second.substr(0, cut), false});
  long id = 40;
  for (const SCase& c : cases) {
    ASSERT_TRUE(PutWithHeader(env, "OutlineFont", id, "", c.header, c.data)) << c.name;
    std::unique_ptr<COutlineFont> font(Load(id++));
    const bool usable = font->ValidFont() && font->Hold();
    EXPECT_EQ(c.usable, usable) << c.name;
    if (usable) font->Release(0, 0);
  }
}

TEST_F(OutlineFontTest, CodesMapToGlyphsWithLeadBytesInTwoByteFonts) {
  ASSERT_TRUE(PutTestFont(env, 1, ""));
  SFontSpec twoByteSpec;
  twoByteSpec.twoByte = true;
  ASSERT_TRUE(PutTestFont(env, 2, "", twoByteSpec));
  std::unique_ptr<COutlineFont> one(Load(1)), two(Load(2));
  ASSERT_TRUE(one->Hold());
  ASSERT_TRUE(two->Hold());
  EXPECT_EQ(1, one->CMap('A'));
  EXPECT_EQ(1, one->CMap(0x8141));   // masked to 8 bits in a one-byte font
  EXPECT_EQ(5, two->CMap(0x8140));   // TwoBData[0x0140]
  EXPECT_EQ(3, two->CMap(0x8041));   // top bit set: TwoBData[0x41]
  EXPECT_EQ(1, two->CMap('A'));      // a single byte: CMap
  EXPECT_EQ(1, COutlineFont::CheckRange(0x81));
  EXPECT_EQ(0, COutlineFont::CheckRange(0x80));
  EXPECT_EQ(1, COutlineFont::CheckRange(0xFC));
  EXPECT_EQ(0, COutlineFont::CheckRange(0xFD));
  // A glyph index at or above G reads glyph 0.
  EXPECT_FLOAT_EQ(one->Hori(0), one->Hori(99));
  CRect notdef = one->GlyphBounds(0, C2Vector(0, 0), kIdentity);
  CRect beyond = one->GlyphBounds(99, C2Vector(0, 0), kIdentity);
  EXPECT_FLOAT_EQ(notdef.right, beyond.right);
  // Two-byte glyphs come through the cache; the cache is keyed by font and glyph.
  CRect circle = two->GlyphBounds(5, C2Vector(10, 0), C22Matrix(2.0f, 0.0f, 0.0f, 2.0f));
  EXPECT_FLOAT_EQ(8.0f, circle.left);
  EXPECT_FLOAT_EQ(12.0f, circle.right);
  EXPECT_EQ(two.get(), COutlineFont::cachefont);
  two->Release(0, 0);
  one->Release(0, 0);
  two.reset();
  EXPECT_EQ(nullptr, COutlineFont::cachefont);
}

TEST_F(OutlineFontTest, AUnitSquareCoversExactlyItsPixel) {
  ASSERT_TRUE(PutTestFont(env, 1, ""));
  std::unique_ptr<COutlineFont> font(Load(1));
  ASSERT_TRUE(font->Hold());
  std::unique_ptr<CImage> image = Canvas(10, 10);
  const CImVector white(0xFFFFFFFFul);
  ASSERT_EQ(1, font->RasterizeGlyph(1, C2Vector(5, 5), kIdentity, image.get(), &white, 0));
  CPixelWords pixels = ImageWords(image.get());
  for (unsigned long i = 0; i < pixels.size(); ++i) {
    // Full coverage weighs 65535 of 65536, so white over black gives 254.
    EXPECT_EQ(i == 55 ? 0xFFFEFEFEul : kBlack, pixels[i]) << i;
  }
  // Into the alpha channel, without a colour.
  std::unique_ptr<CImage> mask = Canvas(10, 10, 0x00123456ul);
  ASSERT_EQ(1, font->RasterizeGlyph(1, C2Vector(3, 4), kIdentity, mask.get(), nullptr, 0));
  pixels = ImageWords(mask.get());
  EXPECT_EQ(0xFF123456ul, pixels[4 * 10 + 3]);
  EXPECT_EQ(0x00123456ul, pixels[4 * 10 + 4]);
  // Outside the active area nothing is drawn, and the area comes back.
  std::unique_ptr<CImage> clipped = Canvas(10, 10);
  ASSERT_TRUE(clipped->SetActiveArea(CiRect(0, 0, 3, 3)));
  EXPECT_EQ(1, font->RasterizeGlyph(1, C2Vector(8, 8), kIdentity, clipped.get(), &white, 0));
  EXPECT_EQ(CPixelWords(100, kBlack), ImageWords(clipped.get()));
  EXPECT_EQ(CiRect(0, 0, 3, 3), clipped->ActiveArea());
  font->Release(0, 0);
}

TEST_F(OutlineFontTest, CurvesCoverTheirAreaAndOutlinesStayThin) {
  ASSERT_TRUE(PutTestFont(env, 1, ""));
  std::unique_ptr<COutlineFont> font(Load(1));
  ASSERT_TRUE(font->Hold());
  const CImVector white(0xFFFFFFFFul);
  // The circle of quadratic arcs with the control points on the corners of the square round
  // it: the area of a radius-r circle drawn that way is 8/3 r^2 x (3/4 + ...), about 2.667 r^2
  // less the arcs' shortfall; the exact area of four parabolic arcs is (4 + 8/3) r^2 / 2.
  const float r = 12.0f;
  std::unique_ptr<CImage> image = Canvas(32, 32);
  ASSERT_EQ(1, font->RasterizeGlyph(5, C2Vector(16, 16), C22Matrix(r, 0.0f, 0.0f, r), image.get(), &white, 0));
  const double exact = (4.0 + 8.0 / 3.0) / 2.0 * r * r;
  EXPECT_NEAR(exact, Coverage(image.get()), exact * 0.02);
  // The outline form covers a thin ring only: much less than the filled area, none in the middle.
  std::unique_ptr<CImage> ring = Canvas(32, 32);
  ASSERT_EQ(1, font->RasterizeGlyph(5, C2Vector(16, 16), C22Matrix(r, 0.0f, 0.0f, r), ring.get(), &white, 1));
  EXPECT_LT(Coverage(ring.get()), exact / 3);
  EXPECT_EQ(kBlack, ImageWords(ring.get())[16 * 32 + 16]);
  font->Release(0, 0);
}

// Small glyphs drawn into the alpha channel, pixel for pixel (alpha 255 - mask): what the row
// and column passes, the outline passes and the alpha blend light, and the image's active area
// after a drawing. The 1.5-pixel square lies off the grid, so that only the column pass reaches
// the pixels above and below its middle row.
TEST_F(OutlineFontTest, SmallGlyphsLightTheirExactPixels) {
  std::vector<SFontGlyph> glyphs = TestGlyphs();
  glyphs.push_back(SFontGlyph{1.5f, {{0.0f, 0.0f, 1}, {1.5f, 0.0f, 1}, {1.5f, 1.5f, 1}, {0.0f, 1.5f, 1}}});
  glyphs.push_back(SFontGlyph{10.0f, {{0.0f, 0.0f, 1}, {5.0f, 10.0f, 0}, {10.0f, 0.0f, 1}}});
  const unsigned short kUnitSquare = 1, kSquare = 6, kCap = 7;
  std::pair<std::string, std::string> bytes = TestFontBytes(SFontSpec(), glyphs);
  ASSERT_TRUE(PutWithHeader(env, "OutlineFont", 1, "", bytes.first, bytes.second));
  std::unique_ptr<COutlineFont> font(Load(1));
  ASSERT_TRUE(font->Hold());
  struct SCase {
    const char* name;
    unsigned short glyph;
    C2Vector origin;
    unsigned char outline;
    unsigned long background;
    CiRect area;                      // the active area while drawing (empty: the whole image)
    std::vector<std::string> alpha;  // rows of hex bytes; the image's size
  };
  const SCase cases[] = {
      {"1.5-pixel square", kSquare, C2Vector(3.25f, 2.25f), 0, 0x00102030ul, CiRect(),
       {"00 00 00 00 00 00 00 00",
        "00 00 00 00 00 00 00 00",
        "00 00 00 00 3F 00 00 00",
        "00 00 00 3F FF 40 00 00",
        "00 00 00 00 40 00 00 00",
        "00 00 00 00 00 00 00 00"}},
      {"over alpha 0x80", kSquare, C2Vector(3.25f, 2.25f), 0, 0x80102030ul, CiRect(),
       {"80 80 80 80 80 80 80 80",
        "80 80 80 80 80 80 80 80",
        "80 80 80 80 80 80 80 80",
        "80 80 80 80 FF 80 80 80",
        "80 80 80 80 80 80 80 80",
        "80 80 80 80 80 80 80 80"}},
      {"cut by the active area", kSquare, C2Vector(3.25f, 2.25f), 0, 0x00102030ul, CiRect(0, 0, 6, 4),
       {"00 00 00 00 00 00 00 00",
        "00 00 00 00 00 00 00 00",
        "00 00 00 00 00 00 00 00",
        "00 00 00 3F 00 00 00 00",
        "00 00 00 00 00 00 00 00",
        "00 00 00 00 00 00 00 00"}},
      {"parabolic cap", kCap, C2Vector(1.25f, 1.25f), 0, 0x00102030ul, CiRect(),
       {"00 00 00 00 00 00 00 00 00 00 00 00 00 00",
        "00 00 3F 3F 3F 3F 3F 3F 3F 3F 3F 3F 00 00",
        "00 00 DC FF FF FF FF FF FF FF FF 5C 00 00",
        "00 00 47 FF FF FF FF FF FF FF C7 00 00 00",
        "00 00 00 9A FF FF FF FF FF FF 1A 00 00 00",
        "00 00 00 00 BC FF FF FF FF 40 00 00 00 00",
        "00 00 00 00 00 70 BC A3 23 00 00 00 00 00",
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00"}},
      {"one-pixel square's outline", kUnitSquare, C2Vector(3.0f, 3.0f), 1, 0x00102030ul, CiRect(),
       {"00 00 00 00 00 00",
        "00 00 00 00 00 00",
        "00 00 00 7F 00 00",
        "00 00 7F 80 80 00",
        "00 00 00 80 00 00",
        "00 00 00 00 00 00"}},
  };
  for (const SCase& c : cases) {
    const unsigned long h = (unsigned long)c.alpha.size(), w = (unsigned long)(c.alpha[0].size() + 1) / 3;
    std::unique_ptr<CImage> image = Canvas(w, h, c.background);
    const CiRect area = c.area.Empty() ? CiRect(0, 0, (long)h, (long)w) : c.area;
    ASSERT_TRUE(image->SetActiveArea(area)) << c.name;
    ASSERT_EQ(1, font->RasterizeGlyph(c.glyph, c.origin, kIdentity, image.get(), nullptr, c.outline)) << c.name;
    EXPECT_EQ(area, image->ActiveArea()) << c.name;
    const CPixelWords pixels = ImageWords(image.get());
    for (unsigned long y = 0; y < h; ++y) {
      std::string row;
      for (unsigned long x = 0; x < w; ++x) {
        char hex[4];
        std::snprintf(hex, sizeof hex, x ? " %02X" : "%02X", (unsigned)(pixels[y * w + x] >> 24));
        row += hex;
        EXPECT_EQ(c.background & 0xFFFFFFul, pixels[y * w + x] & 0xFFFFFFul) << c.name;  // colours kept
      }
      EXPECT_EQ(c.alpha[y], row) << c.name << ", row " << y;
    }
  }
  font->Release(0, 0);
}

// A font keeps its glyphs' points under the last matrix drawn with: a drawing under one matrix
// is the same whichever matrices the font drew with before.
TEST_F(OutlineFontTest, AGlyphDrawsTheSameWhateverMatrixCameBefore) {
  ASSERT_TRUE(PutTestFont(env, 1, ""));
  const CImVector white(0xFFFFFFFFul);
  const C22Matrix round(9.0f, 0.0f, 0.0f, 9.0f), leaning(7.0f, 3.0f, 0.0f, 11.0f);
  auto draw = [&](COutlineFont* font, const C22Matrix& m) {
    std::unique_ptr<CImage> image = Canvas(32, 32);
    EXPECT_EQ(1, font->RasterizeGlyph(5, C2Vector(15.3f, 16.6f), m, image.get(), &white, 0));
    return ImageWords(image.get());
  };
  std::unique_ptr<COutlineFont> font(Load(1));
  ASSERT_TRUE(font->Hold());
  const CPixelWords first = draw(font.get(), round);
  const CPixelWords other = draw(font.get(), leaning);
  EXPECT_NE(first, other);
  EXPECT_EQ(first, draw(font.get(), round));
  EXPECT_EQ(other, draw(font.get(), leaning));
  font->Release(0, 0);
}

TEST_F(OutlineFontTest, MeasuringWordsLinesAndWrappedTexts) {
  ASSERT_TRUE(PutTestFont(env, 1, ""));
  std::unique_ptr<COutlineFont> font(Load(1));
  ASSERT_TRUE(font->Hold());
  char ab[] = "AB", spaceFirst[] = " A", twoLines[] = "A\rBBBB", words[] = "AA AA AA", lf[] = "A\nA";
  EXPECT_FLOAT_EQ(2.5f, font->WordWidth(ab, 0.0f, 1.0f));  // A at -0.5..0.5, B at 1..2
  EXPECT_FLOAT_EQ(0.0f, font->WordWidth(spaceFirst, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(1.0f, font->LineWidth(twoLines, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(3.0f, font->LineWidth(ab, 0.5f, 1.0f));  // spacing moves B by 0.5
  // LF is measured as a glyph: the notdef box and its advance between the two squares.
  EXPECT_FLOAT_EQ(3.0f, font->LineWidth(lf, 0.0f, 1.0f));
  float descent = 0;
  CRect all = font->Bounds(descent, words, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(-0.5f, all.top);
  EXPECT_FLOAT_EQ(0.5f, all.bottom);
  // Wrapped at 2.5 units every word gets its own line.
  CRect wrapped = font->Bounds(descent, words, 0.0f, 1.0f, 2.5f);
  EXPECT_FLOAT_EQ(2.5f, wrapped.bottom);
  EXPECT_FLOAT_EQ(1.5f, wrapped.right);
  EXPECT_FLOAT_EQ(0.5f, descent);
  // A word wider than the wrap width stays alone on its line.
  char wide[] = "AAAA A";
  CRect alone = font->Bounds(descent, wide, 0.0f, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(3.5f, alone.right);
  EXPECT_FLOAT_EQ(1.5f, alone.bottom);
  font->Release(0, 0);
}

TEST_F(OutlineFontTest, DrawingPlacesTheInkBoxByTheJustification) {
  ASSERT_TRUE(PutTestFont(env, 1, ""));
  std::unique_ptr<COutlineFont> font(Load(1));
  const CImVector white(0xFFFFFFFFul);
  CFoStyle style(kIdentity, white, C2Vector(0.0f, 0.0f), 0.0f, 1.0f, 0, 0, 0);
  char a[] = "A", empty[] = "", aa[] = "AA";
  // Top-left of the ink box at (4.5, 4.5): the square covers pixel (5, 5).
  std::unique_ptr<CImage> image = Canvas(10, 10);
  ASSERT_EQ(1, font->Draw(a, C2Vector(4.5f, 4.5f), image.get(), style));
  EXPECT_EQ(0xFFFEFEFEul, ImageWords(image.get())[55]);
  EXPECT_NEAR(1.0, Coverage(image.get()), 0.01);
  // Centred: the middle of "AA" (two unit squares) lands on (4.5, 5), so they cover pixels
  // (4, 5) and (5, 5) exactly.
  std::unique_ptr<CImage> centred = Canvas(10, 10);
  style.SetJust(C2Vector(0.5f, 0.5f));
  ASSERT_EQ(1, font->Draw(aa, C2Vector(4.5f, 5.0f), centred.get(), style));
  CPixelWords px = ImageWords(centred.get());
  EXPECT_EQ(0xFFFEFEFEul, px[5 * 10 + 4]);
  EXPECT_EQ(0xFFFEFEFEul, px[5 * 10 + 5]);
  EXPECT_NEAR(2.0, Coverage(centred.get()), 0.01);
  // Nothing to draw.
  std::unique_ptr<CImage> untouched = Canvas(10, 10);
  EXPECT_EQ(1, font->Draw(nullptr, C2Vector(5, 5), untouched.get(), style));
  EXPECT_EQ(1, font->Draw(empty, C2Vector(5, 5), untouched.get(), style));
  EXPECT_EQ(CPixelWords(100, kBlack), ImageWords(untouched.get()));
  // The pixels a drawing can touch cover the drawing.
  CiRect reach = font->Bounds(aa, C2Vector(4.5f, 5.0f), style);
  EXPECT_LE(reach.left, 4);
  EXPECT_GE(reach.right, 6);
  EXPECT_LE(reach.top, 5);
  EXPECT_GE(reach.bottom, 6);
}

// Wrapped text lands inside the pixels that Bounds promises, whatever the wrap width: measuring
// and drawing break the lines in the same places. "A A A" (squares of advance 1, spaces of 0.5)
// wrapped at 3.3 units breaks at its second space, where the line's advance with its first space
// is 2.5 and the last word adds 1.
TEST_F(OutlineFontTest, WrappedTextStaysInsideItsBounds) {
  ASSERT_TRUE(PutTestFont(env, 1, ""));
  std::unique_ptr<COutlineFont> font(Load(1));
  struct SCase {
    unsigned long wrap;  // pixels, at 10 pixels a unit
    float jx, jy;
    unsigned long lines;
  };
  const SCase cases[] = {{0, 0.0f, 0.0f, 1},   {24, 0.0f, 0.0f, 2}, {33, 0.0f, 0.0f, 2},
                         {33, 1.0f, 1.0f, 2}, {33, 0.5f, 0.5f, 2}, {36, 0.0f, 0.0f, 1}};
  char text[] = "A A A";
  for (const SCase& c : cases) {
    CFoStyle style(C22Matrix(10.0f, 0.0f, 0.0f, 10.0f), CImVector(0xFFFFFFFFul), C2Vector(c.jx, c.jy), 0.0f, 1.5f, 0,
                   0, 0);
    style.SetWrapWidth(c.wrap);
    const C2Vector position(60.0f, 35.0f);
    std::unique_ptr<CImage> image = Canvas(120, 70);
    ASSERT_EQ(1, font->Draw(text, position, image.get(), style)) << c.wrap;
    const CiRect reach = font->Bounds(text, position, style);
    CPixelWords px = ImageWords(image.get());
    double outside = 0, ink = 0, top = 70, bottom = 0;
    for (unsigned long y = 0; y < 70; ++y) {
      for (unsigned long x = 0; x < 120; ++x) {
        const double v = (px[y * 120 + x] & 0xFF) / 255.0;
        if (!v) continue;
        ink += v;
        top = std::min(top, (double)y), bottom = std::max(bottom, (double)y + 1);
        if ((long)x < reach.left || (long)x >= reach.right || (long)y < reach.top || (long)y >= reach.bottom)
          outside += v;
      }
    }
    EXPECT_EQ(0.0, outside) << c.wrap << " " << c.jx;
    EXPECT_NEAR(300.0, ink, 3.0) << c.wrap << " " << c.jx;
    EXPECT_NEAR(10.0 + 15.0 * (c.lines - 1), bottom - top, 1.0) << c.wrap << " " << c.jx;
  }
}

// A two-byte font wraps before the character that finds its line full, never before a line's
// first character.
TEST_F(OutlineFontTest, TwoByteTextWrapsBeforeTheCharacterThatFindsTheLineFull) {
  SFontSpec twoByteSpec;
  twoByteSpec.twoByte = true;
  ASSERT_TRUE(PutTestFont(env, 2, "", twoByteSpec));
  std::unique_ptr<COutlineFont> font(Load(2));
  const CImVector white(0xFFFFFFFFul);
  // Circles of radius 1 (advance 2) at 4 pixels a unit; a wrap of 12 pixels is 3 units.
  CFoStyle style(C22Matrix(4.0f, 0.0f, 0.0f, 4.0f), white, C2Vector(0.0f, 0.0f), 0.0f, 3.0f, 0, 0, 0);
  style.SetWrapWidth(12);
  char three[] = "\x81\x40\x81\x40\x81\x40";
  std::unique_ptr<CImage> image = Canvas(40, 40);
  ASSERT_EQ(1, font->Draw(three, C2Vector(2.0f, 2.0f), image.get(), style));
  CPixelWords px = ImageWords(image.get());
  auto ink = [&](long left, long top, long right, long bottom) {
    double sum = 0;
    for (long y = top; y < bottom; ++y)
      for (long x = left; x < right; ++x) sum += (px[y * 40 + x] & 0xFF) / 255.0;
    return sum;
  };
  EXPECT_GT(ink(2, 2, 10, 10), 30.0);   // first line: two circles
  EXPECT_GT(ink(10, 2, 18, 10), 30.0);
  EXPECT_EQ(0.0, ink(19, 0, 40, 12));   // no third circle on it
  EXPECT_GT(ink(2, 14, 10, 22), 30.0);  // the third begins the second line
}

TEST_F(OutlineFontTest, ListItemsEndInAnEllipsisWhenTheyDoNotFit) {
  ASSERT_TRUE(PutTestFont(env, 1, ""));
  std::unique_ptr<COutlineFont> font(Load(1));
  const CImVector white(0xFFFFFFFFul);
  char fits[] = "AB", tooLong[] = "BBBBBBBBBBBBBBBB";
  std::unique_ptr<CImage> image = Canvas(40, 10);
  const CiRect area(0, 0, 10, 40);
  ASSERT_EQ(1, font->DrawListItem(fits, image.get(), 4.0f, 0.0f, &white, &area));
  double whole = Coverage(image.get());
  EXPECT_GT(whole, 4.0 * 4.0);
  std::unique_ptr<CImage> cut = Canvas(40, 10);
  ASSERT_EQ(1, font->DrawListItem(tooLong, cut.get(), 4.0f, 0.0f, &white, &area));
  // Whole glyphs and the ellipsis, all inside the area: the last column stays dark.
  CPixelWords px = ImageWords(cut.get());
  for (unsigned long y = 0; y < 10; ++y) EXPECT_EQ(kBlack, px[y * 40 + 39]) << y;
  EXPECT_LT(Coverage(cut.get()), 16 * 4.0 * 4.0);
}

// The scan converter's helpers that the converter itself does not use.
struct SConverter : COutlineFont {
  using COutlineFont::CalcXSects1;
  using COutlineFont::CalcYSects1;
  using COutlineFont::SolveQuadN;
};

TEST(ScanConverterSteps, SolveQuadNAnswersTwoRootsOnlyForAPositiveDiscriminant) {
  struct SCase {
    float b, c;
    unsigned char two;
    float low, high;
  };
  const SCase cases[] = {{-3.0f, 2.0f, 1, 1.0f, 2.0f},    // (t - 1)(t - 2)
                         {0.0f, -1.0f, 1, -1.0f, 1.0f},   // (t + 1)(t - 1)
                         {2.0f, 1.0f, 0, 7.0f, 7.0f},     // a double root counts as none
                         {0.0f, 1.0f, 0, 7.0f, 7.0f}};    // no real root
  for (const SCase& c : cases) {
    const float bc[2] = {c.b, c.c};
    float roots[2] = {7.0f, 7.0f};
    EXPECT_EQ(c.two, SConverter::SolveQuadN(bc, roots)) << c.b << " " << c.c;
    EXPECT_FLOAT_EQ(c.low, roots[0]) << c.b << " " << c.c;
    EXPECT_FLOAT_EQ(c.high, roots[1]) << c.b << " " << c.c;
  }
}

TEST(ScanConverterSteps, CalcSects1AppendsTheCubicWhereTheLineParameterIsInside) {
  using TSects = void (*)(const float*, float, float, unsigned long, unsigned char*, float**);
  const TSects forms[] = {SConverter::CalcXSects1, SConverter::CalcYSects1};
  for (TSects sects : forms) {
    const unsigned long lines = 6;
    float slotMemory[lines][COutlineFont::kMaxCrossings] = {};
    float* slots[lines];
    for (unsigned long k = 0; k < lines; ++k) slots[k] = slotMemory[k];
    unsigned char counts[lines] = {0, 0, 0, 1, COutlineFont::kMaxCrossings, 0};
    slotMemory[3][0] = -5.0f;
    // t = k / 4 - 1 / 4: -0.25, 0, 0.25, 0.5, 0.75, 1; the value t^3 + 2 t + 10.
    const float cubic[4] = {1.0f, 0.0f, 2.0f, 10.0f};
    sects(cubic, 0.25f, 0.25f, lines, counts, slots);
    const unsigned char expectedCounts[lines] = {0, 0, 1, 2, COutlineFont::kMaxCrossings, 0};
    for (unsigned long k = 0; k < lines; ++k) EXPECT_EQ(expectedCounts[k], counts[k]) << k;
    EXPECT_FLOAT_EQ(10.515625f, slotMemory[2][0]);
    EXPECT_FLOAT_EQ(-5.0f, slotMemory[3][0]);  // appended after what the line held
    EXPECT_FLOAT_EQ(11.125f, slotMemory[3][1]);
    // A full line takes no more (nothing spills into the next slot); t = 1 is outside.
    EXPECT_FLOAT_EQ(0.0f, slotMemory[5][0]);
  }
}

// An application whose pointer heart starts another drawing, as a busy pointer may.
class CReentrantAppl : public CResTestAppl {
 public:
  void PointerHeart(unsigned char throttle) override {
    CResTestAppl::PointerHeart(throttle);
    if (!font || inner) return;
    char a[] = "A";
    CFoStyle style;
    inner = 1;
    innerAnswer = font->Draw(a, C2Vector(2, 2), image, style);
    innerStatus = err_;
  }
  COutlineFont* font = nullptr;
  CImage* image = nullptr;
  unsigned char inner = 0, innerAnswer = 9;
  long innerStatus = 0;
};

TEST_F(OutlineFontTest, ADrawingInsideADrawingIsRefused) {
  ASSERT_TRUE(PutTestFont(env, 1, ""));
  appl->SetResEnv(nullptr);
  CResTestAppl* old = appl;
  CReentrantAppl* reentrant = new CReentrantAppl;
  std::unique_ptr<COutlineFont> font(Load(1));
  std::unique_ptr<CImage> image = Canvas(10, 10);
  reentrant->font = font.get();
  reentrant->image = image.get();
  char aa[] = "AA";
  CFoStyle style;
  EXPECT_EQ(1, font->Draw(aa, C2Vector(1, 1), image.get(), style));
  EXPECT_EQ(1, reentrant->inner);
  EXPECT_EQ(0, reentrant->innerAnswer);
  EXPECT_EQ(kErrBusy, reentrant->innerStatus);
  font.reset();
  image.reset();
  delete reentrant;
  appl = old;
}

}  // namespace

namespace {

// The converted TrueType font of the shared data folder draws a line of text: every glyph box
// has ink, and the blank between words has none.
TEST(SharedDataFont, ARealFontDrawsALineOfText) {
  CResTestAppl appl;
  CSharedResFile systemFile("data\\system.dat");
  ASSERT_TRUE(systemFile.IsValid()) << systemFile.Path();
  CResourceEnv& env = systemFile.Env();
  CFoStyle style(C22Matrix(24.0f, 0.0f, 0.0f, 24.0f), CImVector(0xFFFFFFFFul), 0, 0);
  char sans[] = "Sans";
  ASSERT_EQ(kErrNone, style.SetFont(env, sans, 1));
  ASSERT_TRUE(style.Font()->ValidFont());
  ASSERT_EQ(0, style.Font()->TwoByte());

  std::unique_ptr<CImage> image = NewTestImage(appl.SpoolEnv(), 160, 40);
  FillImage(image.get(), [](unsigned long, unsigned long) { return 0xFF000000ul; });
  char text[] = "Hello  World";
  ASSERT_EQ(kErrNone, style.Draw(text, C2Vector(4.0f, 8.0f), image.get()));
  CPixelWords px = ImageWords(image.get());
  // Coverage per column, summed over the rows.
  std::vector<double> column(160, 0.0);
  for (unsigned long y = 0; y < 40; ++y)
    for (unsigned long x = 0; x < 160; ++x) column[x] += (px[y * 160 + x] & 0xFF) / 255.0;
  // Each glyph's advance span of the line holds ink; the double space between the words none.
  COutlineFont* font = style.Font();
  ASSERT_TRUE(font->Hold());
  float pen = 4.0f - 24.0f * font->GlyphBounds(font->CMap('H'), C2Vector(0, 0), C22Matrix(1.0f)).left;
  double inkTotal = 0;
  for (const char* c = text; *c; ++c) {
    float advance = 24.0f * font->Hori(font->CMap((unsigned char)*c));
    double ink = 0;
    for (long x = (long)pen + 1; x < (long)(pen + advance) - 1 && x < 160; ++x) ink += column[x];
    if (*c == ' ') {
      EXPECT_EQ(0.0, ink) << "space at " << pen;
    } else {
      EXPECT_GT(ink, 3.0) << *c << " at " << pen;
    }
    inkTotal += ink;
    pen += advance;
  }
  font->Release(0, 0);
  // Letters of 24 pixels cover a fair share of their boxes, far from all of it.
  EXPECT_GT(inkTotal, 10 * 24.0);
  EXPECT_LT(inkTotal, 10 * 24.0 * 24.0 * 0.5);
}

}  // namespace
