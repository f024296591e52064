/*
 * Checks CDLL, which loads a library by name and an optional folder relative to the application
 * folder, and resolves symbols from it. The fixture copies a test library found beside the test
 * program into a temporary application folder and into a folder outside it. Cases check several
 * folder spellings: with or without a trailing backslash, null, or empty. They also check that
 * core and empty names are skipped, that folders leading outside the application folder are
 * refused without loading, and that only a file that exists but fails to load produces a user
 * message.
 */
#include "components/zPlatformUtils/CodeLibrary.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/SpoolAppl.h"
#include "testsupport/TempFolder.h"

namespace {

typedef long (*AnswerProc)();

// An application folder tree and a folder outside it, each with a copy of the fixture library.
class CodeLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.IsValid());
    ASSERT_TRUE(outside.IsValid());
    // Relative folders given to CDLL are taken from this folder.
    appl.SetApplFolder(root.Path());
    ASSERT_TRUE(CreateDirectoryA((root / "libs").c_str(), nullptr));
  }

  static std::string Fixture() {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string path = program;
    // Keeps the program path up to and including its last backslash, then appends the library's
    // file name.
    return path.substr(0, path.find_last_of('\\') + 1) + "putilscodelib.dll";
  }
  static bool CopyFixture(const std::string& to) { return CopyFileA(Fixture().c_str(), to.c_str(), FALSE) != 0; }
  static bool IsLoaded(const std::string& path) { return GetModuleHandleA(path.c_str()) != nullptr; }

  CTestFolder root, outside;
  CSpoolTestAppl appl;
};

TEST_F(CodeLibraryTest, LoadsFolderAndNameFromTheApplicationFolder) {
  ASSERT_TRUE(CopyFixture(root / "libs\\first.dll"));
  ASSERT_TRUE(CopyFixture(root / "second.dll"));
  struct Case {
    const char* name;
    const char* folder;
  };
  const Case cases[] = {{"first", "libs"}, {"first", "libs\\"}, {"second", nullptr}, {"second", ""}};
  for (const Case& c : cases) {
    CDLL library((char*)c.name, (char*)c.folder);
    ASSERT_TRUE(library.IsValid()) << c.name << " in " << (c.folder ? c.folder : "(none)");
    char* address = nullptr;
    ASSERT_EQ(kErrNone, library.ResolveSymbol(address, (char*)"putils_fixture_answer"));
    // The fixture's exported function returns 4711, which proves the right symbol was found.
    EXPECT_EQ(4711, ((AnswerProc)address)());
    // A failed lookup also sets the out-parameter back to null.
    EXPECT_EQ(kErrNotFound, library.ResolveSymbol(address, (char*)"no_such_symbol"));
    EXPECT_EQ(nullptr, address);
  }
  // Each CDLL went out of scope inside the loop, and the module is no longer loaded.
  EXPECT_FALSE(IsLoaded(root / "libs\\first.dll"));  // freed with its object
  EXPECT_TRUE(appl.messages.empty());
}

TEST_F(CodeLibraryTest, SkipsTheCoreAndEmptyNames) {
  // The core names are skipped in any letter case, as is the empty name.
  for (const char* name : {"", "corvix", "qelcorvix", "QelCorvix"}) {
    CDLL library((char*)name, nullptr);
    EXPECT_FALSE(library.IsValid()) << name;
  }
  CDLL none(nullptr, nullptr);
  EXPECT_FALSE(none.IsValid());
  EXPECT_TRUE(appl.messages.empty());
}

TEST_F(CodeLibraryTest, RefusesLibrariesOutsideTheCodeFolders) {
  ASSERT_TRUE(CopyFixture(outside / "escape.dll"));
  ASSERT_TRUE(CTestFolder::Write(root / "libs\\escape$.dll", outside / "escape.dll"));
  std::string outsideFolder = outside.Path();
  std::string up = "..\\" + outsideFolder.substr(outsideFolder.find_last_of('\\') + 1);
  struct Case {
    const char* name;
    std::string folder;
  };
  const Case cases[] = {{"escape", outsideFolder}, {"escape", up}, {"escape", "libs"}};
  for (const Case& c : cases) {
    CDLL library((char*)c.name, (char*)c.folder.c_str());
    EXPECT_FALSE(library.IsValid()) << c.folder;
  }
  // None of the refused cases left the outside copy loaded.
  EXPECT_FALSE(IsLoaded(outside / "escape.dll"));
  EXPECT_TRUE(appl.messages.empty());
}

TEST_F(CodeLibraryTest, OnlyAFailedLoadTellsTheUser) {
  // A file that does not exist fails silently.
  CDLL missing((char*)"missing", (char*)"libs");
  EXPECT_FALSE(missing.IsValid());
  EXPECT_TRUE(appl.messages.empty());

  ASSERT_TRUE(CTestFolder::Write(root / "libs\\broken.dll", "not a library"));
  CDLL broken((char*)"broken", (char*)"libs");
  EXPECT_FALSE(broken.IsValid());
  ASSERT_EQ(1u, appl.messages.size());
  // The message starts with the quoted library name and goes on with an error code.
  EXPECT_EQ(0u, appl.messages[0].find("Error linking code fragment \"broken\", code "));
}

}  // namespace
