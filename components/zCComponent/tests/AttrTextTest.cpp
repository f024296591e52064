/*
 * Tests how components are written to and read from attribute texts: SaveComp and RestoreComp for
 * one component, SaveList and RestoreList for lists of blocks, and zKeySearch's key search and
 * embedded binary headers. The AttrText fixture registers TestComp's class procedure for each
 * test, so restores can create components by class name, and afterward it checks that every
 * TestComp made was destroyed. Damaged inputs sit in CGuardedBytes buffers that end at an
 * inaccessible page, so a read past a text's end cannot go unseen. The expected results state
 * which fields a damaged text may still set and which status it returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestComponents.h"
#include "components/zCComponent/zCCompList.h"
#include "components/zCComponent/zKeySearch.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/GuardedBytes.h"

namespace {

// A text in a buffer of exactly its own size, writable, without a NUL after it.
std::vector<char> Text(const std::string& s) { return std::vector<char>(s.begin(), s.end()); }

std::string Embedded(const std::string& name, const std::string& data) {
  // For example, Embedded("n", "x;y") is the 14-character header "%%ebedded%n%3%", a NUL, then
  // x;y; the size field counts only the data bytes.
  return "%%ebedded%" + name + "%" + std::to_string(data.size()) + "%" + std::string(1, '\0') + data;
}

class AttrText : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(0, TestComp::live); }
  ScopedClass testClass{kTestCompClass, kTestCompClass, TestComp::ClassProc};
};

TEST_F(AttrText, BaseComponentSavesItsIdentifierBetweenTheMarkers) {
  TestOne bare;
  bare.SetOid(7);
  zCMem out;
  // The preset text shows that SaveComp replaces the buffer's contents rather than appending to
  // them.
  out.FromCString("old");
  ASSERT_EQ(kErrNone, zCComponent::SaveComp(out, &bare));
  // One block: "!Begin!", each level's text ending in ";;" (here only the base level with the
  // oid), "!!", "!End!" and a NUL, 36 bytes in all.
  EXPECT_EQ(std::string("!Begin!zCComponent::oid::7;;!!!End!\0", 36), std::string(out.GetMem(), out.Size()));
}

TEST_F(AttrText, ComponentRoundTripPassesOverEmbeddedDataThatLooksLikeText) {
  TestComp original;
  original.SetOid(-42);
  original.name = "first name";
  // The blob holds ";;", "!End!", a NUL and key-like text, so restore has to step over it by its
  // embedded size rather than read it as text.
  original.blob = std::string("a;b;;!End!\0zCTestComp::name::x;count::9;", 40);
  original.count = 123;
  zCMem out;
  ASSERT_EQ(kErrNone, zCComponent::SaveComp(out, &original));

  TestComp copy;
  // RestoreComp takes a writable buffer, so a copy is handed over and compared with the saved
  // bytes afterward.
  std::vector<char> text(out.GetMem(), out.GetMem() + out.Size());
  ASSERT_EQ(kErrNone, zCComponent::RestoreComp(text.data(), static_cast<unsigned long>(text.size()), &copy));
  EXPECT_EQ(-42, copy.Oid());
  EXPECT_EQ(original.name, copy.name);
  EXPECT_EQ(original.blob, copy.blob);
  EXPECT_EQ(123, copy.count);
  EXPECT_EQ(std::vector<char>(out.GetMem(), out.GetMem() + out.Size()), text);  // the text is given back as it was
}

// Damaged forms of a component text, each in a buffer that ends where an inaccessible page begins.
TEST_F(AttrText, MalformedTextsRestoreWhatIsSoundAndReadNothingBeyondTheText) {
  struct Case {
    const char* what;
    std::string text;
    long status;
    const char* name;
    long count;
    long oid;
  };
  const std::string base = "zCComponent::oid::5;;!!";
  // The target starts as name "keep", count 1 and oid 0. A text that lacks a marker or a level's
  // ";;", or whose embedded size runs past the text, answers 0 and changes nothing. An empty value
  // leaves only its own field alone. A refused value or an unreadable header returns its status
  // before the base level sets the oid. Only the first block is read.
  const Case cases[] = {
      {"complete", "!Begin!zCTestComp::name::n;count::2;;" + base + "!End!", 0, "n", 2, 5},
      {"no begin", "zCTestComp::name::n;;" + base + "!End!", 0, "keep", 1, 0},
      {"no end", "!Begin!zCTestComp::name::n;;" + base, 0, "keep", 1, 0},
      {"end before begin", "!End!!Begin!zCTestComp::name::n;;" + base, 0, "keep", 1, 0},
      {"empty value", "!Begin!zCTestComp::name::;count::3;;" + base + "!End!", 0, "keep", 3, 5},
      {"level without ;;", "!Begin!zCTestComp::name::n;count::3;!End!", 0, "keep", 1, 0},
      {"refused value", "!Begin!zCTestComp::name::fail;;" + base + "!End!", 8, "keep", 1, 0},
      {"cut embedded size", "!Begin!zCTestComp::blob::%%ebedded%bin%99%" + std::string(1, '\0') + "ab;count::4;;" +
                                base + "!End!",
       0, "keep", 1, 0},
      {"embedded header without NUL", "!Begin!zCTestComp::blob::%%ebedded%bin%2%xy;count::4;;" + base + "!End!",
       kErrNotFound, "keep", 1, 0},
      {"level only in the next block", "!Begin!" + base + "!End!" + std::string(1, '\0') +
                                           "!Begin!zCTestComp::name::other;;" + base + "!End!",
       0, "keep", 1, 5},
      {"embedded size 0", "!Begin!zCTestComp::blob::" + Embedded("bin", "") + ";count::4;;" + base + "!End!", 0,
       "keep", 4, 5},
      {"embedded size 1", "!Begin!zCTestComp::blob::" + Embedded("bin", "z") + ";count::4;;" + base + "!End!", 0,
       "keep", 4, 5},
      {"embedded size at its largest", "!Begin!zCTestComp::blob::%%ebedded%bin%4294967295%" +
                                           std::string(1, '\0') + "ab;count::4;;" + base + "!End!",
       0, "keep", 1, 0},
      {"embedded size beyond 32 bits", "!Begin!zCTestComp::blob::%%ebedded%bin%4294967296%" +
                                           std::string(1, '\0') + "ab;count::4;;" + base + "!End!",
       kErrNotFound, "keep", 1, 0},
  };
  // A sound text cut anywhere (at each of its fields too) restores nothing: its end is missing.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  const std::string whole = cases[0].text;
  // Prefix lengths run from 0 (an empty text) to one byte short of the whole.
  for (size_t at = 0; at < whole.size(); ++at) all.push_back({"cut", whole.substr(0, at), 0, "keep", 1, 0});
  for (const Case& c : all) {
    TestComp target;
    target.name = "keep";
    target.count = 1;
    // The buffer ends right at the guard page, so restore must stay within Length() bytes.
    CGuardedBytes text(c.text);
    ASSERT_TRUE(text.IsValid());
    EXPECT_EQ(c.status, zCComponent::RestoreComp(text.Data(), text.Length(), &target))
        << c.what << " " << c.text.size();
    EXPECT_EQ(c.name, target.name) << c.what;
    EXPECT_EQ(c.count, target.count) << c.what;
    EXPECT_EQ(c.oid, target.Oid()) << c.what;
  }
}

TEST_F(AttrText, ListOfThreeEffectsRestoresEveryBlockWithOneUserEach) {
  zCCompList saved;
  for (long i = 1; i <= 3; ++i) {
    TestComp* effect = new TestComp;
    effect->SetOid(i);
    effect->name = "effect " + std::to_string(i);
    // A two-byte blob of a NUL and ';' checks that list blocks keep binary data intact.
    effect->blob = std::string("\0;", 2);
    ASSERT_EQ(kErrNone, saved.AddComp(effect));
  }
  zCMem out;
  ASSERT_EQ(kErrNone, zCComponent::SaveList(out, saved));
  zCMem untouched;
  zCCompList empty;
  EXPECT_EQ(kErrNone, zCComponent::SaveList(untouched, empty));
  EXPECT_EQ(0ul, untouched.Size());

  zCCompList restored;
  ASSERT_EQ(kErrNone, zCComponent::RestoreList(out.GetMem(), out.Size(), restored));
  ASSERT_EQ(3ul, restored.Count());
  for (unsigned long i = 0; i < 3; ++i) {
    TestComp* effect = static_cast<TestComp*>(restored[i]);
    EXPECT_EQ(static_cast<long>(i + 1), effect->Oid());
    EXPECT_EQ("effect " + std::to_string(i + 1), effect->name);
    EXPECT_EQ(std::string("\0;", 2), effect->blob);
    // One user each means the restored list holds the only reference to every component.
    EXPECT_EQ(1ul, effect->ShareCount());
  }
}

// The result is exactly length characters long; LongName(135) is "zC" plus 133 'L's. length must
// be at least 2.
std::string LongName(unsigned long length) { return "zC" + std::string(length - 2, 'L'); }

long LongNameProc(const zCCompMsg& message, char*& result) {
  if (message.msgCode == kMsgClassName) return zCComponent::AnswerClassName(message, LongName(135).c_str());
  if (message.msgCode == kMsgCreate && message.msgClass == 'long') result = reinterpret_cast<char*>(new TestComp);
  return 0;
}

long RefusesCreation(const zCCompMsg& message, char*&) {
  if (message.msgCode == kMsgClassName) return zCComponent::AnswerClassName(message, "zCRefused");
  return message.msgCode == kMsgCreate && message.msgClass == 'rfsd' ? 13 : 0;
}

TEST_F(AttrText, ListBlocksOfUnknownOrOverlongClassesAreSkippedAndErrorsFreeWhatWasMade) {
  ScopedClass longClass('long', 'long', LongNameProc);
  ScopedClass refused('rfsd', 'rfsd', RefusesCreation);
  const std::string nul(1, '\0');
  const std::string good = "!Begin!zCTestComp::name::g;;zCComponent::oid::1;;!!!End!";
  struct Case {
    const char* what;
    std::string text;
    long status;
    unsigned long restored;
  };
  // Blocks are separated by one or more NULs. A block of an unknown class, or one whose name has
  // 136 characters, is skipped, while 135 characters still restore. An empty class name stops the
  // list with kErrInvalidFormat. A refused creation or restore stops the list with its status but
  // keeps the blocks already restored.
  const Case cases[] = {
      {"unknown class", "!Begin!zCNobody::x::1;;!End!" + nul + good + nul, 0, 1},
      {"135-character class", "!Begin!" + LongName(135) + "::oid::1;;!End!" + nul + good, 0, 2},
      {"136-character class", "!Begin!" + LongName(136) + "::oid::1;;!End!" + nul + good, 0, 1},
      {"empty class name", "!Begin!::oid::1;;!End!" + nul + good, kErrInvalidFormat, 0},
      {"ends right after !End!", good, 0, 1},
      {"several NULs between blocks", good + nul + nul + nul + good, 0, 2},
      {"creation refused", good + nul + "!Begin!zCRefused::;;!End!", 13, 1},
      {"restore refused", good + nul + "!Begin!zCTestComp::name::fail;;!End!", 8, 1},
      {"no markers", "zCTestComp::name::g;;", 0, 0},
  };
  for (const Case& c : cases) {
    zCCompList list;
    CGuardedBytes text(c.text);
    ASSERT_TRUE(text.IsValid());
    EXPECT_EQ(c.status, zCComponent::RestoreList(text.Data(), text.Length(), list))
        << c.what;
    EXPECT_EQ(c.restored, list.Count()) << c.what;
    // live equals the restored count, so components made for skipped or failing blocks were
    // destroyed.
    EXPECT_EQ(static_cast<int>(c.restored), TestComp::live) << c.what;
  }
}

TEST(zKeySearch, FindsKeysUpToTheLimitAndPassesOverEmbeddedBlocks) {
  std::string s = "ab;" + Embedded("n", "x;y") + ";cd;";
  std::vector<char> text = Text(s);
  // s is "ab;", a 14-byte header, a NUL, "x;y", then ";cd;": 25 bytes, with the ';' after the data
  // at offset 21 and the one inside the data at 19.
  zKeySearch cursor(text.data(), static_cast<unsigned long>(text.size()));
  unsigned long found = 99;
  ASSERT_NE(nullptr, cursor.FindKey(";", found));
  EXPECT_EQ(2ul, found);
  cursor.SetOffset(3);
  ASSERT_NE(nullptr, cursor.FindKey(";", found));
  EXPECT_EQ(s.size() - 4, found);  // the ';' inside the data is passed over
  found = 99;
  // With a limit of 5, the "cd" at offset 22 is out of reach and found keeps its value.
  EXPECT_EQ(nullptr, cursor.FindKey("cd", found, 5));
  EXPECT_EQ(99ul, found);
  EXPECT_EQ(nullptr, cursor.FindKey("", found));
  cursor.SetOffset(1000);
  // An offset past the end is held at the text size, where Current() has no byte to point at.
  EXPECT_EQ(text.size(), cursor.Offset());
  EXPECT_EQ(nullptr, cursor.Current());
}

TEST(zKeySearch, EmbeddedHeadersAreWrittenAndReadWithinTheirBuffers) {
  char header[20];
  ASSERT_EQ(kErrNone, zKeySearch::MakeEmbedString(header, sizeof header, "pic", 1234));
  // The 19 characters plus a NUL fill the 20-byte buffer exactly; "picture" would need 23 bytes.
  EXPECT_STREQ("%%ebedded%pic%1234%", header);
  EXPECT_EQ(kErrBufferSize, zKeySearch::MakeEmbedString(header, sizeof header, "picture", 1234));

  struct Case {
    const char* what;
    std::string text;
    unsigned long nameSize;
    long status;
    unsigned long size;
  };
  // "data cut" drops the last data byte of the 21-byte text; "name too long" needs 8 bytes for
  // "picture" with its NUL but gets only 7.
  const Case cases[] = {
      {"complete", Embedded("pic", "abcd"), 8, 0, 4},
      {"data cut", Embedded("pic", "abcd").substr(0, 20), 8, kErrNotFound, 0},
      {"name too long", Embedded("picture", "ab"), 7, kErrBufferSize, 0},
      {"no size", "%%ebedded%pic%%" + std::string(1, '\0'), 8, kErrNotFound, 0},
      {"size beyond 32 bits", "%%ebedded%p%99999999999%" + std::string(1, '\0'), 8, kErrNotFound, 0},
      {"other text", "%%embedded%pic%1%", 8, kErrNotFound, 0},
  };
  for (const Case& c : cases) {
    CGuardedBytes text(c.text);
    ASSERT_TRUE(text.IsValid());
    // The preset name, size and data show that each failure writes size 0 and a null data pointer.
    char name[8] = "garbage";
    unsigned long size = 77;
    char* data = text.Data();
    EXPECT_EQ(c.status, zKeySearch::GetEmbedInfo(text.Data(), text.Length(), name, c.nameSize, size, data))
        << c.what;
    EXPECT_EQ(c.size, size) << c.what;
    if (c.status == 0) {
      EXPECT_STREQ("pic", name);
      EXPECT_EQ(std::string("abcd"), std::string(data, size));
    } else {
      EXPECT_EQ(nullptr, data) << c.what;
    }
  }
}

}  // namespace
