/*
 * Tests of CPdProc. call_ reads entry zero of an indexed procedure text as a "fragment|symbol"
 * reference and calls that symbol with the given parameters. The typed readers pick "key=value"
 * lines from the following entries, taking a default and a required flag. PdProcTest adds Text,
 * which stores lines under an identity and keeps the opened CIxText objects until its TearDown.
 * TearDown drops them before the base fixture deletes the resource environment they read from.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime/code/PdProc.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/runtime/code/FragmentTestSupport.h"

namespace {

class PdProcTest : public FragmentFixture {
 protected:
  // A procedure text of those lines under the identity and the name "text<identity>".
  CIxText* Text(long identity, const std::vector<std::string>& lines) {
    std::string name = "text" + std::to_string(identity);
    EXPECT_TRUE(PutText(name.c_str(), identity, lines));
    // The opened text is kept by the fixture, so the returned pointer stays valid for the whole
    // test.
    texts.emplace_back(new CIxText(*env, identity, kIxNoIndex));
    EXPECT_EQ(kErrNone, texts.back()->Result());
    return texts.back().get();
  }
  void TearDown() override {
    // The texts are cleared first because they refer to env, which the base TearDown deletes.
    texts.clear();
    FragmentFixture::TearDown();
  }

  std::vector<std::unique_ptr<CIxText>> texts;
};

}  // namespace

TEST_F(PdProcTest, CallingResolvesEntryZero) {
  ASSERT_TRUE(CopyFixture("fragfull", "code1\\fragfull.dll"));
  ASSERT_EQ(kErrNone, UseSearchPath({"code1"}));
  struct {
    std::vector<std::string> lines;
    long status;
  } cases[] = {
      {{}, kErrNotEnoughEntries},
      {{""}, 0},
      {{"fragfull|NULL"}, 0},
      {{"NULL"}, kErrInvalidFormat},
      {{"fragfull|" + std::string(32, 's')}, kErrTooManyEntries},
      {{"nowhere|Probe"}, kErrFileNotFound},
  };
  // Each case gets a fresh identity, so each text is a new resource.
  long identity = 700;
  CCFEntryParms parms;
  for (const auto& c : cases) {
    // No lines gives kErrNotEnoughEntries. An empty entry, or a "NULL" symbol, succeeds without
    // loading. Malformed references fail as ParseRef does, and an unknown fragment is
    // kErrFileNotFound.
    EXPECT_EQ(c.status, CPdProc::call_(*Text(identity, c.lines), &parms)) << identity;
    ++identity;
  }
  EXPECT_EQ("", Log());  // none of these loaded the fragment

  EXPECT_EQ(kErrNotFound, CPdProc::call_(*Text(710, {"fragfull|Missing"}), &parms));
  // "Twice" is a 'proc', so call_, which expects another class, gets kErrUnexpectedType. Only this
  // pair of calls loads the fragment.
  EXPECT_EQ(kErrUnexpectedType, CPdProc::call_(*Text(711, {"fragfull|Twice"}), &parms));  // a 'proc'
  EXPECT_EQ("fragfull:entry", Log());

  // Without a fragment system even a NULL symbol cannot be judged; an empty entry still can.
  CIxText* nullText = Text(712, {"fragfull|NULL"});
  CIxText* emptyText = Text(713, {""});
  appl.SetFragmentSys(nullptr);
  system = nullptr;
  // A "NULL" symbol still needs a fragment system to be resolved, while an empty entry 0 is
  // settled before any system is asked.
  EXPECT_EQ(kErrNoFragmentSystem, CPdProc::call_(*nullText, &parms));
  EXPECT_EQ(kErrNone, CPdProc::call_(*emptyText, &parms));
}

TEST_F(PdProcTest, TheProcedureReadsEachTypedParameterOfItsText) {
  ASSERT_TRUE(CopyFixture("fragfull", "code2\\fragfull.dll"));
  ASSERT_EQ(kErrNone, UseSearchPath({"code1", "code2"}));
  ASSERT_TRUE(PutText("probe", 720,
                      {"fragfull|Probe", "i16=-5", "u16=65535", "i32=0x10", "u32=4294967295", "real=2.5",
                       "lreal=-1e300", "flag=yes", "text=hello, world "}));
  CPdProbe probe = {};
  // The parameters carry 77 and the probe's address. The expectations show that Probe answers with
  // the 77 and fills the probe from the text's typed lines.
  CCFEntryParms parms(0, 77, reinterpret_cast<intptr_t>(&probe), 0, 0, 0);
  EXPECT_EQ(77, CPdProc::call_(*env, "probe", &parms));
  // An unknown text name fails before any call, which is why probe.calls ends at 2.
  EXPECT_NE(kErrNone, CPdProc::call_(*env, "no such text", &parms));
  EXPECT_EQ(77, CPdProc::call_(*env, 720L, &parms));
  EXPECT_EQ(2, probe.calls);
  for (long status : probe.statuses) EXPECT_EQ(kErrNone, status);
  EXPECT_EQ(-5, probe.i16);
  EXPECT_EQ(65535, probe.u16);
  EXPECT_EQ(16, probe.i32);
  EXPECT_EQ(4294967295ul, probe.u32);
  EXPECT_EQ(2.5f, probe.real);
  EXPECT_EQ(-1e300, probe.lreal);
  EXPECT_EQ(1, probe.flag);
  // The text value keeps its comma and trailing space.
  EXPECT_STREQ("hello, world ", probe.text);
}

TEST_F(PdProcTest, IntegerAndRealReaders) {
  CIxText& text = *Text(730, {"", "sizes=4", "size=12", "size=15", "octal=010", "hex=0x10", "neg=-5", "trail=12abc",
                              "blank=", "bad=abc", "big=4294967295", "minus=-1", "pi= 3.25", "e=-2.5e-3"});
  struct {
    const char* key;
    unsigned char required;
    long status;
    // Key matching is whole-word, and the first matching line wins. "sizes" is skipped, "size=12"
    // beats "size=15", and "siz" matches nothing. A missing key gives the default, or kErrNotFound
    // when it is required. An empty value gives the default even when required. "0x" and
    // leading-zero prefixes read as hex and octal. "12abc" reads 12, "abc" falls back to the
    // default, and an empty key is kErrInvalidParameter.
    long value;  // with the default -99
  } longCases[] = {
      {"size", 0, 0, 12},       {"siz", 0, 0, -99},        {"siz", 1, kErrNotFound, -99},
      {"octal", 0, 0, 8},       {"hex", 0, 0, 16},         {"neg", 0, 0, -5},
      {"trail", 0, 0, 12},      {"blank", 1, 0, -99},      {"bad", 0, 0, -99},
      {"", 0, kErrInvalidParameter, -99},
  };
  for (const auto& c : longCases) {
    long out = 0;
    EXPECT_EQ(c.status, CPdProc::int32_(text, c.key, out, -99, c.required)) << c.key;
    EXPECT_EQ(c.value, out) << c.key;
  }

  short s = 0;
  EXPECT_EQ(kErrNone, CPdProc::int16_(text, "neg", s, 1, 1));
  EXPECT_EQ(-5, s);
  unsigned long u = 0;
  EXPECT_EQ(kErrNone, CPdProc::uint32_(text, "big", u, 1, 1));
  EXPECT_EQ(4294967295ul, u);
  // A negative value is taken as its unsigned bits.
  EXPECT_EQ(kErrNone, CPdProc::uint32_(text, "minus", u, 1, 1));  // the bits of -1
  EXPECT_EQ(0xFFFFFFFFul, u);
  unsigned short us = 0;
  EXPECT_EQ(kErrNone, CPdProc::uint16_(text, "octal", us, 1, 1));
  EXPECT_EQ(8, us);

  float f = 0;
  // Leading blanks before a real value are accepted, and an empty value gives the default.
  EXPECT_EQ(kErrNone, CPdProc::real_(text, "pi", f, -1.0f, 1));
  EXPECT_EQ(3.25f, f);
  EXPECT_EQ(kErrNone, CPdProc::real_(text, "blank", f, -1.0f, 1));
  EXPECT_EQ(-1.0f, f);
  double d = 0;
  EXPECT_EQ(kErrNone, CPdProc::lreal_(text, "e", d, 0, 1));
  EXPECT_EQ(-2.5e-3, d);
}

TEST_F(PdProcTest, KeysMatchWholeAndALineOfTheKeyAloneIsInvalid) {
  CIxText& text = *Text(740, {"", "size", "size=3", "count=1"});
  long out = 0;
  // The bare "size" line comes before "size=3" and makes the read kErrInvalidFormat with the
  // default, even though the key is not required.
  EXPECT_EQ(kErrInvalidFormat, CPdProc::int32_(text, "size", out, -1, 0));
  EXPECT_EQ(-1, out);
  EXPECT_EQ(kErrNone, CPdProc::int32_(text, "count", out, -1, 0));
  EXPECT_EQ(1, out);
  EXPECT_EQ(kErrNone, CPdProc::int32_(text, "coun", out, -1, 0));
  EXPECT_EQ(-1, out);

  // Entry zero is not read as a key line, so a required key in a one-entry text is kErrNotFound.
  // An empty text is kErrInvalidParameter.
  EXPECT_EQ(kErrNotFound, CPdProc::int32_(*Text(741, {"frag|proc"}), "size", out, -1, 1));
  EXPECT_EQ(kErrInvalidParameter, CPdProc::int32_(*Text(742, {}), "size", out, -1, 0));
}

TEST_F(PdProcTest, FlagReaderTakesExactlyEightWords) {
  CIxText& text = *Text(750, {"", "a=yes", "b=off", "c=1", "d=false", "e=True", "f=yes ", "g=", "h=maybe", "i=on"});
  struct {
    const char* key;
    long status;
    unsigned char value;  // with the default 5
  } cases[] = {{"a", 0, 1}, {"b", 0, 0}, {"c", 0, 1}, {"d", 0, 0}, {"i", 0, 1}, {"e", kErrInvalidFormat, 5},
               {"f", kErrInvalidFormat, 5}, {"g", 0, 5}, {"h", kErrInvalidFormat, 5}, {"z", 0, 5}};
  for (const auto& c : cases) {
    unsigned char out = 0;
    EXPECT_EQ(c.status, CPdProc::flag_(text, c.key, out, 5, 0)) << c.key;
    EXPECT_EQ(c.value, out) << c.key;
  }
}

TEST_F(PdProcTest, StringReaderBoundsValuesAndDefaults) {
  const std::string fits(255, 'v'), tooLong(256, 'w');
  CIxText& text = *Text(760, {"", "fits=" + fits, "long=" + tooLong, "empty="});
  // kStringSize leaves room for 255 characters plus the terminator.
  char out[CPdProc::kStringSize];
  EXPECT_EQ(kErrNone, CPdProc::string_(text, "fits", out, "default", 1));
  EXPECT_EQ(fits, out);
  // A value too long for the buffer gives kErrTooManyEntries and leaves the default in place. An
  // empty value also yields the default.
  EXPECT_EQ(kErrTooManyEntries, CPdProc::string_(text, "long", out, "default", 1));
  EXPECT_STREQ("default", out);
  EXPECT_EQ(kErrNone, CPdProc::string_(text, "empty", out, "default", 1));
  EXPECT_STREQ("default", out);
  const std::string longDefault(300, 'd');
  EXPECT_EQ(kErrNone, CPdProc::string_(text, "missing", out, longDefault.c_str(), 0));
  // A default longer than the buffer is cut to 255 characters rather than refused.
  EXPECT_EQ(std::string(255, 'd'), out);
}
