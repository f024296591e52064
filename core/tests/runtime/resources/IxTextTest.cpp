/*
 * Checks CIxText on "ixtx" blocks, and the CorvixErrorDesc_ message lookup that reads an errors_
 * text table. After a 24-byte header, each entry is a U16 length, the text, a NUL, and a pad byte
 * where that makes the length even. The fixture opens texts.res, and Load stores a block with Put
 * and answers the Result of a fresh CIxText. The message tests install their table through
 * appl->SetResEnv.
 */
#include "core/runtime/resources/IxText.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/status/CorvixSys.h"
#include "testsupport/ResTestSupport.h"

namespace {

class IxText : public ResFixture {
 protected:
  void SetUp() override {
    ResFixture::SetUp();
    env = Open("texts.res");
    ASSERT_TRUE(env->IsValid());
  }
  // Stores a block under identity id and answers the construction status of a text on it.
  long Load(long id, const std::string& block, unsigned long index = kIxNoIndex) {
    EXPECT_TRUE(Put(env, "ixtx", id, "", block));
    CIxText text(*env, id, index);
    return text.Result();
  }
  CResourceEnv* env = nullptr;
};

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back("text " + std::to_string(i));
  return texts;
}

}  // namespace

TEST_F(IxText, EntriesAreLengthTextNulAndPad) {
  // "OK" takes 2 + 2 + 1 = 5 bytes and gets one pad byte. "Yes" takes 2 + 3 + 1 = 6 and gets none.
  // substr(24) drops the header.
  EXPECT_EQ(CBeBytes().U16(2).Raw("OK").U8(0).U8(0).Str(), IxTextBlock(0, {"OK"}).substr(24));
  EXPECT_EQ(CBeBytes().U16(3).Raw("Yes").U8(0).Str(), IxTextBlock(0, {"Yes"}).substr(24));
}

TEST_F(IxText, BlocksAreCheckedBeforeAnyTextIsAnswered) {
  const std::string header = IxHeader("ixtx", 0).Str();
  const std::string oneEntry = IxTextBlock(0, {"abc"});
  const std::string padded = IxTextBlock(0, {"OK"});
  std::string unterminated = oneEntry;
  unterminated[24 + 2 + 3] = 'X';  // the NUL of the only entry
  std::string lengthPastEnd = oneEntry;
  lengthPastEnd[25] = 9;  // L = 9 in a block with room for 3
  // A header under 24 bytes, a 25- or 26-byte block, a wrong tag or version, a missing NUL or a
  // length past the end all fail. A final pad byte may be left off.
  struct {
    const char* what;
    std::string block;
    long status;
  } cases[] = {
      {"header only", header, kErrNone},
      {"25 bytes", header + '\0', kErrInvalidFormat},
      {"26 bytes", header + std::string(2, '\0'), kErrInvalidFormat},
      {"short of a header", header.substr(0, 20), kErrInvalidFormat},
      {"wrong tag", IxHeader("ixco", 0).Str() + oneEntry.substr(24), kErrInvalidFormat},
      {"wrong version", IxHeader("ixtx", 0, "0101").Str() + oneEntry.substr(24), kErrInvalidFormat},
      {"terminator missing", unterminated, kErrInvalidFormat},
      {"length past the end", lengthPastEnd, kErrInvalidFormat},
      {"last pad byte missing", padded.substr(0, padded.size() - 1), kErrNone},
      {"P = 1 with 9 entries", IxTextBlock(1, Numbered(9)), kErrNotEnoughEntries},
  };
  // Identities from 100 upward keep every case in a resource of its own.
  long id = 100;
  for (const auto& c : cases) EXPECT_EQ(c.status, Load(id++, c.block)) << c.what;
}

TEST_F(IxText, PlatformGroupsAndIndices) {
  // Ten texts with P = 1 make two groups of five, so item 0 is text 5 and item 4 is text 9.
  ASSERT_TRUE(Put(env, "ixtx", 1, "menu", IxTextBlock(1, Numbered(10))));
  CIxText text(*env, "menu", 0);
  ASSERT_EQ(kErrNone, text.Result());
  EXPECT_TRUE(text.IsValid());
  EXPECT_EQ(5u, text.Entries());
  EXPECT_EQ(1, text.Platforms());
  // The holder registers with the text, which Holders then counts as 1.
  CIxTxHolder holder(&text, 1);
  ASSERT_EQ(kErrNone, holder.Result());
  EXPECT_EQ(1u, text.Holders());
  EXPECT_STREQ("text 5", text.Text());  // group 1 is read
  EXPECT_STREQ("text 9", text.Text(4));
  EXPECT_EQ(0u, text.Index());  // Text(i) leaves the current item
  EXPECT_EQ(kErrNotFound, text.SetIndex(5));
  // Past the group, Text(i) answers kInvalidText, and the failed SetIndex left item 0 current.
  EXPECT_STREQ(CIxText::kInvalidText, text.Text(5));
  EXPECT_EQ(0u, text.Index());
  EXPECT_EQ(kErrNone, text.SetIndex(kIxNoIndex));
  EXPECT_STREQ(CIxText::kInvalidText, text.Text());
  EXPECT_EQ(kErrNotFound, text.SetIndex(0xFFFFFFFEul));  // no wrap-around into the table
}

