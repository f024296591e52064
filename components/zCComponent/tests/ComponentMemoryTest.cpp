/*
 * Unit tests of the component memory helpers: zCMem buffers (resizing, text and data appends,
 * compare, copy and fill), zCDynTable growth and removal, and zCSharedBase user counting with
 * Delete.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "components/zCComponent/zCMem.h"
#include "components/zCComponent/zCSharedBase.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

std::string Bytes(const zCMem& m) { return std::string(m.GetMem(), m.Size()); }

TEST(zCMem, ResizeKeepsOldBytesAndZeroesExactlyTheNewOnes) {
  zCMem m(4);
  std::memcpy(m.GetMem(), "\x01\x02\x03\x04", 4);
  char* before = m.GetMem();
  EXPECT_EQ(1, m.Resize(4, 1, 1));
  EXPECT_EQ(before, m.GetMem());  // same size: untouched

  ASSERT_EQ(1, m.Resize(8, 1, 1));
  EXPECT_EQ(std::string("\x01\x02\x03\x04\0\0\0\0", 8), Bytes(m));
  ASSERT_EQ(1, m.Resize(2, 1, 1));
  ASSERT_EQ(1, m.Resize(3, 1, 1));
  // Shrinking to 2 and then growing to 3 leaves a zero at byte 2, not the 0x03 that stood there
  // before.
  EXPECT_EQ(std::string("\x01\x02\0", 3), Bytes(m));

  // Size 0 frees the block but leaves the buffer valid, and doing it twice is accepted.
  EXPECT_EQ(1, m.Resize(0, 1, 0));
  EXPECT_EQ(nullptr, m.GetMem());
  EXPECT_EQ(0ul, m.Size());
  EXPECT_EQ(1, m.IsValid());
  EXPECT_EQ(1, m.Resize(0, 1, 0));

  zCMem zeroed(5, 1);
  EXPECT_EQ(std::string(5, '\0'), Bytes(zeroed));
}

TEST(zCMem, TextAppendsKeepOneTerminatingNulButDataAppendsKeepTheOldOne) {
  struct Case {
    const char* first;
    const char* appended;
    const char* expected;
    unsigned long size;
  };
  // Each size counts one NUL: "abc" takes 4, "ab" + "cd" takes 5, and appending "" leaves 3.
  const Case cases[] = {{nullptr, "abc", "abc", 4}, {"ab", "cd", "abcd", 5}, {"ab", "", "ab", 3}};
  for (const Case& c : cases) {
    zCMem m;
    if (c.first) {
      ASSERT_EQ(1, m.FromCString(c.first));
    }
    ASSERT_EQ(1, m.AppendFromCString(c.appended));
    EXPECT_STREQ(c.expected, m.GetMem());
    EXPECT_EQ(c.size, m.Size());
  }

  zCMem m;
  m.FromCString("ab");
  ASSERT_EQ(1, m.AppendData("\x07\x08", 2, "z"));
  // "ab" keeps its NUL (3 bytes), then come the 2 data bytes, then "z" with its own NUL: 7 in all.
  EXPECT_EQ(std::string("ab\0\x07\x08z\0", 7), Bytes(m));
  ASSERT_EQ(1, m.AppendData(nullptr, 0, nullptr));
  EXPECT_EQ(7ul, m.Size());
}

TEST(zCMem, CompareIsUnsignedAndCopyAllowsOverlap) {
  EXPECT_EQ(0, zCMem::Compare("abc", "abc", 3));
  EXPECT_EQ(0, zCMem::Compare("a", "b", 0));
  // Bytes compare as unsigned, so 0x80 sorts above 0x7f.
  EXPECT_EQ(1, zCMem::Compare("\x80", "\x7f", 1));
  EXPECT_EQ(-1, zCMem::Compare("ab\x01", "ab\xff", 3));

  char text[] = "abcdef";
  zCMem::Copy(text + 2, text, 4);
  // The copy behaves like memmove: moving "abcd" two places right over itself gives "ababcd".
  EXPECT_STREQ("ababcd", text);
  unsigned long words[2] = {0, 0};
  zCMem::Set(words, 0xA1B2C3D4ul, sizeof words);
  EXPECT_EQ(0xA1B2C3D4ul, words[1]);
}

TEST(zCDynTable, GrowsByTheLargerOfStepAndShortfallAndNeverWithoutAStep) {
  zCDynTable<long> fixed(0);
  // With a step of 0 the table cannot grow, so Append answers 0 and adds nothing.
  EXPECT_EQ(0, fixed.Append(1));
  EXPECT_EQ(0ul, fixed.Count());

  zCDynTable<long> table(4);
  ASSERT_EQ(1, table.Append(7));
  EXPECT_EQ(4ul, table.Capacity());
  ASSERT_EQ(1, table.Append(8, 9));  // shortfall 6 > step 4
  EXPECT_EQ(10ul, table.Capacity());
  // The second argument is a count: one 7 plus nine 8s make 1 + 9 = 10 entries.
  EXPECT_EQ(10ul, table.Count());
  // A value that lies inside the table survives the move of its block.
  ASSERT_EQ(1, table.Append(table[0]));
  EXPECT_EQ(7, table[10]);

  table.RemoveAt(0, 0);
  EXPECT_EQ(8, table[0]);
  EXPECT_EQ(10ul, table.Count());
  table.RemoveAt(9, 1);
  // Removing with 1 as the second argument brings the capacity down to the 9 entries left.
  EXPECT_EQ(9ul, table.Capacity());
  EXPECT_EQ(8, table[8]);
}

// Counts its live instances.
class Shared : public zCSharedBase {
 public:
  static int live;
  Shared() { ++live; }
  ~Shared() override { --live; }
};
int Shared::live = 0;

TEST(zCSharedBase, DeleteGoesWithTheLastUserAndRefusesAnObjectWithoutUsers) {
  Shared* object = new Shared;
  ASSERT_NE(nullptr, object);
  // An object without users is refused and stays alive.
  EXPECT_EQ(kErrInvalidParameter, zCSharedBase::Delete(object));
  EXPECT_EQ(1, Shared::live);

  object->AddUser();
  object->AddUser();
  EXPECT_EQ(kErrNone, zCSharedBase::Delete(object));
  EXPECT_EQ(1ul, object->ShareCount());
  EXPECT_EQ(1, Shared::live);
  object->AddUser();
  object->DeleteUser();
  EXPECT_EQ(1ul, object->ShareCount());
  EXPECT_EQ(kErrNone, zCSharedBase::Delete(object));
  EXPECT_EQ(0, Shared::live);
  EXPECT_EQ(kErrNone, zCSharedBase::Delete(nullptr));
}

}  // namespace
