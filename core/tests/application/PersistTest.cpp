// The persistent environment and the remembered scratch location, on a temporary folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "core/application/Appl.h"
#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/spool/SpoolSys.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/ResTestSupport.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestAppl.h"

namespace {

// The persistent folder is a temporary folder; the application has its own spool environment.
class CPersAppl : public CTestAppl {
 public:
  // The name given here is the one ResolvePersEnv_ derives the persistence file name from; each
  // instance owns a fresh spool environment.
  explicit CPersAppl(const char* name = "Qelv persistence tests") : CTestAppl(CApplParms(name, 0, 0, 0)) {
    spoolEnv = new CSpoolEnv();
  }
  ~CPersAppl() override {
    // EnvLocResetRef_ runs while spoolEnv still exists; spoolEnv is then set to nullptr so nothing
    // reaches the deleted object.
    EnvLocResetRef_();
    delete spoolEnv;
    spoolEnv = nullptr;
  }
  std::string folder;
  // Relative persistent paths resolve against folder, which the fixture sets to its temporary
  // folder before any test body runs.
  long ResolvePersRelative(char* const path, CFileSp& out) override {
    return CFileSp::ResolveRelativeTo(folder.c_str(), path, out);
  }
  // The caller keeps ownership of env and must set this back to nullptr before deleting it, as
  // LocalizedTextsAreNeverFormats does.
  void SetResEnv(CResourceEnv* env) { resEnv = env; }
  using CAppl::EnvLocNotify_;
  using CAppl::EnvLocRestore_;
  using CAppl::EnvLocSet_;
  using CAppl::EnvLocValidate_;
  using CAppl::ResolvePersEnv_;
};

// The block is exactly the text's size; memcpy is skipped for an empty string, which leaves a
// zero-size block.
CMemBlock Bytes(const std::string& text) {
  CMemBlock block((unsigned long)text.size(), CMemPool::Data());
  if (!text.empty()) std::memcpy(block.Get(), text.data(), text.size());
  return block;
}

// The whole block is read as raw bytes, so it needs no terminator and embedded zeros are kept.
std::string Text(const CMemBlock& block) { return std::string(block.Get(), block.Size()); }

class Persist : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, so no test runs with an empty appl.folder.
    ASSERT_TRUE(folder.IsValid());
    appl.folder = folder.Path();
  }
  // folder is declared before appl, so it is built first and destroyed last, outliving appl's
  // destructor.
  CTestFolder folder;
  CPersAppl appl;
};

TEST_F(Persist, RecordsRoundTripAndReplace) {
  ASSERT_EQ(kErrNone, appl.PersAdd("plac", "main window", Bytes("0123456789")));
  CMemBlock* out = nullptr;
  ASSERT_EQ(kErrNone, appl.PersAtom("plac", "main window", out));
  ASSERT_NE(nullptr, out);
  EXPECT_EQ("0123456789", Text(*out));
  delete out;

  ASSERT_EQ(kErrNone, appl.PersAdd("plac", "main window", Bytes("abcdefghij")));  // the same size replaces
  ASSERT_EQ(kErrNone, appl.PersAdd("plac", "other", Bytes("xyz")));
  // PersAtomCopy fills a caller block whose size must match the stored record, here ten bytes.
  CMemBlock copy(10, CMemPool::Data());
  ASSERT_EQ(kErrNone, appl.PersAtomCopy("plac", "main window", copy));
  EXPECT_EQ("abcdefghij", Text(copy));

  // A block of another size than the stored record is refused and left as it was.
  struct SCase {
    unsigned long size;
    long status;
  } cases[] = {{11, kErrTooManyEntries}, {9, kErrNotEnoughEntries}};
  for (const SCase& c : cases) {
    CMemBlock wrong(c.size, CMemPool::Data());
    // The '-' filling shows that a refused copy writes nothing into the block.
    wrong.Set('-');
    EXPECT_EQ(c.status, appl.PersAtomCopy("plac", "main window", wrong)) << c.size;
    EXPECT_EQ(std::string(c.size, '-'), Text(wrong));
  }

  ASSERT_EQ(kErrNone, appl.PersRemove("plac", "main window"));
  // A non-null sentinel proves that PersAtom clears the output pointer when the record is missing.
  out = reinterpret_cast<CMemBlock*>(1);
  EXPECT_EQ(kErrNotFound, appl.PersAtom("plac", "main window", out));
  EXPECT_EQ(nullptr, out);
  // Removing one name leaves other records of the same type in place.
  EXPECT_EQ(kErrNone, appl.PersAtom("plac", "other", out));
  ASSERT_NE(nullptr, out);
  EXPECT_EQ("xyz", Text(*out));
  delete out;
}

