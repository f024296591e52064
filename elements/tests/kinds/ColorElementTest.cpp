// The colour element: its record, its setters' redraws, fills and shadows on pixels.
#include "core/imaging/ShadowData.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ColorElement.h"
#include "elements/tests/TestRecords.h"
#include "elements/tests/kinds/KindRecordFile.h"
#include "elements/tests/kinds/KindTestSupport.h"

namespace {

// Tests the colour element. The fixture writes 'elem' and 'coel' records into a resource file and
// builds elements from them, checking that each record field and flag bit reaches its own member.
// It also checks that colour tables and setup procedures are chosen by identity, by name or by the
// record's own identity, and that damaged records are refused. Other tests drive the setters under
// a recording root to count repaints, and check glow colouring by state, the opaque part, opacity
// blending on pixels, the caching of the shadow image and typed path search.
class ColorElementTest : public KindFixture {
 protected:
  // A valid 160-byte record with fill colour 0xFF102030 at 24. From 104 come fill layer 2, shadow
  // offset (-3, 4), radius 5, opacity 0.5 and shadow layer 3. The glow block starts at 128,
  // followed by the element opacity 0.75 at 152 and the flags word at 156.
  std::string Coel(unsigned long flags) {
    std::string r = KindRecord("coel", 160);
    Patch(r, 24, CBeBytes().U32(0xFF102030));
    Patch(r, 104, CBeBytes().U32(2).U32((unsigned long)-3).U32(4).U32(5).F32(0.5f).U32(3));
    Patch(r, 128, CBeBytes().U32(1).U32(1).U32(2).F32(0.25f).U32(0x80C0FFFF).U32(4).F32(0.75f).U32(flags));
    return r;
  }
  // The element of record id, made from the stored bytes of its 'coel' record.
  CCoElement* Create(CResourceEnv* env, long id, const std::string& coel) {
    CCoElement* element = nullptr;
    if (!Put(env, "elem", id, "", ElemRecord(CiRect(10, 20, 30, 60))) || !Put(env, "coel", id, "", coel)) return nullptr;
    EXPECT_EQ(kErrNone, CCoElement::CreateFromRes(element, *env, id)) << id;
    return element;
  }
};

// One field of the record: its place, whether it is stored as a float, the value stored there
// and the member it must reach. No two fields hold the same value, so a field read from its
// neighbour's place shows.
struct SCoelField {
  const char* name;
  size_t offset;
  bool isFloat;
  double value;
  double (*read)(const CCoElement&);
};

// After the colour at 24, the offsets step by 4 from 104 to 152, ending just before the flags word
// at 156.
const SCoelField kCoelFields[] = {
    {"fill colour", 24, false, 0xFF102030u, [](const CCoElement& e) -> double { return e.FillColor().Word; }},
    {"fill layer", 104, false, 2, [](const CCoElement& e) -> double { return e.FillLayer(); }},
    {"shadow offset x", 108, false, -3, [](const CCoElement& e) -> double { return e.ShadowData().Offset().x; }},
    {"shadow offset y", 112, false, 4, [](const CCoElement& e) -> double { return e.ShadowData().Offset().y; }},
    {"shadow blur radius", 116, false, 5, [](const CCoElement& e) -> double { return e.ShadowData().BlurRadius(); }},
    {"shadow opacity", 120, true, 0.5, [](const CCoElement& e) -> double { return e.ShadowData().Opacity(); }},
    {"shadow layer", 124, false, 6, [](const CCoElement& e) -> double { return e.ShadowLayer(); }},
    {"glow offset x", 128, false, 7, [](const CCoElement& e) -> double { return e.GlowData().Offset().x; }},
    {"glow offset y", 132, false, -8, [](const CCoElement& e) -> double { return e.GlowData().Offset().y; }},
    {"glow blur radius", 136, false, 9, [](const CCoElement& e) -> double { return e.GlowData().BlurRadius(); }},
    {"glow opacity", 140, true, 0.25, [](const CCoElement& e) -> double { return e.GlowData().Opacity(); }},
    {"glow colour", 144, false, 0x80C0FFEEu, [](const CCoElement& e) -> double { return e.GlowColor().Word; }},
    {"glow layer", 148, false, 10, [](const CCoElement& e) -> double { return e.GlowLayer(); }},
    {"opacity", 152, true, 0.75, [](const CCoElement& e) -> double { return e.Opacity(); }},
};

// Starts from zero bytes, so only the tag, the version, the listed fields and the flags are set.
// Integers pass through long long first, so a value such as -3 avoids converting a negative double
// straight to unsigned, which C++ leaves undefined.
std::string CoelOfFields(unsigned long flags) {
  std::string r(160, '\0');
  r.replace(0, 8, CBeBytes().Text("coel", 4).Text("0100", 4).Str());
  for (const SCoelField& f : kCoelFields) {
    const CBeBytes bytes = f.isFloat ? CBeBytes().F32((float)f.value) : CBeBytes().U32((unsigned long)(long long)f.value);
    r.replace(f.offset, bytes.Size(), bytes.Str());
  }
  r.replace(156, 4, CBeBytes().U32(flags).Str());
  return r;
}

TEST_F(ColorElementTest, EveryRecordFieldReachesItsOwnMember) {
  CResourceEnv* env = Open("coel.res");
  // Bits 0, 1 and 10 switch on fill, shadow and glow. Bit 2 makes the element set up its deltas,
  // as the zero deltas in the flag test, where it is clear, show.
  CCoElement* element = Create(env, 7, CoelOfFields(0x1 | 0x2 | 0x4 | 0x400));
  ASSERT_NE(nullptr, element);
  for (const SCoelField& f : kCoelFields) EXPECT_EQ(f.value, f.read(*element)) << f.name;
  // Deltas around the shadow (offset (-3, 4), radius 5) and the glow (offset (7, -8), radius 9):
  // each side takes the wider of the two.
  EXPECT_EQ(C2iVector(-13, -26), element->PhDeltaUpper());
  EXPECT_EQ(C2iVector(25, 14), element->PhDeltaLower());
  EXPECT_TRUE(element->Visible());
  delete element;
}

TEST_F(ColorElementTest, EachFlagBitSwitchesItsOwnPart) {
  const struct {
    const char* name;
    unsigned char (*read)(const CCoElement&);
  } parts[] = {
      {"solid fill", [](const CCoElement& e) { return e.SolidFill(); }},
      {"has shadow", [](const CCoElement& e) { return e.HasShadow(); }},
      {"has glow", [](const CCoElement& e) { return e.HasGlow(); }},
      {"glow uses fill colour", [](const CCoElement& e) { return e.GlowUseFillColor(); }},
      {"glow auto", [](const CCoElement& e) { return e.GlowAuto(); }},
  };
  const unsigned bits[] = {0, 1, 10, 11, 12};  // in the order of the parts
  CResourceEnv* env = Open("flags.res");
  // Each bit gets its own record identity, 10 to 14, so no record is reused between rounds.
  for (size_t i = 0; i < sizeof bits / sizeof bits[0]; ++i) {
    CCoElement* element = Create(env, 10 + (long)i, CoelOfFields(1ul << bits[i]));
    ASSERT_NE(nullptr, element) << bits[i];
    for (size_t k = 0; k < sizeof parts / sizeof parts[0]; ++k)
      EXPECT_EQ(k == i, parts[k].read(*element) != 0) << "bit " << bits[i] << ", " << parts[k].name;
    EXPECT_EQ(C2iVector(0, 0), element->PhDeltaUpper()) << bits[i];  // bit 2 is clear
    delete element;
  }
}

// The colour table by its identity, its name or the record's own identity, at the stored index.
TEST_F(ColorElementTest, TheColourTableFieldsChooseTableAndEntry) {
  CResourceEnv* env = Open("tables.res");
  // A table is an 'ixco' header followed by three colours, first to first + 2, so entry 2 holds
  // first + 2.
  auto table = [](unsigned long first) {
    CBeBytes b = IxHeader("ixco", 0);
    for (unsigned long i = 0; i < 3; ++i) b.U32(first + i);
    return b.Str();
  };
  // Three tables to choose from: 21 with no name, 22 named 'shades', and 40, which matches the
  // record identity of the third case.
  ASSERT_TRUE(Put(env, "ixco", 21, "", table(0xFF000001)));
  ASSERT_TRUE(Put(env, "ixco", 22, "shades", table(0xFF000011)));
  ASSERT_TRUE(Put(env, "ixco", 40, "", table(0xFF000021)));
  const struct {
    long id;
    unsigned long flags;
    unsigned long fill;
  } cases[] = {
      {30, 0x8 | 0x40, 0xFF000003},         // identity 21 at offset 28, entry 2
      {31, 0x8 | 0x10 | 0x40, 0xFF000013},  // the name at offset 32
      {40, 0x8 | 0x20 | 0x40, 0xFF000023},  // the record's own identity
      {32, 0x8, 0xFF102030},                // a table, but the record's colour kept
  };
  for (const auto& c : cases) {
    std::string coel = CoelOfFields(c.flags);
    // Every record names table 21 at 28, the name 'shades' in 32 bytes at 32 and entry 2 at 64.
    // The flags decide which of these is used and whether the entry replaces the fill colour.
    Patch(coel, 28, CBeBytes().U32(21).Text("shades", 32).U32(2));
    CCoElement* element = Create(env, c.id, coel);
    ASSERT_NE(nullptr, element) << c.id;
    EXPECT_EQ(c.fill, element->FillColor().Word) << c.id;
    delete element;
  }
}

// The setup procedure's text by its identity, its name or the record's own identity; each text
// tells the fixture procedure a mark of its own.
class ColorElementProcTest : public KindRecordTest {
 protected:
  // Installs a fragment system whose search path is read from the text record 'path', whose one
  // line is 'code', so procedure texts can be resolved.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(KindRecordTest::SetUp());
    ASSERT_TRUE(CopyTestFragment(folder.Path()));
    appl.SetApplFolder(folder.Path());
    CFragmentSys* system = new CFragmentSys;
    appl.SetFragmentSys(system);
    Put("ixtx", 90, "path", IxTextBlock(0, {"code"}));
    ASSERT_EQ(kErrNone, system->SetSearchPath(*env, "path"));
  }
  void TearDown() override {
    appl.SetFragmentSys(nullptr);
    KindRecordTest::TearDown();
  }
};

