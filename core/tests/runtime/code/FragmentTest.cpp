/*
 * Tests of code fragment loading. The first cases cover the static reference parsing and name
 * checks of CFragmentSys and CFragment. The rest run on the FragmentFixture's temporary
 * application tree and cover loading fixture libraries along a search path stored as an indexed
 * text, resolving symbols, keeping loads inside the application's folders, linking messages and
 * release order. Each fixture case places a library with CopyFixture before calling UseSearchPath,
 * because the system only looks through the folders of its current search path text. Log reads
 * back the QELV_FRAGMENT_LOG variable, where the expectations look for "name:entry" and
 * "name:exit" words to tell whether, and in which order, a library's entry and exit code ran.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/runtime/code/FragmentTestSupport.h"

namespace {

// Function type the test uses to call the fixture's "Twice" export; given 21 it returns 42.
typedef long (*CTwiceProc)(long);

// Empty subclass so these cases get their own suite name while sharing FragmentFixture's setup and
// teardown.
class FragmentTest : public FragmentFixture {};

}  // namespace

// The cases fix the order of ParseRef's checks. A reference of 64 characters or more gives
// kErrInvalidFormat before the parts are measured, while 63 gives kErrTooManyEntries from its
// 61-character symbol. A reference without '|', or shorter than 3 characters, is
// kErrInvalidFormat. An empty part on either side of '|' gives kErrNotFound. Each part may hold at
// most 31 characters. A second '|' ends the symbol, so "frag|sym|rest" yields "sym".
TEST(FragmentRef, ParseRefSplitsAndBoundsTheTwoParts) {
  // part31 and part32 sit on either side of the 31-character limit of each part.
  const std::string part31(31, 'f'), part32(32, 'f');
  struct {
    std::string reference;
    long status;
    const char* fragment;
    const char* symbol;
  } cases[] = {
      {"ui|NULL", 0, "ui", "NULL"},
      {"ui|", kErrNotFound, "", ""},
      {"|abc", kErrNotFound, "", ""},
      {"NULL", kErrInvalidFormat, "", ""},
      {"ab", kErrInvalidFormat, "", ""},
      {"|x", kErrInvalidFormat, "", ""},
      {"frag|sym|rest", 0, "frag", "sym"},
      {part31 + "|s", 0, part31.c_str(), "s"},
      {part32 + "|s", kErrTooManyEntries, "", ""},
      {"f|" + part31, 0, "f", part31.c_str()},
      {"f|" + part32, kErrTooManyEntries, "", ""},
      {"f|" + std::string(61, 's'), kErrTooManyEntries, "", ""},  // 63 characters
      {std::string(30, 'f') + "|" + std::string(33, 's'), kErrInvalidFormat, "", ""},  // 64 characters
  };
  for (const auto& c : cases) {
    // Both buffers start as "x", so the expected empty strings prove that ParseRef clears them on
    // every failing case.
    char fragment[32] = "x", symbol[32] = "x";
    EXPECT_EQ(c.status, CFragmentSys::ParseRef(c.reference.c_str(), fragment, symbol)) << c.reference;
    EXPECT_STREQ(c.fragment, fragment) << c.reference;
    EXPECT_STREQ(c.symbol, symbol) << c.reference;
  }
}

TEST(FragmentRef, ResolvingReferencesWithoutLoadingAnything) {
  // The output starts as a non-null value so that the reset to nullptr can be seen. Passing
  // nullptr as the system shows that a "NULL" symbol, an empty reference and malformed references
  // are all judged without loading anything.
  char* symbol = reinterpret_cast<char*>(1);
  EXPECT_EQ(kErrHandled, CFragmentSys::ResolveFromSRT(symbol, "ui|NULL", 'e_bu', nullptr));
  EXPECT_EQ(nullptr, symbol);
  EXPECT_EQ(kErrNone, CFragmentSys::ResolveFromSRT(symbol, "", 'e_bu', nullptr));
  EXPECT_EQ(kErrInvalidFormat, CFragmentSys::ResolveFromSRT(symbol, "NULL", 'e_bu', nullptr));
  EXPECT_EQ(kErrNotFound, CFragmentSys::ResolveFromSRT(symbol, "ui|", 'e_bu', nullptr));
}

// CheckName accepts only bare names of 1 to 31 characters. Backslash, slash, a drive colon, "..",
// the reference separator '|' and a tab each give kErrInvalidParameter; 32 characters give
// kErrTooManyEntries.
TEST(FragmentRef, OnlyBareNamesAreFragmentNames) {
  struct {
    std::string name;
    long status;
  } cases[] = {
      {"uicore", 0},
      {std::string(31, 'n'), 0},
      {std::string(32, 'n'), kErrTooManyEntries},
      {"", kErrInvalidParameter},
      {"..", kErrInvalidParameter},
      {"..\\evil", kErrInvalidParameter},
      {"sub\\frag", kErrInvalidParameter},
      {"sub/frag", kErrInvalidParameter},
      {"c:frag", kErrInvalidParameter},
      {"a|b", kErrInvalidParameter},
      {"tab\tname", kErrInvalidParameter},
  };
  for (const auto& c : cases) EXPECT_EQ(c.status, CFragment::CheckName(c.name.c_str())) << c.name;
}

TEST_F(FragmentTest, LoadsAlongTheSearchPathOnceAndResolvesSymbols) {
  ASSERT_TRUE(CopyFixture("fragfull", "code2\\fragfull.dll"));
  // The library is only in code2, so code1 is passed over. The "|code2" entry reaches the same
  // folder, as the later caller-given folder case also shows.
  ASSERT_EQ(kErrNone, UseSearchPath({"code1", "|code2"}));

  char* symbol = nullptr;
  ASSERT_EQ(kErrNone, system->GetProcedure(symbol, "fragfull", "Twice"));
  // GetProcedure hands out the export's address, which is cast through void* to the function type
  // before the call.
  EXPECT_EQ(42, reinterpret_cast<CTwiceProc>(reinterpret_cast<void*>(symbol))(21));
  intptr_t user0 = 0, user1 = 0;
  // The 'data' lookup reads 1 after the single call above and hands out the user words 5 and 6
  // kept with that symbol.
  EXPECT_EQ(kErrNone, system->GetSymbol(symbol, user0, user1, "fragfull", "TwiceCalls", 'data', 1));
  EXPECT_EQ(1, *reinterpret_cast<long*>(symbol));
  EXPECT_EQ(5, user0);
  EXPECT_EQ(6, user1);
  // The class is checked: "Twice" asked for as data gives kErrUnexpectedType and a nulled output.
  EXPECT_EQ(kErrUnexpectedType, system->GetData(symbol, "fragfull", "Twice"));
  EXPECT_EQ(nullptr, symbol);
  // An unknown symbol in an already loaded fragment gives kErrNotFound, not a file error.
  EXPECT_EQ(kErrNotFound, system->GetProcedure(symbol, "fragfull", "Thrice"));
  // With a system given, the reference resolves through the loaded fragment. A "NULL" symbol still
  // answers kErrHandled with nullptr.
  EXPECT_EQ(kErrNone, CFragmentSys::ResolveFromSRT(symbol, "fragfull|Button", 'e_bu', system));
  EXPECT_NE(nullptr, symbol);
  EXPECT_EQ(kErrHandled, CFragmentSys::ResolveFromSRT(symbol, "fragfull|NULL", 'e_bu', system));
  EXPECT_EQ(nullptr, symbol);

  // After six lookups the log holds one entry and the table one row, so the fragment was linked
  // once and then reused.
  EXPECT_EQ("fragfull:entry", Log());  // linked once
  EXPECT_EQ(1ul, system->Used());
  CFragment* fragment = nullptr;
  ASSERT_EQ(kErrNone, system->GetFragment(fragment, "fragfull", nullptr, 1));
  EXPECT_TRUE(fragment->IsValid());
  // The fixture's data block starts with 42, and its four text exports read back as given.
  EXPECT_EQ(42, fragment->Data()[0]);
  EXPECT_STREQ("Fixture fragment", fragment->Information());
  EXPECT_STREQ("Qelv tests", fragment->Author());
  EXPECT_STREQ("none", fragment->Copyright());
  EXPECT_STREQ("1.0", fragment->Version());
  // The success path shows no linking message.
  EXPECT_TRUE(appl.messages.empty());
}

TEST_F(FragmentTest, AFolderGivenByTheCallerIsTheOnlyPlaceLookedAt) {
  ASSERT_TRUE(CopyFixture("fragfull", "code2\\fragfull.dll"));
  ASSERT_EQ(kErrNone, UseSearchPath({"code2"}));
  CFragment* fragment = nullptr;
  // A folder passed by the caller replaces the search path. code1 gives kErrFileNotFound even
  // though the search path names code2, and the output stays null.
  EXPECT_EQ(kErrFileNotFound, system->GetFragment(fragment, "fragfull", "code1", 0));
  EXPECT_EQ(nullptr, fragment);
  EXPECT_EQ(kErrNone, system->GetFragment(fragment, "fragfull", "|code2", 0));
  ASSERT_NE(nullptr, fragment);
}

TEST_F(FragmentTest, ARedirectInsideTheTreeIsFollowed) {
  ASSERT_TRUE(CreateDirectoryA((root / "code1\\real").c_str(), nullptr));
  ASSERT_TRUE(CopyFixture("fragfull", "code1\\real\\fragfull.dll"));
  // A file whose name ends in '$' holds, as text, a path relative to the application folder.
  // Asking for "moved" follows it to code1\real\fragfull.dll, and the entry is logged under the
  // name that was asked for.
  ASSERT_TRUE(CTestFolder::Write(root / "code2\\moved$.dll", "code1\\real\\fragfull.dll"));
  ASSERT_EQ(kErrNone, UseSearchPath({"code1", "code2"}));
  char* symbol = nullptr;
  ASSERT_EQ(kErrNone, system->GetProcedure(symbol, "moved", "Twice"));
  EXPECT_EQ("moved:entry", Log());
}

TEST_F(FragmentTest, CodeOutsideTheApplicationsFoldersIsNeverLoaded) {
  ASSERT_TRUE(CopyFixture("fragfull", outside / "escape.dll"));
  ASSERT_TRUE(CopyFixture("fragfull", outside / "far.dll"));
  ASSERT_TRUE(CopyFixture("fragfull", outside / "up.dll"));
  // Redirects that lead out of the tree: an absolute path, and parent steps.
  ASSERT_TRUE(CTestFolder::Write(root / "code1\\escape$.dll", outside / "escape.dll"));
  // The last component of the outside folder's path, put after the parent steps so the redirect
  // points at that folder rather than at a missing file inside the tree.
  std::string outsideName = outside.Path().substr(outside.Path().find_last_of('\\') + 1);
  ASSERT_TRUE(CTestFolder::Write(root / "code1\\up$.dll", "||" + outsideName + "|up.dll"));
  // A search path whose first folder is outside the tree (it holds far.dll).
  ASSERT_EQ(kErrNone, UseSearchPath({outside.Path(), "code1", "code2"}));

  struct {
    const char* name;
    long status;
  } cases[] = {{"escape", kErrPermission}, {"up", kErrPermission}, {"far", kErrFileNotFound}};
  for (const auto& c : cases) {
    // The output starts non-null so each refusal is seen to reset it.
    CFragment* fragment = reinterpret_cast<CFragment*>(1);
    EXPECT_EQ(c.status, system->GetFragment(fragment, c.name, nullptr, 0)) << c.name;
    EXPECT_EQ(nullptr, fragment);
  }
  EXPECT_EQ("", Log());  // no entry ran
  EXPECT_EQ(0ul, system->Used());
  // The escape library was never mapped into the process.
  EXPECT_EQ(nullptr, GetModuleHandleA((outside / "escape.dll").c_str()));

  // Names that are not bare names are refused before any file is looked at.
  CFragment* fragment = nullptr;
  // A copy at the tree's root means "code1\..\..\fragfull" could reach a file, so the refusals
  // below come from the name check and not from a failed lookup.
  ASSERT_TRUE(CopyFixture("fragfull", "fragfull.dll"));
  EXPECT_EQ(kErrInvalidParameter, system->GetFragment(fragment, "..\\fragfull", nullptr, 0));
  EXPECT_EQ(kErrInvalidParameter, system->GetFragment(fragment, "code1\\..\\..\\fragfull", nullptr, 0));
  EXPECT_EQ(kErrTooManyEntries, system->GetFragment(fragment, std::string(32, 'n').c_str(), nullptr, 0));
  EXPECT_EQ("", Log());
}

TEST_F(FragmentTest, TheSharedDataFolderIsAPlaceForCode) {
  // The application's resource file lives outside the application's folder here.
  CResourceEnv* outsideEnv;
  {
    CFileSp fsp;
    fsp.Set((outside / "system.res").c_str(), 0, 0);
    outsideEnv = new CResourceEnv(fsp, CFile::kPermReadWrite, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                                  CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1, CSpoolSys::MRCFProc,
                                  CSpoolSys::kDefaultPriority, 0);
  }
  ASSERT_TRUE(outsideEnv->IsValid());
  ASSERT_TRUE(CreateDirectoryA((outside / "code").c_str(), nullptr));
  ASSERT_TRUE(CopyFixture("fragfull", outside / "code\\shared.dll"));
  ASSERT_EQ(kErrNone, UseSearchPath({outside / "code"}));
  CFragment* fragment = nullptr;
  // With the tree's own resource environment current, outside\code is not a place for code and
  // nothing is found.
  EXPECT_EQ(kErrFileNotFound, system->GetFragment(fragment, "shared", nullptr, 0));
  appl.SetResEnv(outsideEnv);
  EXPECT_EQ(kErrNone, system->GetFragment(fragment, "shared", nullptr, 0));
  // The tree's environment is restored before outsideEnv is deleted, so the application never
  // keeps a pointer to a deleted environment.
  appl.SetResEnv(env);
  EXPECT_EQ(kErrNone, system->ReleaseFragment("shared"));
  delete outsideEnv;
}

TEST_F(FragmentTest, AFailingEntryLeavesNoRowAndNoLibrary) {
  ASSERT_TRUE(CopyFixture("fragfail", "code1\\fragfail.dll"));
  ASSERT_EQ(kErrNone, UseSearchPath({"code1"}));
  CFragment* fragment = reinterpret_cast<CFragment*>(1);
  // fragfail's entry code answers 23, which GetFragment passes back as its status. The exit code
  // then ran, no row was kept and the module was unloaded.
  EXPECT_EQ(23, system->GetFragment(fragment, "fragfail", nullptr, 1));
  EXPECT_EQ(nullptr, fragment);
  EXPECT_EQ("fragfail:entry fragfail:exit", Log());
  EXPECT_EQ(0ul, system->Used());
  EXPECT_EQ(nullptr, GetModuleHandleA((root / "code1\\fragfail.dll").c_str()));
}

// fragbare links, but its four information texts read "[not available]" and any procedure is
// kErrNotFound. ReleaseFragment unloads it.
TEST_F(FragmentTest, ALibraryWithoutTheExportsLinksAndAnswersNotAvailable) {
  ASSERT_TRUE(CopyFixture("fragbare", "code1\\fragbare.dll"));
  ASSERT_EQ(kErrNone, UseSearchPath({"code1"}));
  CFragment* fragment = nullptr;
  ASSERT_EQ(kErrNone, system->GetFragment(fragment, "fragbare", nullptr, 1));
  EXPECT_TRUE(fragment->IsValid());
  EXPECT_STREQ("[not available]", fragment->Information());
  EXPECT_STREQ("[not available]", fragment->Author());
  EXPECT_STREQ("[not available]", fragment->Copyright());
  EXPECT_STREQ("[not available]", fragment->Version());
  char* symbol = nullptr;
  EXPECT_EQ(kErrNotFound, fragment->GetProcedure(symbol, "anything"));
  EXPECT_EQ(kErrNone, system->ReleaseFragment("fragbare"));
  EXPECT_EQ(nullptr, GetModuleHandleA((root / "code1\\fragbare.dll").c_str()));
}

TEST_F(FragmentTest, MessagesOfLinking) {
  char* symbol = nullptr;
  // No search path: message 3, whatever the caller asked.
  EXPECT_EQ(kErrNotFound, system->GetSymbol(symbol, "uicore", "Render", 'proc', 0));
  ASSERT_EQ(1u, appl.messages.size());
  EXPECT_EQ("Error while linking the code fragment \"uicore\" (no search path available).", appl.messages[0]);

  // Not found: message 2 only when asked.
  ASSERT_EQ(kErrNone, UseSearchPath({"code1"}));
  // A last argument of 0 suppresses the library-not-found message. GetProcedure below does show
  // it.
  EXPECT_EQ(kErrFileNotFound, system->GetSymbol(symbol, "uicore", "Render", 'proc', 0));
  EXPECT_EQ(1u, appl.messages.size());
  EXPECT_EQ(kErrFileNotFound, system->GetProcedure(symbol, "uicore", "Render"));
  ASSERT_EQ(2u, appl.messages.size());
  EXPECT_EQ("Error while linking the code fragment \"uicore\" (library not found).", appl.messages[1]);

  // The loader refuses: message 1 with the loader's status, whatever the caller asked.
  ASSERT_TRUE(CTestFolder::Write(root / "code1\\broken.dll", "not a library"));
  // A file that is not a library makes the loader fail. Its message carries the loader's status
  // even though the last argument is 0.
  long status = system->GetSymbol(symbol, "broken", "Render", 'proc', 0);
  EXPECT_NE(kErrNone, status);
  ASSERT_EQ(3u, appl.messages.size());
  EXPECT_EQ("Error linking code fragment \"broken\", code " + std::to_string(status) + ".", appl.messages[2]);
}

TEST_F(FragmentTest, MessageTextsFromDataAreNotFormats) {
  // A table whose entries carry conversions that a format would follow into the stack.
  ASSERT_TRUE(PutText(strings_, 600, {"", "%s %d %s %n %x %%", "%d %s", "%s%s%s%s%s%s%s%s%s%s"}));
  ASSERT_TRUE(CTestFolder::Write(root / "code1\\broken.dll", "not a library"));
  char* symbol = nullptr;
  EXPECT_EQ(kErrNotFound, system->GetProcedure(symbol, "uicore", "Render"));
  ASSERT_EQ(kErrNone, UseSearchPath({"code1"}));
  EXPECT_EQ(kErrFileNotFound, system->GetProcedure(symbol, "uicore", "Render"));
  long status = system->GetProcedure(symbol, "broken", "Render");
  ASSERT_EQ(3u, appl.messages.size());
  EXPECT_EQ("uicore%s%s%s%s%s%s%s%s%s", appl.messages[0]);
  EXPECT_EQ("%d uicore", appl.messages[1]);
  EXPECT_EQ("broken " + std::to_string(status) + " %s %n %x %", appl.messages[2]);
}

TEST_F(FragmentTest, FragmentsAreReleasedFromTheLastRowToTheFirst) {
  for (const char* name : {"gamma", "alpha", "beta"})
    ASSERT_TRUE(CopyFixture("fragfull", std::string("code1\\") + name + ".dll"));
  ASSERT_EQ(kErrNone, UseSearchPath({"code1"}));
  CFragment* fragment = nullptr;
  for (const char* name : {"gamma", "alpha", "beta"}) ASSERT_EQ(kErrNone,
                                                                system->GetFragment(fragment, name, nullptr, 0));
  // Rows were added in the order gamma, alpha, beta. ReleaseAllFragments works from the last row
  // to the first, so the exits come out gamma, beta, alpha.
  ASSERT_EQ(kErrNone, system->SortByName());  // rows in name order: alpha, beta, gamma
  // The log is cleared so only the exit words are compared.
  SetEnvironmentVariableA(QELV_FRAGMENT_LOG, "");
  EXPECT_EQ(kErrNone, system->ReleaseAllFragments());
  EXPECT_EQ("gamma:exit beta:exit alpha:exit", Log());
  EXPECT_EQ(0ul, system->Used());
  // A released fragment has no row left, so releasing it again gives kErrNotFound.
  EXPECT_EQ(kErrNotFound, system->ReleaseFragment("alpha"));

  // The system's end releases what is left, in the same order; after lookups, in name order.
  for (const char* name : {"beta", "alpha"}) ASSERT_EQ(kErrNone, system->GetFragment(fragment, name, nullptr, 0));
  // This is a lookup of a loaded fragment. It sorts the rows to alpha, beta, so the system's end
  // releases beta first.
  ASSERT_EQ(kErrNone, system->GetFragment(fragment, "alpha", nullptr, 0));  // a lookup sorts
  SetEnvironmentVariableA(QELV_FRAGMENT_LOG, "");
  appl.SetFragmentSys(nullptr);
  // The pointer is cleared so that neither the test nor the fixture uses the ended system.
  system = nullptr;
  EXPECT_EQ("beta:exit alpha:exit", Log());
  EXPECT_EQ(nullptr, GetModuleHandleA((root / "code1\\alpha.dll").c_str()));
}

TEST_F(FragmentTest, ASearchPathThatCannotBeOpenedKeepsTheOldOne) {
  ASSERT_EQ(kErrNone, UseSearchPath({"code1"}));
  CIxText* before = system->SearchPathA();
  // A search path text that cannot be opened leaves the same text object in place.
  EXPECT_NE(kErrNone, system->SetSearchPath(*env, "no such text"));
  EXPECT_EQ(before, system->SearchPathA());
  ASSERT_EQ(kErrNone, UseSearchPath({}, 501));
  ASSERT_TRUE(CopyFixture("fragfull", "fragfull.dll"));
  CFragment* fragment = nullptr;
  // A search path with no folder entries is accepted but answers kErrNotFound, not
  // kErrFileNotFound, even though a library sits at the tree's root.
  EXPECT_EQ(kErrNotFound, system->GetFragment(fragment, "fragfull", nullptr, 0));  // no entries
}
