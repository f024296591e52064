/*
 * Tests CFileSp, a path specification limited to 259 characters, covering how it is set, compared,
 * converted from universal "|" paths, edited around the extension, shown as display name parts,
 * read whole, followed through "$" redirect files and used to make temporary names. Small helpers
 * stage the conditions these paths depend on: CFolderAppl serves as the application that resolves
 * application-relative redirect text, CCurrentFolder changes the current folder for one scope, and
 * the FileSpecFiles fixture gives each test an empty temporary folder. Paths built by the tests
 * and paths produced by resolution are compared through Lower, because resolution may return them
 * in a different letter case.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "core/application/Appl.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/TempFolder.h"

namespace {

// An application that resolves application-relative paths against a folder of the test's choice.
class CFolderAppl : public CAppl {
 public:
  // Constructing it must register it as CAppl::appl_; the redirect test below asserts exactly that
  // before relying on it.
  explicit CFolderAppl(const std::string& folder) : CAppl(CApplParms("files test", 0, 0, 0)), folder(folder) {}
  void NotifyError(const char*) override {}
  long ResolveApplRelative(char* const path, CFileSp& out) override {
    // The count lets a test prove that redirect text went through the application exactly once.
    ++calls;
    return CFileSp::ResolveRelativeTo(folder.c_str(), path, out);
  }

  std::string folder;
  int calls = 0;
};

// Makes a folder the current folder for the life of the object.
class CCurrentFolder {
 public:
  explicit CCurrentFolder(const std::string& folder) {
    // Saves the current folder so that the destructor can restore it even when an assertion ends
    // the test early. Otherwise later tests would resolve relative paths against the wrong folder.
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA(folder.c_str());
  }
  ~CCurrentFolder() { SetCurrentDirectoryA(previous); }

 private:
  char previous[MAX_PATH];
};

class FileSpecFiles : public ::testing::Test {
 protected:
  // Without a usable temporary folder every file test would fail in misleading ways, so the
  // fixture stops at once.
  void SetUp() override { ASSERT_TRUE(folder.IsValid()); }

  std::string In(const std::string& name) const { return folder / name; }
  CFileSp FileAt(const std::string& name) const { return CFileSp(In(name).c_str(), 0, 0); }

  CTestFolder folder;
};

std::string Lower(std::string text) {
  // The cast to unsigned char keeps tolower defined for characters above 127, which a plain char
  // would pass as negative values.
  for (char& c : text) c = (char)tolower((unsigned char)c);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Setting

TEST(FileSpec, EmptySpecificationsAreEmptyAndSucceed) {
  // A default specification and one built from nullptr both give an empty path and success, and
  // the null one also leaves both words zero.
  CFileSp byDefault;
  EXPECT_STREQ("", byDefault.Path());
  EXPECT_EQ(kErrNone, byDefault.Result());
  CFileSp byNull(nullptr, 0, 0);
  EXPECT_STREQ("", byNull.Path());
  EXPECT_EQ(kErrNone, byNull.Result());
  EXPECT_EQ(0, byNull.Fss().word0);
  EXPECT_EQ(0, byNull.Fss().word1);
}

TEST(FileSpec, TooLongNameIsRefusedAndLeavesTheSpecificationUnchanged) {
  // The prefix "C:\\" is 3 characters, so with 257 more the name is 260 characters: one over the
  // 259 that fit with a terminator.
  std::string longName = "C:\\" + std::string(257, 'n');  // 260 characters
  CFileSp constructed(longName.c_str(), 0, 0);
  EXPECT_EQ(kErrTooManyEntries, constructed.Result());

  CFileSp fsp("C:\\keep\\me.dat", 0, 0);
  // A refused Set reports kErrTooManyEntries and keeps the earlier path instead of truncating it.
  EXPECT_EQ(kErrTooManyEntries, fsp.Set(longName.c_str(), 0, 0));
  EXPECT_STREQ("C:\\keep\\me.dat", fsp.Path());

  // 259 characters still fit.
  EXPECT_EQ(kErrNone, fsp.Set(longName.substr(0, 259).c_str(), 0, 0));
}

TEST(FileSpec, SetFromARecordMakesItsPathAbsoluteAndClearsTheWords) {
  FSSpec record = {7, 9, "C:\\a\\..\\b\\c.dat"};
  // Building from a record normalises the path (here "a\\..\\b" collapses to "b") and resets word0
  // and word1 to 0. Set_ copies the record as it is, both the words and the path.
  CFileSp fsp(record);
  EXPECT_EQ(kErrNone, fsp.Result());
  EXPECT_STREQ("C:\\b\\c.dat", fsp.Path());
  EXPECT_EQ(0, fsp.Fss().word0);
  EXPECT_EQ(0, fsp.Fss().word1);
  fsp.Set_(record);
  EXPECT_EQ(7, fsp.Fss().word0);  // Set_ copies unchanged
}

TEST(FileSpec, EqualityIgnoresLetterCase) {
  // Comparison ignores letter case, as Windows paths do, so these two spellings are equal and !=
  // agrees with ==.
  EXPECT_TRUE(CFileSp("C:\\Data\\File.DAT", 0, 0) == CFileSp("c:\\data\\file.dat", 0, 0));
  EXPECT_FALSE(CFileSp("C:\\Data\\File.DAT", 0, 0) != CFileSp("c:\\data\\file.dat", 0, 0));
  EXPECT_TRUE(CFileSp("C:\\data\\file1.dat", 0, 0) != CFileSp("C:\\data\\file2.dat", 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Universal relative paths

TEST(FileSpec, UniversalPathsBecomePlatformPaths) {
  struct Case {
    const char* universal;
    const char* platform;
  };
  // Only a leading '|' marks a universal path. Each further leading '|' adds a "..\\" parent step,
  // and each later '|' becomes '\\'. Example: "||data|a.dat" gives "..\\" and then "data\\a.dat".
  const Case cases[] = {
      {"|prefs|", "prefs\\"},
      {"||data|a.dat", "..\\data\\a.dat"},
      {"|||x", "..\\..\\x"},
      {"|", ""},
      {"|a|b|c.txt", "a\\b\\c.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.universal);
    EXPECT_TRUE(CFileSp::IsUniversalRP(c.universal));
    CMemBlock* block = nullptr;
    ASSERT_EQ(kErrNone, CFileSp::ResolveUniversalRP(block, c.universal, 0));
    ASSERT_NE(nullptr, block);
    EXPECT_STREQ(c.platform, block->Get());
    // The block holds exactly the converted text and its terminator, with no slack.
    EXPECT_EQ(std::strlen(c.platform) + 1, block->Size());  // exactly the text and its end
    delete block;
  }
  // A '|' that is not the first character does not make a path universal, and nullptr is rejected
  // rather than dereferenced.
  EXPECT_FALSE(CFileSp::IsUniversalRP("a|b"));
  EXPECT_FALSE(CFileSp::IsUniversalRP(nullptr));
}

TEST(FileSpec, UniversalPathIntoAFixedBufferIsBounded) {
  char small[8];
  // "..\\..\\abc" needs 9 characters plus a terminator, which does not fit in 8 bytes. "..\\abc"
  // needs 6 plus 1 and does fit.
  EXPECT_EQ(kErrTooManyEntries, CFileSp::ResolveUniversalRP(small, sizeof small, "|||abc"));  // "..\..\abc"
  EXPECT_EQ(kErrNone, CFileSp::ResolveUniversalRP(small, sizeof small, "||abc"));
  EXPECT_STREQ("..\\abc", small);
  // Many parent steps grow a short name beyond a path: Set refuses it.
  std::string manyParents = "|" + std::string(100, '|') + "x";
  CFileSp fsp("C:\\keep.dat", 0, 0);
  EXPECT_EQ(kErrTooManyEntries, fsp.Set(manyParents.c_str(), 0, 0));
  EXPECT_STREQ("C:\\keep.dat", fsp.Path());
}

TEST_F(FileSpecFiles, UniversalPathsResolveAgainstTheCurrentFolder) {
  ASSERT_TRUE(CreateDirectoryA(In("x").c_str(), nullptr));
  CCurrentFolder current(In("x"));
  // Universal paths resolve against the current folder: "|a|b.dat" lands inside x, and the extra
  // '|' of "||b.dat" climbs back to the test folder.
  EXPECT_EQ(Lower(In("x\\a\\b.dat")), Lower(CFileSp("|a|b.dat", 0, 0).Path()));
  EXPECT_EQ(Lower(In("b.dat")), Lower(CFileSp("||b.dat", 0, 0).Path()));
}

TEST(FileSpec, RelativePathsResolveAgainstAGivenFolder) {
  struct Case {
    const char* folder;
    const char* path;
    const char* expected;
  };
  // A trailing separator on the folder is not doubled, ".." collapses, universal text is converted
  // first, and an absolute path ignores the folder entirely.
  const Case cases[] = {
      {"C:\\app", "data\\a.dat", "C:\\app\\data\\a.dat"},
      {"C:\\app\\", "data\\a.dat", "C:\\app\\data\\a.dat"},
      {"C:\\app", "..\\b.dat", "C:\\b.dat"},
      {"C:\\app", "|prefs|p.dat", "C:\\app\\prefs\\p.dat"},
      {"C:\\app", "||b.dat", "C:\\b.dat"},
      {"C:\\app", "D:\\other\\c.dat", "D:\\other\\c.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CFileSp out;
    ASSERT_EQ(kErrNone, CFileSp::ResolveRelativeTo(c.folder, c.path, out));
    EXPECT_STREQ(c.expected, out.Path());
  }
  // 3 + 250 characters of folder plus "\\name.dat" makes 262, over the limit, so resolution fails
  // and leaves out as it was.
  std::string longFolder = "C:\\" + std::string(250, 'f');
  CFileSp out("C:\\keep.dat", 0, 0);
  EXPECT_EQ(kErrTooManyEntries, CFileSp::ResolveRelativeTo(longFolder.c_str(), "name.dat", out));
  EXPECT_STREQ("C:\\keep.dat", out.Path());
}

// ---------------------------------------------------------------------------------------------
// Editing around the extension, name parts

TEST(FileSpec, InsertBeforeTheExtension) {
  struct Case {
    const char* path;
    const char* expected;
    unsigned long pos;
  };
  // IndInsert puts the character before the extension only when the last dot lies within the last
  // four characters and after the last separator; otherwise it appends. Example: in "C:\\a\\b.dat"
  // the dot is at index 6, so '$' goes there and pos is 6. ".html" is five characters, so
  // "page.html" gets '$' at its end, at index 14.
  const Case cases[] = {
      {"C:\\a\\b.dat", "C:\\a\\b$.dat", 6},
      {"C:\\d\\readme", "C:\\d\\readme$", 11},
      {"C:\\d\\page.html", "C:\\d\\page.html$", 14},  // the dot lies more than four characters from the end
      {"C:\\d.x\\name", "C:\\d.x\\name$", 11},
      {"a.b", "a$.b", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FSSpec fsp = {0, 0, ""};
    std::strcpy(fsp.path, c.path);
    unsigned long pos = 0;
    ASSERT_EQ(kErrNone, CFileSp::IndInsert(fsp, pos, '$', 4));
    EXPECT_STREQ(c.expected, fsp.path);
    EXPECT_EQ(c.pos, pos);
    // IndRemove at the reported position must restore the original path exactly, so the two calls
    // are inverses.
    ASSERT_EQ(kErrNone, CFileSp::IndRemove(fsp, pos, '$'));
    EXPECT_STREQ(c.path, fsp.path);
  }
}

TEST(FileSpec, InsertAndRemoveRefuseBadPathsAndPositions) {
  FSSpec fsp = {0, 0, ""};
  unsigned long pos = 0;
  // An empty path is refused, and pos is set to 0xFFFFFFFF rather than left at its old value.
  EXPECT_EQ(kErrInvalidParameter, CFileSp::IndInsert(fsp, pos, '$', 4));
  EXPECT_EQ(0xFFFFFFFFul, pos);
  std::memset(fsp.path, 'p', 259);
  fsp.path[259] = 0;
  // A 259-character path has no room for one more character, so insertion is refused and the path
  // keeps its length.
  EXPECT_EQ(kErrInvalidParameter, CFileSp::IndInsert(fsp, pos, '$', 4));
  EXPECT_EQ(259u, std::strlen(fsp.path));

  std::strcpy(fsp.path, "abc");
  // Index 3 of "abc" is the terminator, not a character, so removal there is refused.
  EXPECT_EQ(kErrInvalidParameter, CFileSp::IndRemove(fsp, 3, 0));
  std::strcpy(fsp.path, "a");
  EXPECT_EQ(kErrInvalidParameter, CFileSp::IndRemove(fsp, 0, 0));
}

TEST(FileSpec, NamePartsForDisplay) {
  std::string forty(40, 'n');
  std::string thirtyTwo(32, 't');
  struct Case {
    std::string path;
    const char* volume;
    std::string directory;
    std::string file;
    std::string fileWithoutExtension;
  };
  // Names longer than the shown size are cut to 28 characters followed by "...": forty characters
  // are cut, while thirty-two are shown in full. A file in the root shows "\\" as its directory,
  // and a path ending in a separator has an empty file name.
  const Case cases[] = {
      {"C:\\one\\two\\f.txt", "C:", "two", "f.txt", "f"},
      {"C:\\file.txt", "C:", "\\", "file.txt", "file"},
      {"C:\\one\\" + forty, "C:", "one", forty.substr(0, 28) + "...", forty.substr(0, 28) + "..."},
      {"C:\\" + forty + "\\" + thirtyTwo, "C:", forty.substr(0, 28) + "...", thirtyTwo, thirtyTwo},
      {"C:\\one\\two\\", "C:", "two", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CFileSp fsp(c.path.c_str(), 0, 0);
    char out[CFileSp::kShownNameSize];
    EXPECT_EQ(kErrNone, fsp.VolumeName(out));
    EXPECT_STREQ(c.volume, out);
    EXPECT_EQ(kErrNone, fsp.DirectoryName(out));
    EXPECT_EQ(c.directory, out);
    EXPECT_EQ(kErrNone, fsp.FileName(out, 0));
    EXPECT_EQ(c.file, out);
    EXPECT_EQ(kErrNone, fsp.FileName(out, 1));
    EXPECT_EQ(c.fileWithoutExtension, out);
  }
}

TEST(FileSpec, NamePartsNeverWriteBeyondTheShownNameSize) {
  std::string longName = "C:\\" + std::string(200, 'd') + "\\" + std::string(50, 'f');
  CFileSp fsp(longName.c_str(), 0, 0);
  ASSERT_EQ(kErrNone, fsp.Result());
  char out[CFileSp::kShownNameSize + 16];
  // Filling past kShownNameSize with '#' shows whether DirectoryName or FileName writes beyond the
  // documented size for a 200-character directory.
  std::memset(out, '#', sizeof out);
  fsp.DirectoryName(out);
  fsp.FileName(out, 0);
  for (size_t i = CFileSp::kShownNameSize; i < sizeof out; ++i) EXPECT_EQ('#', out[i]) << i;
}

TEST(FileSpec, ResolveDirectoryEndsThePathInASeparator) {
  CFileSp fsp("C:\\folder", 0, 0);
  // Starting at 9 proves that the flag is written on every call: 1 when a separator was appended,
  // 0 when the path already ended in one.
  unsigned char appended = 9;
  EXPECT_EQ(kErrNone, fsp.ResolveDirectory(&appended));
  EXPECT_EQ(1, appended);
  EXPECT_STREQ("C:\\folder\\", fsp.Path());
  EXPECT_EQ(kErrNone, fsp.ResolveDirectory(&appended));
  EXPECT_EQ(0, appended);
  EXPECT_STREQ("C:\\folder\\", fsp.Path());

  CFileSp empty;
  EXPECT_EQ(kErrInvalidParameter, empty.ResolveDirectory(&appended));
  FSSpec full = {0, 0, ""};
  // Aggregate initialisation zero-filled the path, so 259 'p's stay terminated. Set_ stores them
  // unchecked, and one more separator would make 260, so ResolveDirectory refuses and reports
  // nothing appended.
  std::memset(full.path, 'p', 259);
  CFileSp longest;
  longest.Set_(full);
  EXPECT_EQ(kErrTooManyEntries, longest.ResolveDirectory(&appended));
  EXPECT_EQ(0, appended);
}

// ---------------------------------------------------------------------------------------------
// Contents

TEST_F(FileSpecFiles, ContentsReadsTheWholeFileIntoATerminatedBlock) {
  std::string text(1000, 'x');
  ASSERT_TRUE(CTestFolder::Write(In("c.txt"), text));
  CMemBlock* block = nullptr;
  unsigned long size = 0;
  ASSERT_EQ(kErrNone, FileAt("c.txt").Contents(block, &size));
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(1000u, size);
  // The block is larger than the file so that a terminator follows the 1000 bytes, letting Get be
  // read as a C string.
  EXPECT_GT(block->Size(), 1000u);
  EXPECT_EQ(text, std::string(block->Get()));
  delete block;

  // A non-null sentinel proves that a failed read resets block to nullptr and size to 0, rather
  // than leaving them untouched.
  block = reinterpret_cast<CMemBlock*>(1);
  EXPECT_EQ(kErrFileNotFound, FileAt("missing.txt").Contents(block, &size));
  EXPECT_EQ(nullptr, block);
  EXPECT_EQ(0u, size);
}

// ---------------------------------------------------------------------------------------------
// Redirect files

TEST_F(FileSpecFiles, NoRedirectFileLeavesTheSpecificationAsItIs) {
  CFileSp fsp = FileAt("plain.dat");
  unsigned char resolved = 9;
  FSSpec out;
  // With no "plain$.dat" beside the file, both resolvers return the specification unchanged and
  // report nothing resolved.
  EXPECT_EQ(kErrNone, fsp.ResolveARP(out, &resolved));
  EXPECT_EQ(0, resolved);
  EXPECT_STREQ(fsp.Path(), out.path);
  EXPECT_EQ(kErrNone, fsp.ResolveRef(out));
  EXPECT_STREQ(fsp.Path(), out.path);
}

TEST_F(FileSpecFiles, RedirectTables) {
  // Each case plants redirect files in a folder of its own and resolves the first name. A
  // redirect names a file of that folder by its absolute path, unless its text is given raw.
  struct SRedirect {
    std::string dollarFile;
    std::string target;
    bool raw;
  };
  struct Case {
    const char* label;
    std::vector<SRedirect> redirects;
    std::string start;
    long status;
    std::string end;
  };
  std::vector<SRedirect> chainOf17;
  // Each "l<i>$.dat" names "l<i+1>.dat", so chainOf16 takes l0 to l16 in 16 hops. One more hop
  // passes the nesting limit, which a loop also reaches.
  for (int i = 0; i < 17; ++i)
    chainOf17.push_back({"l" + std::to_string(i) + "$.dat", "l" + std::to_string(i + 1) + ".dat", false});
  std::vector<SRedirect> chainOf16(chainOf17.begin(), chainOf17.begin() + 16);
  const Case cases[] = {
      {"one step", {{"a$.dat", "b.dat", false}}, "a.dat", 0, "b.dat"},
      {"chain", {{"a$.dat", "b.dat", false}, {"b$.dat", "c.dat", false}}, "a.dat", 0, "c.dat"},
      {"no extension", {{"readme$", "target.txt", false}}, "readme", 0, "target.txt"},
      {"long extension", {{"page.html$", "other.html", false}}, "page.html", 0, "other.html"},
      {"loop", {{"a$.dat", "b.dat", false}, {"b$.dat", "a.dat", false}}, "a.dat", kErrInvalidNesting, ""},
      {"self loop", {{"a$.dat", "a.dat", false}}, "a.dat", kErrInvalidNesting, ""},
      {"16 hops", chainOf16, "l0.dat", 0, "l16.dat"},
      {"17 hops", chainOf17, "l0.dat", kErrInvalidNesting, ""},
      {"too long text", {{"a$.dat", std::string(300, 'z'), true}}, "a.dat", kErrTooManyEntries, ""},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets its own folder so that one case's redirect files cannot redirect another
    // case's names.
    std::string caseFolder = In("case" + std::to_string(index++));
    ASSERT_TRUE(CreateDirectoryA(caseFolder.c_str(), nullptr));
    for (const SRedirect& r : c.redirects)
      ASSERT_TRUE(CTestFolder::Write(caseFolder + "\\" + r.dollarFile, r.raw ? r.target : caseFolder + "\\" + r.target));
    CFileSp start((caseFolder + "\\" + c.start).c_str(), 0, 0);
    FSSpec out = start.Fss();
    EXPECT_EQ(c.status, CFileSp::ResolveRef(start, out));
    if (c.status == 0)
      EXPECT_EQ(Lower(caseFolder + "\\" + c.end), Lower(out.path));
    else
      EXPECT_EQ(c.status, err_);
    EXPECT_EQ(caseFolder + "\\" + c.start, start.Path());  // the input is never changed
  }
}

TEST_F(FileSpecFiles, RedirectStepRestoresTheNameAndReportsResolution) {
  ASSERT_TRUE(CTestFolder::Write(In("a$.dat"), In("b.dat")));
  CFileSp fsp = FileAt("a.dat");
  unsigned char resolved = 0;
  // This overload rewrites fsp itself. After one hop it holds b.dat, and resolved is 1.
  EXPECT_EQ(kErrNone, fsp.ResolveARP(&resolved));  // in place
  EXPECT_EQ(1, resolved);
  EXPECT_EQ(Lower(In("b.dat")), Lower(fsp.Path()));
}

TEST_F(FileSpecFiles, RedirectTextIsResolvedByTheApplication) {
  ASSERT_TRUE(CreateDirectoryA(In("app").c_str(), nullptr));
  // Redirect text that is a universal path is handed to the registered application, which resolves
  // it against its own folder, app, instead of the folder of the redirect file.
  ASSERT_TRUE(CTestFolder::Write(In("data$.res"), "|prefs|p.res"));
  CFolderAppl appl(In("app"));
  ASSERT_EQ(&appl, CAppl::appl_);
  FSSpec out;
  EXPECT_EQ(kErrNone, FileAt("data.res").ResolveRef(out));
  EXPECT_EQ(1, appl.calls);
  EXPECT_EQ(Lower(In("app\\prefs\\p.res")), Lower(out.path));
}

TEST_F(FileSpecFiles, ApplicationFailureIsAnswered) {
  struct CFailingAppl : CFolderAppl {
    using CFolderAppl::CFolderAppl;
    // Any failure from the application is returned unchanged. resolved stays 0, and err_ carries
    // the same code.
    long ResolveApplRelative(char* const, CFileSp&) override { return kErrInvalidPath; }
  };
  ASSERT_TRUE(CTestFolder::Write(In("data$.res"), "x.res"));
  CFailingAppl appl(folder.Path());
  FSSpec out;
  CFileSp fsp = FileAt("data.res");
  unsigned char resolved = 9;
  EXPECT_EQ(kErrInvalidPath, CFileSp::ResolveARP(fsp, out, &resolved));
  EXPECT_EQ(0, resolved);
  EXPECT_EQ(kErrInvalidPath, err_);
}

// With no application registered, relative redirect text resolves against the current folder, cur,
// not against the folder that holds the redirect file.
TEST_F(FileSpecFiles, WithoutAnApplicationRelativeRedirectsUseTheCurrentFolder) {
  ASSERT_EQ(nullptr, CAppl::appl_);
  ASSERT_TRUE(CreateDirectoryA(In("cur").c_str(), nullptr));
  ASSERT_TRUE(CTestFolder::Write(In("a$.dat"), "rel.dat"));
  CCurrentFolder current(In("cur"));
  FSSpec out;
  EXPECT_EQ(kErrNone, FileAt("a.dat").ResolveRef(out));
  EXPECT_EQ(Lower(In("cur\\rel.dat")), Lower(out.path));
}

TEST_F(FileSpecFiles, UnreadableRedirectIsAnInvalidParameter) {
  // A folder where the redirect file should be cannot be read as a file.
  ASSERT_TRUE(CreateDirectoryA(In("a$.dat").c_str(), nullptr));
  FSSpec out;
  // The unreadable redirect is reported as kErrInvalidParameter instead of being treated as
  // absent.
  EXPECT_EQ(kErrInvalidParameter, FileAt("a.dat").ResolveRef(out));
}

// ---------------------------------------------------------------------------------------------
// Temporary names

TEST(FileSpecTemporary, NamesAreFreshAndDistinct) {
  CFileSp first, second;
  ASSERT_EQ(kErrNone, CFileSp::MakeTemporarySpec(first));
  ASSERT_EQ(kErrNone, CFileSp::MakeTemporarySpec(second));
  EXPECT_TRUE(first != second);
  EXPECT_FALSE(CTestFolder::Exists(first.Path()));  // reserved, then deleted again
  char name[CFileSp::kShownNameSize];
  first.FileName(name, 0);
  // Temporary names start with "cvx" and lie in the folder that GetTempPathA reports.
  EXPECT_EQ(0, Lower(name).compare(0, 3, "cvx"));
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  EXPECT_EQ(0, Lower(first.Path()).compare(0, std::strlen(temp), Lower(temp)));
}

TEST_F(FileSpecFiles, SimilarNamesLieInTheFolderOfTheGivenFile) {
  CFileSp out;
  ASSERT_EQ(kErrNone, CFileSp::MakeTemporarySpecSimilarTo(FileAt("model.dat"), out));
  EXPECT_EQ(Lower(folder.Path() + "\\"), Lower(std::string(out.Path()).substr(0, folder.Path().size() + 1)));
  // The name is only reserved: no file is left in the folder afterwards.
  EXPECT_TRUE(folder.Names().empty());
}

TEST_F(FileSpecFiles, TemporaryNamesNeverClobberOrFollowPlantedFiles) {
  // Learn where the shared counter stands, then plant the next two names the service will try:
  // an existing file under the first, a redirect (naming a victim) beside the second.
  CFileSp learned;
  ASSERT_EQ(kErrNone, CFileSp::MakeTemporarySpecSimilarTo(FileAt("x.dat"), learned));
  char name[CFileSp::kShownNameSize];
  learned.FileName(name, 1);
  // Past its "cvx" prefix, the name without its extension is the counter in hexadecimal.
  unsigned long unique = std::stoul(std::string(name).substr(3), nullptr, 16);
  // The name after unique - 2 would be 0, and a zero uUnique makes GetTempFileNameA pick and
  // create a file itself. The test skips instead of planting the wrong name.
  if (unique < 3) GTEST_SKIP() << "counter about to wrap";
  char existing[MAX_PATH], redirected[MAX_PATH];
  // A nonzero uUnique makes GetTempFileNameA only build the name from prefix and number, without
  // creating a file, so the test plants files under those names itself.
  ASSERT_NE(0u, GetTempFileNameA(folder.Path().c_str(), "cvx", (UINT)(unique - 1), existing));
  ASSERT_NE(0u, GetTempFileNameA(folder.Path().c_str(), "cvx", (UINT)(unique - 2), redirected));
  ASSERT_TRUE(CTestFolder::Write(existing, "keep me"));
  FSSpec redirect = CFileSp(redirected, 0, 0).Fss();
  unsigned long pos;
  // Adds '$' before the extension of the second name, giving the redirect file that resolving that
  // name would follow to victim.dat.
  ASSERT_EQ(kErrNone, CFileSp::IndInsert(redirect, pos, '$', 4));
  ASSERT_TRUE(CTestFolder::Write(redirect.path, In("victim.dat")));
  ASSERT_TRUE(CTestFolder::Write(In("victim.dat"), "precious"));

  CFileSp out;
  ASSERT_EQ(kErrNone, CFileSp::MakeTemporarySpecSimilarTo(FileAt("x.dat"), out));
  // The service must skip both planted names, leave the existing file, the redirect and its victim
  // untouched, and return a name that does not exist yet.
  EXPECT_TRUE(out != CFileSp(existing, 0, 0));
  EXPECT_TRUE(out != CFileSp(redirected, 0, 0));
  EXPECT_FALSE(CTestFolder::Exists(out.Path()));
  EXPECT_EQ("keep me", CTestFolder::Read(existing));
  EXPECT_EQ(In("victim.dat"), CTestFolder::Read(redirect.path));
  EXPECT_EQ("precious", CTestFolder::Read(In("victim.dat")));
}

TEST_F(FileSpecFiles, TemporaryNameInAMissingFolderFails) {
  CFileSp out("C:\\keep.dat", 0, 0);
  long status = CFileSp::MakeTemporarySpecSimilarTo(FileAt("nowhere\\x.dat"), out);
  // Either status counts as a failure for a folder that does not exist, and out must keep its
  // earlier path.
  EXPECT_TRUE(status == kErrFileNotFound || status == kErrInvalidPath) << status;
  EXPECT_STREQ("C:\\keep.dat", out.Path());
}