TEST_F(ColorElementProcTest, TheProcedureFieldsChooseTheText) {
  Put("ixtx", 31, "", IxTextBlock(0, {"elfrag|Mark", "mark=1"}));
  Put("ixtx", 32, "prepare", IxTextBlock(0, {"elfrag|Mark", "mark=2"}));
  Put("ixtx", 50, "", IxTextBlock(0, {"elfrag|Mark", "mark=3"}));
  const struct {
    long id;
    unsigned long flags;
    long mark;
  } cases[] = {
      {40, 0x80, 1},          // identity 31 at offset 68
      {41, 0x80 | 0x100, 2},  // the name at offset 72
      {50, 0x80 | 0x200, 3},  // the record's own identity
      {42, 0, 0},             // no procedure
  };
  for (const auto& c : cases) {
    std::string coel = CoelOfFields(c.flags);
    // Bytes 68 to 103 hold the procedure identity 31 followed by the 32-byte name 'prepare'.
    coel.replace(68, 36, CBeBytes().U32(31).Text("prepare", 32).Str());
    Put("elem", c.id, "", ElemRecord(CiRect(0, 0, 5, 5), 1));
    Put("coel", c.id, "", coel);
    CCoElement* element = nullptr;
    ASSERT_EQ(kErrNone, CCoElement::CreateFromRes(element, *env, c.id)) << c.id;
    // The procedure stores its mark in UserData3; a 0 for record 42 shows that no procedure ran.
    EXPECT_EQ(c.mark, element->UserData3()) << c.id;
    delete element;
  }
}

