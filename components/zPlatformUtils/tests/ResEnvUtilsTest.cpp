/*
 * Tests zCResEnvUtils against a folder tree, vexaos and vexaos\data, that SetUp builds under a
 * fresh application folder. Blocks come from NewBlock, which allocates them in the application's
 * own spool environment and fills them. Resources are checked by loading them into a fresh block
 * through Resource. The env pointer belongs to the fixture: openers set it, failing ones leave it
 * null, and TearDown deletes whatever is left.
 */
#include "components/zPlatformUtils/ResEnvUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/SpoolAppl.h"
#include "testsupport/TempFolder.h"

namespace {

const char kType[] = "TEST";

// An application folder with the shared data tree, and spool blocks with known contents.
class ResEnvUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.IsValid());
    // CreateData and CreateVexaOS resolve against these folders, which must exist before any test
    // opens a file in them.
    appl.SetApplFolder(root.Path());
    ASSERT_TRUE(CreateDirectoryA((root / "vexaos").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((root / "vexaos\\data").c_str(), nullptr));
  }
  void TearDown() override { delete env; }

  CSubscriber* NewBlock(const std::string& contents) {
    // Heap-allocated so a test can delete it after AddResource and show that the stored copy
    // survives.
    CSubscriber* block = new CSubscriber(CSuCreation(appl.OwnEnv(), (unsigned long)contents.size(), 0), CSuParms());
    EXPECT_TRUE(block && block->IsValid());
    CHolder holder(block, 1, 0, nullptr, 1);
    EXPECT_TRUE(holder.IsHeld());
    std::memcpy(block->Get(), contents.data(), contents.size());
    return block;
  }
  static std::string Contents(CSubscriber& block) {
    CHolder holder(&block, 0, 0, nullptr, 1);
    // A block that cannot be held reads as "<not held>"; otherwise exactly Size bytes are copied
    // out.
    if (!holder.IsHeld()) return "<not held>";
    return std::string(block.Get(), block.Size());
  }
  // The resource's contents as read back through a fresh block.
  std::string Resource(const CResRef& ref) {
    CSubscriber block(CSuCreation(appl.OwnEnv(), 0, 0));
    CSuParms parms(1, ref);
    // Any failure to load reads as "<missing>".
    if (zCResEnvUtils::LoadResource(env, block, parms, 0)) return "<missing>";
    std::string text = Contents(block);
    block.Unsubscribe();
    return text;
  }

  CTestFolder root;
  CSpoolTestAppl appl;
  CResourceEnv* env = nullptr;
};

TEST_F(ResEnvUtilsTest, OpenersResolveAgainstTheirFolders) {
  // Opening a missing file with read permission fails, leaves env null and creates nothing.
  EXPECT_NE(kErrNone, zCResEnvUtils::CreateData(env, (char*)"missing.res", CFile::kPermRead));
  EXPECT_EQ(nullptr, env);
  EXPECT_FALSE(CTestFolder::Exists(root / "vexaos\\data\\missing.res"));
  ASSERT_EQ(kErrNone, zCResEnvUtils::CreateData(env, (char*)"made.res", CFile::kPermReadWrite));
  ASSERT_TRUE(env);
  EXPECT_TRUE(CTestFolder::Exists(root / "vexaos\\data\\made.res"));
  ASSERT_EQ(kErrNone, zCResEnvUtils::CreateVexaOS(env, (char*)"shared.res", CFile::kPermReadWrite));
  EXPECT_TRUE(CTestFolder::Exists(root / "vexaos\\shared.res"));
  // Create joins a folder relative to the application folder with the name.
  ASSERT_EQ(kErrNone, zCResEnvUtils::Create(env, (char*)"vexaos\\data\\", (char*)"joined.res", CFile::kPermReadWrite));
  EXPECT_TRUE(CTestFolder::Exists(root / "vexaos\\data\\joined.res"));
  std::string longName(300, 'n');
  // A 300-character name is refused with kErrTooManyEntries, and env goes back to null.
  EXPECT_EQ(kErrTooManyEntries,
            zCResEnvUtils::Create(env, (char*)"vexaos\\", (char*)longName.c_str(), CFile::kPermReadWrite));
  EXPECT_EQ(nullptr, env);
}