TEST_F(IxText, TextsOfOneBlockAreShared) {
  ASSERT_TRUE(Put(env, "ixtx", 2, "", IxTextBlock(0, {"a", "bb"})));
  // Two local texts on identity 2 share one subscriber for the block while keeping their own
  // current items, 1 and 0.
  CIxTextLocal first(*env, 2L, 1);
  CIxTextLocal second(*env, 2L, 0);
  ASSERT_EQ(kErrNone, first.Result());
  ASSERT_EQ(kErrNone, second.Result());
  EXPECT_EQ(first.Subscriber(), second.Subscriber());
  EXPECT_STREQ("bb", first.Text());
  EXPECT_STREQ("a", second.Text());
  // Identity 3 was never stored, so the text reports kErrNotFound and is not valid.
  CIxText missing(*env, 3L, 0);
  EXPECT_EQ(kErrNotFound, missing.Result());
  EXPECT_FALSE(missing.IsValid());
}

TEST_F(IxText, StringsFallBackToTheirDefault) {
  ASSERT_TRUE(Put(env, "ixtx", 1, "strings_", IxTextBlock(0, {"zero", "one"})));
  // With a null table name, the block stored as strings_ is read. An index past it, kIxNoIndex, an
  // unknown table name or no environment at all answers the default instead.
  EXPECT_STREQ("one", CIxString("default", 1, nullptr, env).IxString());
  EXPECT_STREQ("default", CIxString("default", 2, nullptr, env).IxString());
  EXPECT_STREQ("default", CIxString("default", kIxNoIndex, nullptr, env).IxString());
  EXPECT_STREQ("default", CIxString("default", 0, "no table", env).IxString());
  EXPECT_STREQ("default", CIxString("default", 0, nullptr, nullptr).IxString());  // no default environment
  // Once the application has a resource environment, a null env argument falls back to it.
  appl->SetResEnv(env);
  EXPECT_STREQ("zero", CIxString("default", 0, nullptr, nullptr).IxString());
}

// --- Message texts of statuses ---

TEST_F(IxText, ErrorDescriptionsComeFromTheErrorsTable) {
  char buffer[kCorvixErrorDescSize];
  // No errors_ table is stored yet, so the built-in text is answered.
  EXPECT_STREQ("An unexpected error has occurred (out of memory).", CorvixErrorDesc_(9, buffer));

  // The test expects status 9 to read entry 16 and status 42 to read entry 0.
  std::vector<std::string> texts(17, "unused");
  // For status 42, %% becomes % and only the first %d takes the status. The other conversions stay
  // as written.
  texts[0] = "Generic %% failure %d (again %d) %s%n%x";
  texts[16] = "Localized: out of memory.";
  ASSERT_TRUE(Put(env, "ixtx", 1, errors_, IxTextBlock(0, texts)));
  appl->SetResEnv(env);
  struct {
    long status;
    const char* text;
  } cases[] = {
      {9, "Localized: out of memory."},
      {42, "Generic % failure 42 (again %d) %s%n%x"},
      {121, "An unexpected error occurred while updating the canvas."},  // index 37 is beyond the table
  };
  for (const auto& c : cases) EXPECT_STREQ(c.text, CorvixErrorDesc_(c.status, buffer)) << c.status;
  // Clearing the environment brings back the built-in text, which carries the code.
  appl->SetResEnv(nullptr);
  EXPECT_STREQ("An unexpected error (code 42) has occurred.", CorvixErrorDesc_(42, buffer));
}

TEST_F(IxText, ErrorDescriptionsStayInsideTheBuffer) {
  std::string longText(300, 'L');
  ASSERT_TRUE(Put(env, "ixtx", 1, errors_, IxTextBlock(0, {longText + " %d", "unused", longText})));
  appl->SetResEnv(env);
  // Eight guard bytes past the normal size, prefilled with '#', catch any write beyond
  // kCorvixErrorDescSize.
  char buffer[kCorvixErrorDescSize + 8];
  std::memset(buffer, '#', sizeof buffer);
  CorvixErrorDesc_(42, buffer);
  // The 300 Ls are cut to kCorvixErrorDescSize - 1 characters and a NUL, before " %d" is reached.
  EXPECT_EQ(std::string(kCorvixErrorDescSize - 1, 'L'), buffer);
  for (size_t i = kCorvixErrorDescSize; i < sizeof buffer; ++i) EXPECT_EQ('#', buffer[i]) << i;
  appl->SetResEnv(nullptr);
}

TEST(CorvixErrorDesc, WithoutAnApplicationAnswersTheBuiltInText) {
  // Runs outside the fixture with no application, so only the built-in texts can answer.
  ASSERT_EQ(nullptr, CAppl::Appl());
  char buffer[kCorvixErrorDescSize];
  EXPECT_STREQ("An unexpected error (code 42) has occurred.", CorvixErrorDesc_(42, buffer));
  EXPECT_STREQ("A file error has occurred (file not found).", CorvixErrorDesc_(-43, buffer));
}