// A named colour table that cannot be found is answered, not passed as success.
TEST_F(ColorElementTest, DamagedRecordsAreRefusedAndMissingOnesIgnored) {
  CResourceEnv* env = Open("bad.res");
  // Only the version text differs from a valid record.
  std::string versioned = Coel(1);
  Patch(versioned, 4, CBeBytes().Text("0101", 4));
  std::string missingTable = Coel(1 | 0x8);  // a colour table by identity 0 that is not there
  const struct {
    long id;
    std::string record;
    long status;
  } cases[] = {{1, Coel(1).substr(0, 159), 2}, {2, Coel(1) + std::string(1, '\0'), 2}, {3, versioned, 2}, {4, "", 0}, {5, missingTable, 6}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Put(env, "elem", c.id, "", ElemRecord(CiRect(0, 0, 5, 5))));
    if (!c.record.empty()) {
      ASSERT_TRUE(Put(env, "coel", c.id, "", c.record));
    }
    CCoElement* element = nullptr;
    EXPECT_EQ(c.status, CCoElement::CreateFromRes(element, *env, c.id)) << c.id;
    // An element comes back exactly when the status is 0; on failure the out pointer stays null.
    EXPECT_EQ(c.status != 0, element == nullptr);
    delete element;
  }
}

TEST_F(ColorElementTest, SettersRedrawOnlyWhenTheirPartShows) {
  // CKindRoot records each repaint its descendants ask for, so the count after a setter shows
  // whether that setter redrew.
  CKindRoot root(CiRect(0, 0, 100, 100));
  CCoElement* element = new CCoElement(CElemCreate(CiRect(10, 10, 20, 30), 1, 1));
  ASSERT_EQ(kErrNone, root.AddDescendent(element, 16));
  // The cases run in order on one element, each starting from the state the earlier ones left.
  // Setting the fill colour twice repaints only once, and the layers of parts that are off stay
  // silent until the shadow is on. Opacity 1.7 is limited to 1, which changes nothing, while -0.2
  // and -5 both become 0, so only the first of the two redraws.
  struct {
    const char* name;
    long (*set)(CCoElement*);
    size_t repaints;
  } cases[] = {
      {"fill colour", [](CCoElement* e) { return e->SetFillColor(CImVector(0xFF0000FFul), 1); }, 1},
      {"fill colour again", [](CCoElement* e) { return e->SetFillColor(CImVector(0xFF0000FFul), 1); }, 0},
      {"fill layer without fill", [](CCoElement* e) { return e->SetFillLayer(3, 1); }, 0},
      {"shadow layer without shadow", [](CCoElement* e) { return e->SetShadowLayer(2, 1); }, 0},
      {"shadow on", [](CCoElement* e) { return e->SetHasShadow(1, 1); }, 1},
      {"shadow layer", [](CCoElement* e) { return e->SetShadowLayer(3, 1); }, 1},
      {"glow colour without glow", [](CCoElement* e) { return e->SetGlowColor(CImVector(0xFF00FF00ul), 1); }, 0},
      {"opacity clamped", [](CCoElement* e) { return e->SetOpacity(1.7f, 1); }, 0},
      {"opacity below", [](CCoElement* e) { return e->SetOpacity(-0.2f, 1); }, 1},
      {"opacity below again", [](CCoElement* e) { return e->SetOpacity(-5.0f, 1); }, 0},
      {"without update", [](CCoElement* e) { return e->SetSolidFill(1, 0); }, 0},
  };
  for (const auto& c : cases) {
    root.repaints.clear();
    EXPECT_EQ(kErrNone, c.set(element)) << c.name;
    EXPECT_EQ(c.repaints, root.repaints.size()) << c.name;
  }
  EXPECT_EQ(0.0f, element->Opacity());
  // Glow auto hides the glow outside states 1 to 3: its setters stay silent.
  element->SetHasGlow(1, 0);
  element->SetGlowAuto(1, 0);
  root.repaints.clear();
  EXPECT_EQ(kErrNone, element->SetGlowColor(CImVector(0xFF112233ul), 1));
  EXPECT_TRUE(root.repaints.empty());
}

