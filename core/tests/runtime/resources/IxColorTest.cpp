/*
 * Checks CIxColor against "ixco" blocks, which are an IxHeader followed by one U32 colour per
 * entry. The fixture opens colors.res for each test, and Block assembles the bytes that Put
 * stores. A CIxColor built by name or by identity then reports its construction status through
 * Result and answers Entries, Color, Index and SetIndex.
 */
#include "core/runtime/resources/IxColor.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/ResTestSupport.h"

namespace {

class IxColor : public ResFixture {
 protected:
  void SetUp() override {
    ResFixture::SetUp();
    env = Open("colors.res");
    ASSERT_TRUE(env->IsValid());
  }
  // platforms is written into the header, and each colour is appended as one U32, so two colours
  // add eight bytes after the header.
  static std::string Block(unsigned platforms, const std::vector<unsigned long>& colors) {
    CBeBytes b = IxHeader("ixco", platforms);
    for (unsigned long c : colors) b.U32(c);
    return b.Str();
  }
  CResourceEnv* env = nullptr;
};

}  // namespace

TEST_F(IxColor, ColoursAreBigEndianArgb) {
  ASSERT_TRUE(Put(env, "ixco", 1, "palette", Block(0, {0xFF804020ul, 0x00000001ul})));
  CIxColor colors(*env, "palette", 0);
  ASSERT_EQ(kErrNone, colors.Result());
  EXPECT_TRUE(colors.IsValid());
  EXPECT_EQ(2u, colors.Entries());
  // 0xFF804020 splits into A 0xFF = 255, R 0x80 = 128, G 0x40 = 64 and B 0x20 = 32.
  CImVector c = colors.Color();
  EXPECT_EQ(255u, CImVector::A_(c.Word));
  EXPECT_EQ(128u, CImVector::R_(c.Word));
  EXPECT_EQ(64u, CImVector::G_(c.Word));
  EXPECT_EQ(32u, CImVector::B_(c.Word));
  EXPECT_EQ(1u, colors.Color(1).Word);
  EXPECT_EQ(0u, colors.Color(2).Word);  // missing: transparent black, current unchanged
  // A failed SetIndex keeps the previous item, so Index stays 0 and Color() still answers the
  // first colour.
  EXPECT_EQ(kErrNotFound, colors.SetIndex(2));
  EXPECT_EQ(0u, colors.Index());
  EXPECT_EQ(0xFF804020ul, colors.Color().Word);
  // kIxNoIndex is accepted and selects nothing, after which Color() answers 0.
  EXPECT_EQ(kErrNone, colors.SetIndex(kIxNoIndex));
  EXPECT_EQ(0u, colors.Color().Word);
}

TEST_F(IxColor, BlocksAndGroups) {
  // The header's 24 bytes plus two more leave a tail shorter than one four-byte colour, so the
  // block is rejected.
  std::string twentySix = Block(0, {}) + std::string(2, '\0');
  struct {
    const char* what;
    std::string block;
    unsigned long index;
    long status;
  } cases[] = {
      {"header only, nothing selected", Block(0, {}), kIxNoIndex, kErrNone},
      {"header only, index 0", Block(0, {}), 0, kErrNotFound},
      {"26 bytes", twentySix, kIxNoIndex, kErrInvalidFormat},
      {"wrong tag", IxHeader("ixtx", 0).Str() + CBeBytes().U32(1).Str(), kIxNoIndex, kErrInvalidFormat},
      {"P = 1 with 7 colours", Block(1, {1, 2, 3, 4, 5, 6, 7}), kIxNoIndex, kErrNotEnoughEntries},
  };
  // Each case gets its own identity, counting up from 10, so no block replaces the one before it.
  long id = 10;
  for (const auto& c : cases) {
    ASSERT_TRUE(Put(env, "ixco", id, "", c.block)) << c.what;
    CIxColor colors(*env, id++, c.index);
    EXPECT_EQ(c.status, colors.Result()) << c.what;
  }

  // With P = 1 the eight colours form two groups of four, and the second group is read. So item 0
  // is stored colour 5, item 3 is colour 8, and item 4 is past the group. Seven colours cannot
  // split evenly, which gives kErrNotEnoughEntries above.
  ASSERT_TRUE(Put(env, "ixco", 2, "", Block(1, {1, 2, 3, 4, 5, 6, 7, 8})));
  CIxColor grouped(*env, 2L, 0);
  ASSERT_EQ(kErrNone, grouped.Result());
  EXPECT_EQ(4u, grouped.Entries());
  EXPECT_EQ(5u, grouped.Color().Word);  // the fifth stored colour
  EXPECT_EQ(8u, grouped.Color(3).Word);
  EXPECT_EQ(0u, grouped.Color(4).Word);
}
