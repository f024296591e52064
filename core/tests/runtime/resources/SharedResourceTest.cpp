/*
 * Checks how resources are shared through GetSharedSubscriber_ and ReleaseSharedSubscriber_. Each
 * resource has one subscriber object, and the physical environment's shared table counts its
 * users. Every successful get adds a user, and every release removes one and nulls the caller's
 * handle. The last release empties the table and unlinks the resource entry. The object may
 * physically come from the application's environment or from a companion file while still
 * reporting the opening environment as its logical one, and failed calls never leave an object
 * behind.
 */
#include "core/runtime/resources/SharedRes.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/ResTestSupport.h"

namespace {

class SharedResource : public ResFixture {
 protected:
  // Every shared request in these tests goes through this helper, so they all use the same first
  // CSuParms argument, 1, and differ only in the reference.
  static CSuParms Parms(const CResRef& ref) { return CSuParms(1, ref); }
  // Scans the environment's shared table for the entry whose subscriber is object and returns that
  // entry's user count; an object the table does not list gives 0, so the count also tells whether
  // the object is listed.
  static unsigned long Users(CResourceEnv* env, CSubscriber* object) {
    CSpoolDynTable<CSharedEntry>* table = env->SharedResTable();
    // The table stays held for the whole scan, so Entry(i) is read from memory that cannot be
    // purged between steps.
    CHolder holder(table, 0, 0, nullptr, 1);
    for (unsigned long i = 0; i < table->Used(); ++i)
      if (table->Entry(i)->Subscriber() == object) return table->Entry(i)->Users();
    return 0;
  }
};

}  // namespace

TEST_F(SharedResource, OneObjectPerResourceCountedByUsers) {
  CResourceEnv* env = Open("shared.res");
  ASSERT_TRUE(Put(env, "DATA", 4, "four", "1234"));
  CSubscriber* first = nullptr;
  CSubscriber* second = nullptr;
  // The first reference names the resource by its number, 4.
  ASSERT_EQ(kErrNone, GetSharedSubscriber_(first, CSuCreation(env), Parms(CResRef("DATA", 4L, 0))));
  // The second reference names the same resource by its name, "four", and must reach the same
  // object.
  ASSERT_EQ(kErrNone, GetSharedSubscriber_(second, CSuCreation(env), Parms(CResRef("DATA", "four", 0))));
  EXPECT_EQ(first, second);  // by identity and by the name of that identity
  EXPECT_EQ(2u, Users(env, first));
  EXPECT_TRUE(first->IsReadOnly());
  EXPECT_EQ(env, first->SystemLog());
  // Size is 4, the byte length of the stored data "1234".
  EXPECT_EQ(4u, first->Size());

  // Release nulls the handle it is given, so a copy is kept to look the object up afterwards.
  CSubscriber* keep = first;
  EXPECT_EQ(kErrNone, ReleaseSharedSubscriber_(first));
  EXPECT_EQ(nullptr, first);
  EXPECT_EQ(1u, Users(env, keep));  // still alive for the second user
  unsigned char linked = 0;
  // While a user remains, the resource entry stays linked.
  EXPECT_TRUE(env->ResEntryIsLinked(CResRef("DATA", 4L, 0), linked));
  EXPECT_TRUE(linked);
  EXPECT_EQ(kErrNone, ReleaseSharedSubscriber_(second));
  // The last release removes the table entry itself, not just its count, so Used drops to 0 and
  // the resource entry is no longer linked.
  EXPECT_EQ(0u, env->SharedResTable()->Used());
  EXPECT_TRUE(env->ResEntryIsLinked(CResRef("DATA", 4L, 0), linked));
  EXPECT_FALSE(linked);
}

TEST_F(SharedResource, FailuresLeaveNoObject) {
  CResourceEnv* env = Open("fail.res");
  ASSERT_TRUE(Put(env, "DATA", 1, "", "x"));
  // The handle starts as a non-null value (its own address), so each check that it becomes nullptr
  // proves the failing call cleared it.
  CSubscriber* out = reinterpret_cast<CSubscriber*>(&out);
  // Resource number 2 was never put, so the lookup fails with not found.
  EXPECT_EQ(kErrNotFound, GetSharedSubscriber_(out, CSuCreation(env), Parms(CResRef("DATA", 2L, 0))));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(kErrInvalidParameter, GetSharedSubscriber_(out, CSuCreation(nullptr), Parms(CResRef("DATA", 1L, 0))));
  // The application's spool environment is not a resource environment, so it is refused by type
  // rather than searched.
  EXPECT_EQ(kErrUnexpectedType,
            GetSharedSubscriber_(out, CSuCreation(appl->SpoolEnv()), Parms(CResRef("DATA", 1L, 0))));

  // An object that no shared table lists is left alone.
  CSubscriber* stranger = new CSubscriber(CSuCreation(env, 0, 0));
  // Subscribing directly, not through GetSharedSubscriber_, leaves the object out of every shared
  // table.
  ASSERT_TRUE(stranger->Subscribe(Parms(CResRef("DATA", 1L, 0))));
  CSubscriber* handle = stranger;
  // Release finds no table entry, answers not found and leaves the handle as it was, so the test
  // still owns the object and deletes it.
  EXPECT_EQ(kErrNotFound, ReleaseSharedSubscriber_(handle));
  EXPECT_EQ(stranger, handle);
  delete stranger;
}