TEST_F(ColorElementTest, GlowAutoHalvesTheColourInStateOne) {
  CCoElement element(CElemCreate(CiRect(0, 0, 4, 4), 1, 1));
  element.SetHasGlow(1, 0);
  element.SetGlowAuto(1, 0);
  element.SetGlowColor(CImVector(0xFF80C0FFul), 0);
  // In state 1 the colour channels are halved, 0x80, 0xC0 and 0xFF becoming 0x40, 0x60 and 0x7F,
  // and the top byte becomes 0; state 2 leaves the colour as set.
  element.SetState0(1, 0);
  EXPECT_EQ(0x0040607Ful, element.GlowingColorOf(element.GlowColor(), 1).Word);
  element.SetState0(2, 0);
  EXPECT_EQ(0xFF80C0FFul, element.GlowingColorOf(element.GlowColor(), 1).Word);
}

TEST_F(ColorElementTest, OpaquePartAndFillPixels) {
  CCoElement element(CElemCreate(CiRect(0, 0, 2, 2), 1, 1));
  element.SetSolidFill(1, 0);
  element.SetFillColor(CImVector(0xFF000000ul), 0);
  // A solid fill that reaches no further than its location is opaque over all of it.
  CiRect opaque;
  EXPECT_EQ(0, element.Transparent(opaque));
  EXPECT_EQ(CiRect(0, 0, 2, 2), opaque);
  // Reaching one pixel further left makes the element report itself transparent, while the opaque
  // part stays its location.
  element.SetPhDelta(C2iVector(-1, 0), C2iVector(0, 0), 0);
  EXPECT_EQ(1, element.Transparent(opaque));
  EXPECT_EQ(CiRect(0, 0, 2, 2), opaque);

  // Over white, opacity 0.5 gives 255 × 0.5 = 127.5, stored as 0x7F. At 0.001 the black adds less
  // than half a step, so the white stays.
  const struct {
    float opacity;
    unsigned long pixel;
  } cases[] = {{1.0f, 0xFF000000ul}, {0.5f, 0xFF7F7F7Ful}, {0.001f, 0xFFFFFFFFul}};
  for (const auto& c : cases) {
    element.SetOpacity(c.opacity, 0);
    CImage* target = NewImage(3, 2, 0xFFFFFFFFul);
    EXPECT_EQ(kErrNone, Draw(&element, target));
    EXPECT_EQ(c.pixel, Pixel(target, 1, 1)) << c.opacity;
    EXPECT_EQ(0xFFFFFFFFul, Pixel(target, 2, 1)) << "outside the location";
    delete target;
  }
}