TEST_F(ResEnvUtilsTest, AddResourceByNewNameGivesAFreshIdentityAndReturnsTheBlock) {
  ASSERT_EQ(kErrNone, zCResEnvUtils::CreateData(env, (char*)"store.res", CFile::kPermReadWrite));
  CSubscriber* block = NewBlock("hello");
  CSpoolSys* home = block->SystemPhy();
  CSuParms parms(0, CResRef(kType, "greeting", 0));
  ASSERT_EQ(kErrNone, zCResEnvUtils::AddResource(env, block, parms, 0));
  // After adding by name, parms still refer by name with identity 0, and the block stays in its
  // spool system with its contents. The stored identity is found only through NameToIdentity.
  EXPECT_EQ(0, parms.Reference().Identity());
  EXPECT_EQ(1, parms.Reference().ByName());
  EXPECT_EQ(home, block->SystemPhy());
  EXPECT_EQ("hello", Contents(*block));
  CResRef named(kType, "greeting", 0);
  ASSERT_TRUE(env->NameToIdentity(named));
  EXPECT_EQ("hello", Resource(CResRef(kType, named.Identity(), 0)));
  delete block;
}

TEST_F(ResEnvUtilsTest, AddResourceReplacesOnlyWhenAsked) {
  ASSERT_EQ(kErrNone, zCResEnvUtils::CreateData(env, (char*)"store.res", CFile::kPermReadWrite));
  CSubscriber* first = NewBlock("first");
  CSubscriber* second = NewBlock("second!");
  CSuParms parms(0, CResRef(kType, 7l, 0));
  ASSERT_EQ(kErrNone, zCResEnvUtils::AddResource(env, first, parms, 0));
  // Without the replace flag, a second add under id 7 answers kErrDuplicated and keeps the first
  // contents; with 1 it overwrites them.
  EXPECT_EQ(kErrDuplicated, zCResEnvUtils::AddResource(env, second, parms, 0));
  EXPECT_EQ("first", Resource(CResRef(kType, 7l, 0)));
  ASSERT_EQ(kErrNone, zCResEnvUtils::AddResource(env, second, parms, 1));
  EXPECT_EQ("second!", Resource(CResRef(kType, 7l, 0)));
  EXPECT_EQ("second!", Contents(*second));
  delete first;
  delete second;
}

TEST_F(ResEnvUtilsTest, DetachedBlockOutlivesTheFile) {
  ASSERT_EQ(kErrNone, zCResEnvUtils::CreateData(env, (char*)"store.res", CFile::kPermReadWrite));
  CSubscriber* source = NewBlock("persisted");
  ASSERT_EQ(kErrNone, zCResEnvUtils::AddResource(env, source, CSuParms(0, CResRef(kType, 3l, 0)), 0));
  // The source block is deleted at once, so only the file's copy remains.
  delete source;

  CSubscriber block(CSuCreation(appl.OwnEnv(), 0, 0));
  CSuParms parms(1, CResRef(kType, 3l, 0));
  // Loading with a last argument of 1 leaves the block usable after env is deleted.
  ASSERT_EQ(kErrNone, zCResEnvUtils::LoadResource(env, block, parms, 1));
  EXPECT_EQ(0, parms.Restore());  // the caller's parms see the change
  delete env;
  env = nullptr;
  EXPECT_EQ("persisted", Contents(block));
  {
    // The detached block can still be held for writing and changed.
    CHolder holder(&block, 1, 0, nullptr, 1);
    ASSERT_TRUE(holder.IsHeld());
    block.Get()[0] = 'P';
  }
  EXPECT_EQ("Persisted", Contents(block));
  // A null environment answers kErrNotFound for both loading and adding.
  EXPECT_EQ(kErrNotFound, zCResEnvUtils::LoadResource(nullptr, block, parms, 0));
  EXPECT_EQ(kErrNotFound, zCResEnvUtils::AddResource(nullptr, &block, parms, 0));
}

}  // namespace