TEST_F(SharedResource, GlobalFallbackToTheApplicationsEnvironment) {
  CResourceEnv* global = Open("global.res");
  ASSERT_TRUE(Put(global, "DATA", 9, "", "global"));
  appl->SetResEnv(global);
  CResourceEnv* local = Open("local.res");
  ASSERT_TRUE(Put(local, "DATA", 1, "", "local"));

  CSubscriber* object = nullptr;
  // With 0 as the reference's last field, the lookup stays in the local file, which has no
  // resource 9.
  EXPECT_EQ(kErrNotFound, GetSharedSubscriber_(object, CSuCreation(local), Parms(CResRef("DATA", 9L, 0))));
  // With 1 as the last field, the lookup goes on to the application's environment. The shared
  // entry is kept there, not in the local table, as the next checks show.
  ASSERT_EQ(kErrNone, GetSharedSubscriber_(object, CSuCreation(local), Parms(CResRef("DATA", 9L, 1))));
  EXPECT_EQ(global, object->SystemPhy());
  EXPECT_EQ(local, object->SystemLog());
  EXPECT_EQ(1u, global->SharedResTable()->Used());
  EXPECT_EQ(0u, local->SharedResTable()->Used());
  EXPECT_EQ(kErrNone, ReleaseSharedSubscriber_(object));
  EXPECT_EQ(0u, global->SharedResTable()->Used());
}

TEST_F(SharedResource, CompanionResourcesAreSharedFromTheCompanion) {
  // A file whose name ends in "^" before the extension is opened as the companion of main.res. It
  // is written and closed first, so opening main.res can link it through ReCLink.
  CResourceEnv* extra = Open("main^.res");
  ASSERT_TRUE(Put(extra, "DATA", 5, "", "from the companion"));
  Close(extra);
  CResourceEnv* env = Open("main.res");
  ASSERT_NE(nullptr, env->ReCLink());
  CSubscriber* object = nullptr;
  ASSERT_EQ(kErrNone, GetSharedSubscriber_(object, CSuCreation(env), Parms(CResRef("DATA", 5L, 0))));
  EXPECT_EQ(env->ReCLink(), object->SystemPhy());
  EXPECT_EQ(env, object->SystemLog());
  EXPECT_EQ(1u, env->ReCLink()->SharedResTable()->Used());
  // 18 is the byte length of "from the companion". The data is read from the companion, and the
  // shared entry lives in the companion's table.
  EXPECT_EQ(18u, object->Size());
  EXPECT_EQ(kErrNone, ReleaseSharedSubscriber_(object));
}

// A plain subscriber whose read-only file lacks the resource is offered to the application's
// environment when its reference allows it; a writable file, or a reference that does not
// allow it, keeps the failure.
TEST_F(SharedResource, PlainSubscribersFallBackFromReadOnlyFilesOnly) {
  CResourceEnv* global = Open("global.res");
  ASSERT_TRUE(Put(global, "DATA", 9, "", "global"));
  appl->SetResEnv(global);
  CResourceEnv* writable = Open("local.res");
  ASSERT_TRUE(Put(writable, "DATA", 1, "", "local"));

  const struct {
    bool readOnly;
    unsigned char canBeGlobal;
    bool found;
  } cases[] = {{true, 1, true}, {true, 0, false}, {false, 1, false}};
  for (const auto& c : cases) {
    CResourceEnv* local = writable;
    // Each read-only case closes the writable environment and reopens the same file with read
    // permission only.
    if (c.readOnly) {
      Close(writable);
      local = Open("local.res", CFile::kPermRead);
      ASSERT_TRUE(local->IsValid());
    }
    CSubscriber* block = new CSubscriber(CSuCreation(local, 0, 0));
    bool subscribed = block->Subscribe(CSuParms(1, CResRef("DATA", 9L, c.canBeGlobal)));
    EXPECT_EQ(c.found, subscribed) << c.readOnly << (int)c.canBeGlobal;
    if (subscribed) {
      EXPECT_EQ(global, block->SystemPhy());
      CHolder holder(block);
      ASSERT_TRUE(holder.IsHeld());
      // The first 6 bytes are the global data "global", read while the holder keeps the block in
      // memory.
      EXPECT_EQ("global", std::string(block->Get(), 6));
    } else {
      EXPECT_EQ(local, block->SystemPhy());
      // On failure the block stays on its own file, and the environment keeps the not-found
      // result.
      EXPECT_EQ(kErrNotFound, local->ResResult());
    }
    delete block;
    // The read-only environment is closed and the file reopened writable, so the next case starts
    // from the same state as the first.
    if (c.readOnly) {
      Close(local);
      writable = Open("local.res");
    }
  }
}