TEST_F(ColorElementTest, ShadowIsCachedUntilItsShapeChanges) {
  CKindRoot root(CiRect(0, 0, 100, 100));
  CCoElement* element = new CCoElement(CElemCreate(CiRect(10, 10, 20, 20), 1, 1));
  ASSERT_EQ(kErrNone, root.AddDescendent(element, 16));
  element->SetSolidFill(1, 0);
  element->SetFillColor(CImVector(0xFFFFFFFFul), 0);
  element->SetHasShadow(1, 0);
  element->SetShadowData(CShadowData(C2iVector(2, 2), 1, 1.0f), 0);
  // Sets the element's deltas from the shadow, offset (2, 2) with radius 1, so that the drawn area
  // reaches past the fill.
  EXPECT_EQ(kErrNone, element->SetupDeltasForShadow(0));
  CImage* target = NewImage(20, 20, 0xFFFFFFFFul);
  target->SetLogicalOrigin(C2iVector(-5, -5));
  EXPECT_EQ(kErrNone, Draw(element, target));
  CImage* cached = element->FillShadowImage();
  ASSERT_NE(nullptr, cached);
  // Below and right of the fill the shadow darkens the white; the fill itself stays white.
  EXPECT_LT(Pixel(target, 5 + 11, 5 + 11) & 0xFF, 0xFFul);
  EXPECT_EQ(0xFFFFFFFFul, Pixel(target, 5 + 5, 5 + 5));
  EXPECT_EQ(0xFFFFFFFFul, Pixel(target, 0, 0));
  // A new origin moves the element's own coordinates: the cached shadow follows them.
  CImage* moved = NewImage(20, 20, 0xFFFFFFFFul);
  moved->SetLogicalOrigin(C2iVector(-5 + 3, -5 + 3));
  EXPECT_EQ(kErrNone, element->SetOrigin(C2iVector(3, 3), 0));
  EXPECT_EQ(kErrNone, Draw(element, moved));
  EXPECT_EQ(cached, element->FillShadowImage());
  for (long y = 0; y < 20; ++y)
    for (long x = 0; x < 20; ++x) ASSERT_EQ(Pixel(target, x, y), Pixel(moved, x, y)) << x << "," << y;
  delete moved;
  // A move keeps the cache, a change of height drops it.
  EXPECT_EQ(kErrNone, element->SetLocation(CiRect(12, 12, 22, 22), 0));
  EXPECT_EQ(cached, element->FillShadowImage());
  EXPECT_EQ(kErrNone, element->SetLocation(CiRect(12, 12, 23, 22), 0));
  EXPECT_EQ(nullptr, element->FillShadowImage());
  delete target;
}

}  // namespace

namespace {

// The found pointer has the colour element's type. A path to a plain element is refused with
// kErrUnexpectedType, and the pointer, set to fill beforehand, is cleared to null.
TEST_F(ColorElementTest, TypedPathSearchRefusesOtherKinds) {
  CKindRoot root(CiRect(0, 0, 50, 50));
  CElement* plain = new CElement(CElemCreate(CiRect(0, 0, 5, 5), 1, 1, 0, "plain"));
  CCoElement* fill = new CCoElement(CElemCreate(CiRect(0, 0, 5, 5), 1, 1, 0, "fill"));
  ASSERT_EQ(kErrNone, root.AddDescendent(plain, 16));
  ASSERT_EQ(kErrNone, root.AddDescendent(fill, 17));
  CCoElement* found = fill;
  EXPECT_EQ(kErrUnexpectedType, fill->FindByPathName("|plain", found));
  EXPECT_EQ(nullptr, found);
  EXPECT_EQ(kErrNone, fill->FindByPathName("|fill", found));
  EXPECT_EQ(fill, found);
}

}  // namespace