TEST_F(Persist, PersistenceFileTakesTwentySevenCharactersOfTheName) {
  // The name has 31 characters; the file keeps the first 27 and adds ".dat", giving "An
  // application name of 31 c.dat".
  CPersAppl named("An application name of 31 chars");
  named.folder = folder.Path();
  CFileSp file;
  ASSERT_EQ(kErrNone, named.ResolvePersEnv_(file));
  EXPECT_EQ(folder / "An application name of 31 c.dat", std::string(file.Path()));
}

TEST_F(Persist, ScratchLocationRoundTripsAndIsKeptWhenAWriteFails) {
  EXPECT_EQ(kErrNone, appl.EnvLocRestore_());  // no "[envloc].dat": nothing remembered, nothing shown
  EXPECT_EQ(nullptr, appl.EnvLoc());
  EXPECT_TRUE(appl.messages.empty());

  CFileSp first, second;
  first.Set((folder / "first.tmp").c_str(), 0, 0);
  second.Set((folder / "second.tmp").c_str(), 0, 0);
  ASSERT_EQ(kErrNone, appl.SetEnvLoc(&first, 1, 1));
  // The location now lives only in "[envloc].dat", so EnvLocRestore_ must read it back from that
  // file.
  appl.EndEnvironmentsLoc();
  EXPECT_EQ(nullptr, appl.EnvLoc());
  ASSERT_EQ(kErrNone, appl.EnvLocRestore_());
  ASSERT_NE(nullptr, appl.EnvLoc());
  EXPECT_STREQ(first.Path(), appl.EnvLoc()->Path());

  // A write that fails (the file is held open by another) keeps the remembered location in the
  // file and in memory.
  std::string envloc = folder / "[envloc].dat";
  // Share mode 0 opens the file exclusively, so the write in SetEnvLoc fails while this handle is
  // open.
  HANDLE held = CreateFileA(envloc.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  EXPECT_NE(kErrNone, appl.SetEnvLoc(&second, 0, 0));
  EXPECT_STREQ(first.Path(), appl.EnvLoc()->Path());
  CloseHandle(held);
  appl.EndEnvironmentsLoc();
  ASSERT_EQ(kErrNone, appl.EnvLocRestore_());
  EXPECT_STREQ(first.Path(), appl.EnvLoc()->Path());

  ASSERT_EQ(kErrNone, appl.SetEnvLoc(nullptr, 0, 0));  // back to the default location
  EXPECT_EQ(nullptr, appl.EnvLoc());
  // 0xFFFFFFFF is INVALID_FILE_ATTRIBUTES: going back to the default location leaves no
  // "[envloc].dat".
  EXPECT_EQ(0xFFFFFFFFu, GetFileAttributesA(envloc.c_str()));
}

TEST_F(Persist, ScratchRecordOfAnotherSizeIsInvalid) {
  CFileSp file;
  file.Set((folder / "[envloc].dat").c_str(), 0, 0);
  CCmFile data(file);
  ASSERT_EQ(kErrNone, data.Create(CDynParms(4, 4), nullptr, ".cmf", nullptr));
  ASSERT_EQ(kErrNone, data.Open(CFile::kPermReadWrite, nullptr));
  // A single entry of 267 bytes, a size other than the record EnvLocRestore_ expects, so it
  // answers kErrInvalidFormat and remembers nothing.
  CMemBlock record(267, CMemPool::Data());
  ASSERT_EQ(kErrNone, data.UseEntry(0));
  ASSERT_EQ(kErrNone, data.AllocateEntry(0, record.Size()));
  ASSERT_EQ(kErrNone, data.WriteEntry_(0, record));
  ASSERT_EQ(kErrNone, data.Close());
  EXPECT_EQ(kErrInvalidFormat, appl.EnvLocRestore_());
  EXPECT_EQ(nullptr, appl.EnvLoc());
}

// A remembered folder that is gone is told at start with its name, the reason and the
// default-location suffix, and dropped; a long folder name is shortened.
TEST_F(Persist, AGoneScratchFolderIsToldAtStartAndDropped) {
  std::string gone = folder / "a scratch folder with a forty chars name";
  // The folder's own name must be 40 characters for the message below: the shortened name keeps
  // the first 28 characters and adds three dots.
  ASSERT_EQ(40u, gone.size() - folder.Path().size() - 1);
  ASSERT_TRUE(CreateDirectoryA(gone.c_str(), nullptr));
  CFileSp location;
  location.Set((gone + "\\x.tmp").c_str(), 0, 0);
  ASSERT_EQ(kErrNone, appl.SetEnvLoc(&location, 1, 1));
  // Removing the folder after the location is saved leaves a remembered location that no longer
  // exists.
  ASSERT_TRUE(RemoveDirectoryA(gone.c_str()));
  appl.EndEnvironmentsLoc();

  appl.BeginEnvironmentsLoc();
  EXPECT_EQ(nullptr, appl.EnvLoc());
  ASSERT_EQ(1u, appl.messages.size());
  // The volume is the first two characters of the temporary folder's path, for example "C:".
  std::string volume = folder.Path().substr(0, 2);
  EXPECT_EQ("The directory \"a scratch folder with a fort...\" on volume \"" + volume +
                "\" cannot be used as the corvix scratch location (invalid path or directory not found). The "
                "default location will be used instead.",
            appl.messages[0]);
}

// The using declaration lets the static Put be called as SResources::Put without deriving from
// ResFixture.
struct SResources : ResFixture {
  using ResFixture::Put;
};

// Localized texts are filled, never used as formats: conversions other than the markers stay
// as they stand, and markers without a value too.
TEST_F(Persist, LocalizedTextsAreNeverFormats) {
  CFileSp file;
  file.Set((folder / "strings.dat").c_str(), 0, 0);
  CResourceEnv* env = new CResourceEnv(file, CFile::kPermReadWrite, CResourceEnv::DefFormat(),
                                       CResourceEnv::DefCreator(), CResourceEnv::DefType(), nullptr,
                                       CSpoolSys::kSortByAccess, 0, nullptr, CSpoolSys::kDefaultPriority, 0);
  ASSERT_TRUE(env->IsValid());
  // All 32 string entries exist so that entries 24 and 31 can be set; the others stay empty.
  std::vector<std::string> texts(32, "");
  texts[24] = "reason %s";
  // In the expected text, the first %s takes entry 24, whose own %s is not filled again, and the
  // second takes an empty value. The third has no value and stays, as do %n, %x and %d.
  texts[31] = "Hostile %n %x %d (%s)%s%s";
  ASSERT_TRUE(SResources::Put(env, kCIxTextResType, 2, strings_, IxTextBlock(0, texts)));
  appl.SetResEnv(env);
  // The message is built from the lent environment, which is detached again before it is deleted.
  appl.EnvLocNotify_(kErrFileNotFound, nullptr, 0);
  appl.SetResEnv(nullptr);
  delete env;
  ASSERT_EQ(1u, appl.messages.size());
  EXPECT_EQ("Hostile %n %x %d (reason %s)%s", appl.messages[0]);
}

}  // namespace
