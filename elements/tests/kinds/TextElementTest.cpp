// The text element: sources, the cache blend on pixels, redraws of its setters, layout and its
// record. The font is the synthetic test font: "B" at (2, 14) in 12 pixels fills about
// (2, 15)-(14, 27).
#include <cstring>
#include <functional>

#include "core/imaging/FontStyle.h"
#include "core/imaging/ShadowData.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/imaging/FontTestSupport.h"
#include "elements/kinds/TextElement.h"
#include "elements/tests/kinds/KindTestSupport.h"

namespace {

// Each test starts with a fresh resource set opened as "text.res". It holds font resource 1, named
// "Body", and an "ixtx" resource 3 built from the strings "A" and "B". The ASSERTs in SetUp stop a
// test whose resources could not be stored.
class TextElementTest : public KindFixture {
 protected:
  void SetUp() override {
    // The base fixture is set up before Open and Put use the environment.
    KindFixture::SetUp();
    env = Open("text.res");
    ASSERT_TRUE(PutTestFont(env, 1, "Body"));
    ASSERT_TRUE(Put(env, "ixtx", 3, "", IxTextBlock(0, {"A", "B"})));
  }
  // A style of 12 pixels in the test font, opaque black.
  CFoStyle* Style() {
    CFoStyle* style = new CFoStyle();
    // Font resource 1 comes from SetUp. A nonzero status fails the test, but the style is still
    // returned.
    EXPECT_EQ(kErrNone, style->SetFont(*env, 1L, 1));
    return style;
  }
  // A visible text element showing "B" at (2, 14).
  CTxElement* BoxText(const CiRect& location = CiRect(0, 0, 40, 40)) {
    // The caller deletes the element. Per the header, its own string "B" at origin (2, 14) fills
    // about (2, 15)-(14, 27), well inside the default 40 by 40 location.
    CTxElement* element = new CTxElement(CElemCreate(location, 1, 1));
    element->SetTxLocalString(const_cast<char*>("B"), 0, 1, 1, 1, 0);
    element->SetTxStyle(Style(), 1, 1, 1, 0);
    element->SetTxLogicalOrigin(C2Vector(2, 14), 1, 1, 0);
    return element;
  }
  // Opened again by each SetUp.
  CResourceEnv* env = nullptr;
};

// With only the indexed text and no style, the element covers nothing and a resize leaves its
// location as it was. After a style and origin are set, the indexed text gives a baseline area
// that the own string "BB" then outgrows. Setting the index to 0 drops the own string and brings
// the baseline height back.
TEST_F(TextElementTest, OwnStringWinsOverTheIndexedText) {
  CTxElement element(CElemCreate(CiRect(0, 0, 20, 20), 1, 1));
  CiRect area;
  // 3l is the "ixtx" resource stored in SetUp.
  ASSERT_EQ(kErrNone, element.SetTxText(*env, 3l, 1, 1, 0));
  EXPECT_EQ(kErrNone, element.TxCoverage(area, 0, 0, CImElement::kClipNone));
  EXPECT_TRUE(area.Empty()) << "no style, nothing covered";
  // Zero margins around an empty coverage keep the location (0, 0, 20, 20).
  EXPECT_EQ(kErrNone, element.ResizeAroundTx(0, 0, 0, C2iVector(0, 0), C2iVector(0, 0)));
  EXPECT_EQ(CiRect(0, 0, 20, 20), element.Location());

  element.SetTxStyle(Style(), 1, 1, 1, 0);
  element.SetTxLogicalOrigin(C2Vector(2, 14), 1, 1, 0);
  ASSERT_EQ(kErrNone, element.TxCoverage(area, 0, 0, CImElement::kClipNone));
  const CiRect indexed = area;
  EXPECT_FALSE(indexed.Empty());
  ASSERT_EQ(kErrNone, element.SetTxLocalString(const_cast<char*>("BB"), 0, 1, 1, 1, 0));
  ASSERT_EQ(kErrNone, element.TxCoverage(area, 0, 0, CImElement::kClipNone));
  EXPECT_GT(area.Width(), indexed.Width()) << "the own string is shown";
  // After this call TxString is null, so the coverage comes from the indexed text again.
  ASSERT_EQ(kErrNone, element.SetTxTextIndex(0, 1, 1, 1, 1, 0));
  EXPECT_EQ(nullptr, element.TxString());
  ASSERT_EQ(kErrNone, element.TxCoverage(area, 0, 0, CImElement::kClipNone));
  EXPECT_EQ(indexed.Height(), area.Height());
}

// Pixel (8, 20) lies inside the glyph and (30, 30) lies outside it. At opacity 1 the inside pixel
// is the style's black, and at opacity 0 the white background shows through. The outside pixel
// stays white at every opacity.
TEST_F(TextElementTest, CacheBlendsAtTheOpacity) {
  CTxElement* element = BoxText();
  const struct {
    float opacity;
    unsigned long inside;
  } cases[] = {{1.0f, 0xFF000000ul}, {0.0f, 0xFFFFFFFFul}};
  for (const auto& c : cases) {
    element->SetTxOpacity(c.opacity, 0);
    CImage* target = NewImage(40, 40, 0xFFFFFFFFul);
    EXPECT_EQ(kErrNone, Draw(element, target));
    EXPECT_EQ(c.inside, Pixel(target, 8, 20)) << c.opacity;
    EXPECT_EQ(0xFFFFFFFFul, Pixel(target, 30, 30)) << c.opacity;
    delete target;
  }
  // Half strength lies between; the cache was drawn once for all three.
  CImage* cache = element->TxCacheImage();
  ASSERT_NE(nullptr, cache);
  element->SetTxOpacity(0.5f, 0);
  CImage* target = NewImage(40, 40, 0xFFFFFFFFul);
  EXPECT_EQ(kErrNone, Draw(element, target));
  // One channel at half opacity must land between 0x60 and 0xA0, around the midpoint of 0x00 and
  // 0xFF.
  const unsigned long half = Pixel(target, 8, 20) & 0xFF;
  EXPECT_GT(half, 0x60ul);
  EXPECT_LT(half, 0xA0ul);
  EXPECT_EQ(cache, element->TxCacheImage());
  // A new colour recolours the cache without drawing it again.
  element->SetTxOpacity(1.0f, 0);
  element->SetTxColor(CImVector(0xFFFF0000ul), 0);
  EXPECT_EQ(cache, element->TxCacheImage());
  // The target is refilled white so the red pixel can only come from this draw.
  target->SetIVs(0xFFFFFFFFul);
  EXPECT_EQ(kErrNone, Draw(element, target));
  EXPECT_EQ(0xFFFF0000ul, Pixel(target, 8, 20));
  delete target;
  delete element;
}

// The shadow's (3, 3) vector pushes the coverage with shadows counted (second argument 1) past the
// text's bottom and right edges. Pixel (10, 28) sits just below the glyph's bottom row of about
// 27, so it must be darkened in one channel. Pixel (35, 5) is away from both text and shadow.
TEST_F(TextElementTest, ShadowAndAutomaticGlow) {
  CTxElement* element = BoxText();
  element->SetTxHasShadow(1, 0);
  element->SetTxShadowData(CShadowData(C2iVector(3, 3), 1, 1.0f), 0);
  CiRect text, shadowed;
  ASSERT_EQ(kErrNone, element->TxCoverage(text, 0, 0, CImElement::kClipNone));
  ASSERT_EQ(kErrNone, element->TxCoverage(shadowed, 1, 0, CImElement::kClipNone));
  EXPECT_GT(shadowed.bottom, text.bottom);
  EXPECT_GT(shadowed.right, text.right);
  CImage* target = NewImage(40, 40, 0xFFFFFFFFul);
  EXPECT_EQ(kErrNone, Draw(element, target));
  EXPECT_LT(Pixel(target, 10, 28) & 0xFF, 0xC0ul) << "the shadow below the text";
  EXPECT_EQ(0xFFFFFFFFul, Pixel(target, 35, 5));

  // A white glow set to automatic shows nothing in state 0.
  element->SetTxHasShadow(0, 0);
  element->SetTxHasGlow(1, 0);
  element->SetTxGlowAuto(1, 0);
  element->SetTxGlowData(CShadowData(C2iVector(0, 0), 2, 1.0f), 0);
  element->SetTxGlowColor(CImVector(0xFF00FF00ul), 0);
  // A black background makes any glow visible at (1, 20), one pixel left of the glyph.
  target->SetIVs(0xFF000000ul);
  EXPECT_EQ(kErrNone, Draw(element, target));
  EXPECT_EQ(0xFF000000ul, Pixel(target, 1, 20));
  // Only the element's state changes here, so the glow appearing at (1, 20) is caused by state 2.
  element->SetState0(2, 0);
  EXPECT_EQ(kErrNone, Draw(element, target));
  EXPECT_NE(0xFF000000ul, Pixel(target, 1, 20)) << "the glow shows in state 2";
  delete target;
  delete element;
}

// The cases run in order and each one builds on the state the earlier ones left. For example,
// opacity 1.5 is clamped to the current 1, so nothing repaints, while -0.2 is clamped to 0 and
// repaints once. Glow turned on while automatic hides it costs nothing, and turning automatic off
// afterwards repaints.
TEST_F(TextElementTest, SettersRedrawAsTheirPartShows) {
  CKindRoot root(CiRect(0, 0, 100, 100));
  CTxElement* element = BoxText();
  ASSERT_EQ(kErrNone, root.AddDescendent(element, 16));
  // The element's own pointer, so the first case passes an identical string.
  char* same = element->TxString();
  struct {
    const char* name;
    std::function<long()> set;
    size_t repaints;
  } cases[] = {
      {"same string", [&] { return element->SetTxString(same, 1, 1, 1, 1); }, 0},
      {"opacity clamped", [&] { return element->SetTxOpacity(1.5f, 1); }, 0},
      {"opacity", [&] { return element->SetTxOpacity(-0.2f, 1); }, 1},
      {"shadow layer without shadow", [&] { return element->SetTxShadowLayer(4, 1); }, 0},
      {"shadow on", [&] { return element->SetTxHasShadow(1, 1); }, 1},
      {"glow auto without glow", [&] { return element->SetTxGlowAuto(1, 1); }, 0},
      {"glow on while auto hides it", [&] { return element->SetTxHasGlow(1, 1); }, 0},
      {"glow auto with glow", [&] { return element->SetTxGlowAuto(0, 1); }, 1},
      {"layer", [&] { return element->SetTxLayer(2, 1); }, 1},
      {"origin", [&] { return element->SetTxLogicalOrigin(C2Vector(3, 14), 0, 0, 1); }, 1},
  };
  for (auto& c : cases) {
    // Clearing before each case makes the count belong to that setter alone.
    root.repaints.clear();
    EXPECT_EQ(kErrNone, c.set()) << c.name;
    EXPECT_EQ(c.repaints, root.repaints.size()) << c.name;
  }
  // Confirms that -0.2 was clamped to 0.
  EXPECT_EQ(0.0f, element->TxOpacity());
}

TEST_F(TextElementTest, ResizeAroundTheText) {
  // The 5 by 5 start is smaller than the text, so the resize must grow the element.
  CTxElement* element = BoxText(CiRect(0, 0, 5, 5));
  ASSERT_EQ(kErrNone, element->ResizeAroundTx(0, 0, 0, C2iVector(-4, -4), C2iVector(4, 4)));
  CiRect text;
  ASSERT_EQ(kErrNone, element->TxCoverage(text, 0, 0, CImElement::kClipNone));
  // CiRect takes top, left, bottom, right. Margins of (-4, -4) and (4, 4) put the location 4
  // pixels outside the coverage on every side.
  EXPECT_EQ(CiRect(text.top - 4, text.left - 4, text.bottom + 4, text.right + 4), element->Location());
  const CiRect grown = element->Location();
  element->SetLocation(CiRect(0, 0, 40, 40), 0);
  // With the second argument 1 and zero margins, a 40 by 40 location that already holds the text
  // stays as it is.
  ASSERT_EQ(kErrNone, element->ResizeAroundTx(0, 1, 0, C2iVector(0, 0), C2iVector(0, 0)));
  EXPECT_EQ(CiRect(0, 0, 40, 40), element->Location()) << "keep never shrinks";
  EXPECT_NE(grown, element->Location());
  delete element;
}

TEST_F(TextElementTest, Record) {
  // Builds a 268-byte "txel" record and patches the own string into a 64-byte field at offset 24,
  // plus values at offsets 88, 128, 204 and 260. Case 1 reads back what the patches wrote: layer
  // 2, opacity 0.5 and origin (2, 14).
  auto txel = [](unsigned long flags, const char* own) {
    std::string r = KindRecord("txel", 268);
    Patch(r, 24, CBeBytes().Text(own, 64));
    Patch(r, 88, CBeBytes().U32(16).U32(3));
    Patch(r, 128, CBeBytes().U32(1).U32(1));
    Patch(r, 204, CBeBytes().F32(2).F32(14).U32(2));
    Patch(r, 260, CBeBytes().F32(0.5f).U32(flags));
    return r;
  };
  // 64 'B' bytes fill the string field with no terminator; case 2 expects the string cut at 64.
  const std::string unterminated(64, 'B');
  const struct {
    long id;
    std::string record;
    long status;
  } cases[] = {{1, txel(0x1 | 0x4, "BB"), 0},
               {2, txel(0x1, unterminated.c_str()), 0},
               {3, txel(0x1, "B").substr(0, 267), 2},
               {4, txel(0x1, "B") + std::string(1, '\0'), 2},
               {5, "", 0}};
  for (const auto& c : cases) {
    // Each id gets an element record of (0, 0, 20, 20) first. Case 5 stores no "txel" record and
    // expects status 0.
    ASSERT_TRUE(Put(env, "elem", c.id, "", ElemRecord(CiRect(0, 0, 20, 20))));
    if (!c.record.empty()) {
      ASSERT_TRUE(Put(env, "txel", c.id, "", c.record));
    }
    CTxElement* element = nullptr;
    // A record one byte short (267 bytes) or one byte long (269 bytes) must give status 2.
    EXPECT_EQ(c.status, CTxElement::CreateFromRes(element, *env, c.id)) << c.id;
    // The checks are skipped when no element comes back.
    if (!element) continue;
    if (c.id == 1) {
      EXPECT_STREQ("BB", element->TxString());
      EXPECT_NE(nullptr, element->TxText());
      EXPECT_EQ(2ul, element->TxLayer());
      EXPECT_EQ(0.5f, element->TxOpacity());
      EXPECT_EQ(C2Vector(2, 14), element->TxLogicalOrigin());
    }
    if (c.id == 2) {
      EXPECT_EQ(64u, std::strlen(element->TxString())) << "cut at the field";
    }
    delete element;
  }
}

}  // namespace
