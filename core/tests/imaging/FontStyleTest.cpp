/*
 * Checks that styles load from "fost" resource records: damaged records fail and leave no style, a
 * sound record's fields reach the style's accessors, and the font is named by identity, by name,
 * by the style's own identity or not at all. It also checks that styles sharing one font keep its
 * user count in the shared-resource table right through copies, assignments, font changes and
 * deletions. Before each test the fixture opens a resource file holding two test fonts, identities
 * 1 ("Body") and 7 ("Title"). FostRecord builds the record bytes from an SFostSpec, and
 * SharedUsers reads a font's count back from the table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/imaging/FontStyle.h"
#include "core/imaging/Image.h"
#include "core/imaging/OutlineFont.h"
#include "core/runtime/resources/ResTables.h"
#include "core/tests/imaging/FontTestSupport.h"
#include "core/tests/imaging/ImageTestSupport.h"

namespace {

// The defaults make a sound 104-byte record whose layout, in FostRecord's order, is kind 4,
// version 4, 16 zero bytes, font identity (to 28), name 32 (to 60), four floats (to 76), colour
// (to 80), four floats (to 96), wrap (to 100) and flags (to 104).
struct SFostSpec {
  std::string kind = "fost", version = "0100";
  long fontIdentity = 1;
  std::string fontName = "Body";
  float a = 24, b = 0, c = 0, d = 24;
  unsigned long colour = 0xFF102030;
  unsigned long wrap = 240;
  unsigned long flags = 0x04;
  size_t size = 104;
};

std::string FostRecord(const SFostSpec& s) {
  CBeBytes r;
  r.Text(s.kind.c_str(), 4).Text(s.version.c_str(), 4).Text("", 16).U32((unsigned long)s.fontIdentity);
  r.Text(s.fontName.c_str(), 32).F32(s.a).F32(s.b).F32(s.c).F32(s.d).U32(s.colour);
  r.F32(0.5f).F32(1.0f).F32(0.25f).F32(1.5f).U32(s.wrap).U32(s.flags);
  std::string bytes = r.Str();
  // Resizing to size either cuts the record short or pads it with zero bytes.
  bytes.resize(s.size, '\0');
  return bytes;
}

class FontStyleTest : public ResFixture {
 protected:
  void SetUp() override {
    ResFixture::SetUp();
    env = Open("styles.res");
    ASSERT_TRUE(env->IsValid());
    ASSERT_TRUE(PutTestFont(env, 1, "Body"));
    ASSERT_TRUE(PutTestFont(env, 7, "Title"));
  }
  unsigned long SharedUsers(COutlineFont* font) {
    CSpoolDynTable<CSharedEntry>* table = env->SharedResTable();
    // The table is held through a CHolder while its entries are scanned.
    CHolder holder(table, 0, 0, nullptr, 1);
    for (unsigned long i = 0; i < table->Used(); ++i)
      if (table->Entry(i)->Subscriber() == font) return table->Entry(i)->Users();
    // A font with no entry in the table counts as 0 users.
    return 0;
  }
  CResourceEnv* env = nullptr;
};

// Damaged forms: the record cut at every field boundary (empty included), one byte too long, a
// wrong kind or version.
TEST_F(FontStyleTest, DamagedRecordsLeaveNoStyle) {
  struct SCase {
    std::string name;
    SFostSpec record;
  };
  std::vector<SCase> cases;
  // Each cut but the last two falls on a field boundary of the layout, including 88 and 92 inside
  // the float run. 103 ends inside the flags, and 105 is one zero byte too long.
  for (size_t cut : {0, 4, 8, 24, 28, 60, 76, 80, 88, 92, 96, 100, 103, 105}) {
    SFostSpec record;
    record.size = cut;
    cases.push_back({std::to_string(cut) + " bytes", record});
  }
  SFostSpec kind, version;
  kind.kind = "fosx";
  version.version = "0101";
  cases.push_back({"kind", kind});
  cases.push_back({"version", version});
  long id = 100;
  for (const SCase& c : cases) {
    ASSERT_TRUE(Put(env, "fost", id, "", FostRecord(c.record))) << c.name;
    // The non-null start value shows that CreateFromRes itself clears the pointer on failure.
    CFoStyle* style = reinterpret_cast<CFoStyle*>(1);
    EXPECT_EQ(kErrInvalidFormat, CFoStyle::CreateFromRes(style, *env, id++)) << c.name;
    EXPECT_EQ(nullptr, style) << c.name;
  }
  CFoStyle* missing = nullptr;
  // Identity 999 was never added, so the answer is not found rather than invalid format.
  EXPECT_EQ(kErrNotFound, CFoStyle::CreateFromRes(missing, *env, 999));
  EXPECT_EQ(nullptr, missing);
}

TEST_F(FontStyleTest, RecordFieldsAndTheWaysOfNamingTheFont) {
  struct SCase {
    const char* name;
    unsigned long flags;
    long styleIdentity;
    long expectedFont;  // 0: no font
  };
  // The bits 0x08 and 0x10 pick naming by name and by the style's own identity. With 0x10 the
  // style is identity 7, so font 7 is used although the record still names font 1.
  const SCase cases[] = {{"by identity", 0x04, 201, 1},
                         {"by name", 0x0C, 202, 1},
                         {"the style's own identity", 0x14, 7, 7},
                         {"no font", 0x00, 204, 0}};
  for (const SCase& c : cases) {
    SFostSpec record;
    // The expected Alpha 1, Outline 0 and IgDesc 1 below come from these extra bits.
    record.flags = c.flags | 0x22;  // alpha and ignore-descender too
    ASSERT_TRUE(Put(env, "fost", c.styleIdentity, "", FostRecord(record))) << c.name;
    CFoStyle* style = nullptr;
    ASSERT_EQ(kErrNone, CFoStyle::CreateFromRes(style, *env, c.styleIdentity)) << c.name;
    std::unique_ptr<CFoStyle> owned(style);
    EXPECT_FLOAT_EQ(24.0f, style->Trans().m00) << c.name;
    EXPECT_EQ(0xFF102030ul, style->Color().Word) << c.name;
    EXPECT_FLOAT_EQ(0.5f, style->Just().x) << c.name;
    EXPECT_FLOAT_EQ(0.25f, style->Spacing()) << c.name;
    EXPECT_FLOAT_EQ(1.5f, style->Leading()) << c.name;
    EXPECT_EQ(240ul, style->WrapWidth()) << c.name;
    EXPECT_EQ(1, style->Alpha()) << c.name;
    EXPECT_EQ(0, style->Outline()) << c.name;
    EXPECT_EQ(1, style->IgDesc()) << c.name;
    EXPECT_EQ(1, style->IsValid()) << c.name;
    // With no font, drawing still succeeds but leaves all 16 pixels of the zeroed 4x4 image at 0,
    // and the bounds are empty.
    if (!c.expectedFont) {
      EXPECT_EQ(nullptr, style->Font()) << c.name;
      char a[] = "A";
      std::unique_ptr<CImage> image = NewTestImage(appl->SpoolEnv(), 4, 4);
      FillImage(image.get(), [](unsigned long, unsigned long) { return 0ul; });
      EXPECT_EQ(kErrNone, style->Draw(a, C2Vector(1, 1), image.get())) << c.name;
      EXPECT_EQ(CPixelWords(16, 0ul), ImageWords(image.get())) << c.name;
      EXPECT_EQ(CiRect(0, 0, 0, 0), style->Bounds(a, C2Vector(1, 1))) << c.name;
      continue;
    }
    ASSERT_NE(nullptr, style->Font()) << c.name;
    EXPECT_EQ(c.expectedFont, style->Font()->ResourceRef().Identity()) << c.name;
  }
}

TEST_F(FontStyleTest, StylesCountTheirUsersOfASharedFont) {
  ASSERT_TRUE(Put(env, "fost", 300, "", FostRecord(SFostSpec())));
  CFoStyle *first = nullptr, *second = nullptr;
  ASSERT_EQ(kErrNone, CFoStyle::CreateFromRes(first, *env, 300));
  ASSERT_EQ(kErrNone, CFoStyle::CreateFromRes(second, *env, 300));
  COutlineFont* font = first->Font();
  ASSERT_EQ(font, second->Font());
  // Two styles made from the same record share one font entry, which counts 2 users.
  EXPECT_EQ(2ul, SharedUsers(font));
  {
    CFoStyle copy(*first);  // a copy takes a user of its own
    EXPECT_EQ(3ul, SharedUsers(font));
    CFoStyle assigned;
    assigned = copy;
    EXPECT_EQ(4ul, SharedUsers(font));
  }
  // Leaving the block destroys the copy and the assigned style, which returns the count to 2.
  EXPECT_EQ(2ul, SharedUsers(font));
  // Finding the current font again does not keep the lookup's extra user.
  EXPECT_EQ(kErrNone, first->SetFont(*env, 1L, 1));
  EXPECT_EQ(2ul, SharedUsers(font));
  // Replacing the font gives back the old one's user.
  EXPECT_EQ(kErrNone, first->SetFont(*env, 7L, 1));
  // After the switch to font 7, font 1 keeps only the second style's user.
  EXPECT_EQ(1ul, SharedUsers(font));
  // The failed lookup leaves the current font, identity 7, in place.
  EXPECT_EQ(kErrNotFound, first->SetFont(*env, 55L, 1));
  EXPECT_EQ(7, first->Font()->ResourceRef().Identity());
  unsigned long rowsBefore = env->SharedResTable()->Used();
  delete second;  // the last user: the font is deleted and leaves the table
  EXPECT_EQ(rowsBefore - 1, env->SharedResTable()->Used());
  delete first;
}

}  // namespace
