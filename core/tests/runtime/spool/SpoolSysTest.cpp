// Spool systems: recovery by access age and by priority, the counts of the memory requests,
// the throttled failure reports, writing everything, and the two environments with their files.
#include <memory>
#include <vector>

#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/runtime/spool/SpoolTestSupport.h"
#include "testsupport/TestAppl.h"

namespace {

// An application that records the statuses it is told instead of showing them.
class CTellingAppl : public CTestAppl {
 public:
  using CTestAppl::Tell;
  // Each status is appended in call order, so a test can compare the whole sequence of reports in
  // one vector equality. The using-declaration keeps the base's other Tell overloads visible
  // instead of hiding them behind this override.
  void Tell(long status) override { told.push_back(status); }
  std::vector<long> told;
};

// A spool environment on a named file in a fresh folder, not joining the application's recovery.
class SpoolSysTest : public ::testing::Test {
 protected:
  // Each environment's file lies under the fixture's fresh folder, named by name, so a test
  // holding two environments must pass two names. The directory parameters 16, 16 are what the
  // creation test later sees as a directory capacity and growth of 32.
  std::unique_ptr<CSpoolEnv> NewEnv(CSpoolSys::ESortBy order, CMemPool* pool = nullptr, const char* name = "env.cmf") {
    CFileSp fsp;
    fsp.Set((folder / name).c_str(), 0, 0);
    return std::unique_ptr<CSpoolEnv>(
        new CSpoolEnv(&fsp, pool, CDynParms(16, 16), order, 0, CSpoolSys::MRCFProc, CSpoolSys::kDefaultPriority));
  }

  // A subscriber of size bytes, held, filled with a pattern and released changed (not written).
  static std::unique_ptr<CSubscriber> NewUsed(CSpoolSys* system, unsigned long size, unsigned long seed,
                                              long priority = CSpoolSys::kDefaultPriority) {
    CSuParms parms;
    parms.SetPriority(priority);
    // The subscriber is built with parms, so it subscribes in the system at construction. The
    // check is EXPECT, not ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    std::unique_ptr<CSubscriber> subscriber(new CSubscriber(CSuCreation(system, size, 0), parms));
    EXPECT_TRUE(subscriber->IsValid());
    // Use leaves the block released as changed, so recovery must write it out before it can free
    // the memory.
    Use(*subscriber, seed);
    return subscriber;
  }

  // A failed ASSERT here returns only from Use; the calling test goes on.
  static void Use(CSubscriber& subscriber, unsigned long seed) {
    ASSERT_TRUE(subscriber.Hold());
    FillPattern(subscriber, seed);
    subscriber.Release(1, 0);
  }

  // Holding a purged block reads it back into memory, so this checks that what recovery wrote out
  // returns unchanged. Releasing with 0 does not mark it changed again.
  static bool ComesBackWith(CSubscriber& subscriber, unsigned long seed) {
    if (!subscriber.Hold()) return false;
    bool same = HasPattern(subscriber, seed);
    subscriber.Release(0, 0);
    return same;
  }

  CTestFolder folder;
};

// --- Recovery order ---

TEST_F(SpoolSysTest, AnAmountOfZeroSendsNothing) {
  auto env = NewEnv(CSpoolSys::kSortByAccess);
  ASSERT_TRUE(env->IsValid());
  // The counter is static because the callback is a captureless lambda converted to a function
  // pointer. It is reset to 0 in case the test runs more than once in a process.
  static int calls;
  calls = 0;
  CSpoolMem unused(8);
  // The callback counts each call and answers 0. RecoverMem with an amount of 0 returns true
  // without calling it; an amount of 1 calls it once.
  env->SubscribeToSSCF(reinterpret_cast<CSubscriber*>(&unused),
                       [](intptr_t, const CCFEntryParms*, CCFEntryData*) -> long { return ++calls, 0; }, 1);
  unsigned long amount = 0;
  EXPECT_TRUE(env->RecoverMem(amount));
  EXPECT_EQ(0, calls);
  amount = 1;
  env->RecoverMem(amount);
  EXPECT_EQ(1, calls);
  // The first removal finds the entry; the second reports false because the entry is gone.
  EXPECT_TRUE(env->RemoveFromSSCF(reinterpret_cast<CSubscriber*>(&unused)));
  EXPECT_FALSE(env->RemoveFromSSCF(reinterpret_cast<CSubscriber*>(&unused)));
}

// The three 1000-byte blocks are used in order a, b, c, so a has the oldest access. A request for
// 500 frees one whole block, a, and the amount drops to 0 rather than below it.
TEST_F(SpoolSysTest, InAccessOrderTheBlockUsedLongestAgoGoesFirst) {
  auto env = NewEnv(CSpoolSys::kSortByAccess);
  auto a = NewUsed(env.get(), 1000, 1);
  auto b = NewUsed(env.get(), 1000, 2);
  auto c = NewUsed(env.get(), 1000, 3);
  unsigned long amount = 500;
  env->RecoverMem(amount);
  EXPECT_EQ(0ul, amount);
  EXPECT_FALSE(a->IsAllocated());
  EXPECT_TRUE(b->IsAllocated());
  EXPECT_TRUE(c->IsAllocated());

  b->Touch();  // now c is the oldest in memory
  // A request for 1500 is more than c's 1000 bytes, so b goes too, and the amount again ends at 0.
  amount = 1500;
  env->RecoverMem(amount);
  EXPECT_EQ(0ul, amount);
  EXPECT_FALSE(c->IsAllocated());
  EXPECT_FALSE(b->IsAllocated());
  // Every freed block was written out first, so none stays changed, and holding each one brings
  // back its own pattern.
  for (auto* s : {a.get(), b.get(), c.get()}) EXPECT_FALSE(s->IsDirty());
  EXPECT_TRUE(ComesBackWith(*a, 1));
  EXPECT_TRUE(ComesBackWith(*b, 2));
  EXPECT_TRUE(ComesBackWith(*c, 3));
}

TEST_F(SpoolSysTest, AccessOrderSurvivesTheWrapOfTheAccessClock) {
  auto env = NewEnv(CSpoolSys::kSortByAccess);
  // The access clock is a static counter shared by all blocks. Starting the second block at
  // 0xFFFFFFFF makes its stamps wrap to small values, so a plain comparison ranks it older than
  // the first block.
  CSpoolMem::accesses = 0xFFFFFFF0ul;
  auto beforeWrap = NewUsed(env.get(), 100, 1);
  CSpoolMem::accesses = 0xFFFFFFFFul;
  auto afterWrap = NewUsed(env.get(), 100, 2);  // stamped 0, 1, ...
  EXPECT_LT(afterWrap->MostRecentAccess(), beforeWrap->MostRecentAccess());
  unsigned long amount = 100;
  // Recovery still frees beforeWrap and keeps afterWrap, so the access order does not follow the
  // raw stamps once they wrap.
  env->RecoverMem(amount);
  EXPECT_FALSE(beforeWrap->IsAllocated());
  EXPECT_TRUE(afterWrap->IsAllocated());
}

TEST_F(SpoolSysTest, InPriorityOrderTheLowestPriorityGoesFirstAndChangesResort) {
  auto env = NewEnv(CSpoolSys::kSortByPriority);
  // With priorities 5 and 1, the lowest goes first, so the 100-byte request frees one and keeps
  // five.
  auto five = NewUsed(env.get(), 100, 5, 5);
  auto one = NewUsed(env.get(), 100, 1, 1);
  long priority = 0;
  ASSERT_TRUE(env->GetSSCFSubscriberPriority(five.get(), priority));
  EXPECT_EQ(5, priority);
  unsigned long amount = 100;
  env->RecoverMem(amount);
  EXPECT_FALSE(one->IsAllocated());
  EXPECT_TRUE(five->IsAllocated());
  EXPECT_FALSE(env->Unsorted());

  EXPECT_TRUE(env->SetSSCFSubscriberPriority(one.get(), 1));  // the same priority: no new sort
  EXPECT_FALSE(env->Unsorted());
  // Lowering five to 0 marks the list unsorted. Use then reloads one, so both blocks are in
  // memory, and the next recovery re-sorts and frees five (now 0) before one (1).
  EXPECT_TRUE(env->SetSSCFSubscriberPriority(five.get(), 0));
  EXPECT_TRUE(env->Unsorted());
  Use(*one, 1);
  amount = 100;
  env->RecoverMem(amount);
  EXPECT_FALSE(five->IsAllocated());
  EXPECT_TRUE(one->IsAllocated());

  CSpoolMem stranger(4);
  // An address that never subscribed is refused by both the setter and the getter.
  EXPECT_FALSE(env->SetSSCFSubscriberPriority(reinterpret_cast<CSubscriber*>(&stranger), 3));
  EXPECT_FALSE(env->GetSSCFSubscriberPriority(reinterpret_cast<CSubscriber*>(&stranger), priority));
}

TEST_F(SpoolSysTest, AHeldBlockIsSkippedAndCountedAsUsedButNotRecoverable) {
  auto env = NewEnv(CSpoolSys::kSortByAccess);
  // The blocks are 300, 200 and 100 bytes. The 100-byte one is purged, so it is out of memory, and
  // the 300-byte one is held.
  auto held = NewUsed(env.get(), 300, 1);
  auto free = NewUsed(env.get(), 200, 2);
  auto purged = NewUsed(env.get(), 100, 3);
  ASSERT_TRUE(purged->Purge());
  ASSERT_TRUE(held->Hold());

  unsigned long used = 0, recoverable = 0, logical = 0;
  env->UsedMem(used);
  env->RecoverableMem(recoverable);
  env->UsedLogicalMem(logical);
  // Used memory counts blocks in memory: 300 + 200 = 500. Recoverable memory counts only those not
  // held: 200. Logical memory counts all three: 600.
  EXPECT_EQ(500ul, used);
  EXPECT_EQ(200ul, recoverable);
  EXPECT_EQ(600ul, logical);

  unsigned long freed = 0;
  // RecoverAllMem reports the 200 bytes it freed and leaves the held block in memory.
  env->RecoverAllMem(freed);
  EXPECT_EQ(200ul, freed);
  EXPECT_TRUE(held->IsAllocated());
  EXPECT_FALSE(free->IsAllocated());
  // This release balances the Hold above.
  held->Release(0, 0);
}

TEST_F(SpoolSysTest, TheRecoveryListAsksSystemsByPriorityAndTheyPurgeByAge) {
  // Both environments share this 64 KiB pool. The second is subscribed first but with priority 20,
  // and the first with 10, so the order asked follows priority, not subscription order.
  CMemPool pool(64 * 1024, nullptr, 0);
  CMemRecover recovery(&pool, CDynParms(4, 4));
  ASSERT_TRUE(recovery.IsValid());
  auto first = NewEnv(CSpoolSys::kSortByAccess, &pool, "first.cmf");
  auto second = NewEnv(CSpoolSys::kSortByAccess, &pool, "second.cmf");
  ASSERT_TRUE(recovery.SubscribeToMRCF(reinterpret_cast<intptr_t>(second.get()), CSpoolSys::MRCFProc, 20));
  ASSERT_TRUE(recovery.SubscribeToMRCF(reinterpret_cast<intptr_t>(first.get()), CSpoolSys::MRCFProc, 10));

  std::vector<std::unique_ptr<CSubscriber>> inSecond, inFirst;
  for (unsigned long i = 0; i < 3; ++i) inSecond.push_back(NewUsed(second.get(), 10000, 20 + i));
  for (unsigned long i = 0; i < 3; ++i) inFirst.push_back(NewUsed(first.get(), 10000, 10 + i));

  // The pool's recovery purges from the first system, oldest first.
  EXPECT_TRUE(pool.Recover(15000));
  // 15000 bytes needs two of the first system's 10000-byte blocks, and the two oldest, [0] and
  // [1], go.
  EXPECT_FALSE(inFirst[0]->IsAllocated());
  EXPECT_FALSE(inFirst[1]->IsAllocated());
  EXPECT_TRUE(inFirst[2]->IsAllocated());
  for (auto& s : inSecond) EXPECT_TRUE(s->IsAllocated());

  // When the first has too little left, the second gives the rest.
  EXPECT_TRUE(pool.Recover(25000));
  // For 25000 bytes, the first system has only 10000 left in [2]. The remaining 15000 takes the
  // second system's two oldest blocks.
  EXPECT_FALSE(inFirst[2]->IsAllocated());
  EXPECT_FALSE(inSecond[0]->IsAllocated());
  EXPECT_FALSE(inSecond[1]->IsAllocated());
  EXPECT_TRUE(inSecond[2]->IsAllocated());

  // All six blocks reload with their own patterns after being purged.
  for (unsigned long i = 0; i < 3; ++i) EXPECT_TRUE(ComesBackWith(*inFirst[i], 10 + i));
  for (unsigned long i = 0; i < 3; ++i) EXPECT_TRUE(ComesBackWith(*inSecond[i], 20 + i));
  // The entries are removed here because the environments are destroyed at the end of the test,
  // before recovery itself.
  recovery.RemoveFromMRCF(reinterpret_cast<intptr_t>(first.get()));
  recovery.RemoveFromMRCF(reinterpret_cast<intptr_t>(second.get()));
}

TEST_F(SpoolSysTest, MRCFProcAddsTheSystemsCountsToTheAmount) {
  auto env = NewEnv(CSpoolSys::kSortByAccess);
  auto a = NewUsed(env.get(), 100, 1);
  unsigned long amount = 50;
  // kMrUsed adds the system's used bytes to the amount: 50 + 100 = 150, and the call answers 0.
  CCFEntryParms used(0, kMrUsed, reinterpret_cast<intptr_t>(&amount), 0, 0, 0);
  EXPECT_EQ(0, CSpoolSys::MRCFProc(reinterpret_cast<intptr_t>(env.get()), &used, nullptr));
  EXPECT_EQ(150ul, amount);
  amount = 40;
  CCFEntryParms recover(0, kMrRecover, reinterpret_cast<intptr_t>(&amount), 0, 0, 0);
  // kMrRecover with 40 frees the 100-byte block, sets the amount to 0 and answers 1. A second call
  // finds nothing in memory, so it leaves the 40 and answers 0.
  EXPECT_EQ(1, CSpoolSys::MRCFProc(reinterpret_cast<intptr_t>(env.get()), &recover, nullptr));
  EXPECT_EQ(0ul, amount);
  amount = 40;
  EXPECT_EQ(0, CSpoolSys::MRCFProc(reinterpret_cast<intptr_t>(env.get()), &recover, nullptr));  // nothing left
  EXPECT_EQ(40ul, amount);
}

// --- Failures: reports and WriteAll ---

unsigned long fakeTicks = 0;
// Installed through SetTickProc, this lets the test set the time the spool system reads by
// assigning fakeTicks.
unsigned long FakeTicks() { return fakeTicks; }

TEST_F(SpoolSysTest, PurgeFailuresAreReportedOncePerQuietSpellAcrossTheTickWrap) {
  CTellingAppl appl;
  CSpoolSys::CTickProc saved = CSpoolSys::SetTickProc(FakeTicks);
  // The second base sits just under 0xFFFFFFFF, so the same offsets are tried across the point
  // where the ticks wrap.
  const unsigned long bases[] = {0x40000000ul, 0xFFFFFF00ul};
  for (unsigned long base : bases) {
    SCOPED_TRACE(base);
    appl.told.clear();
    auto env = NewEnv(CSpoolSys::kSortByAccess);
    auto block = NewUsed(env.get(), 64, 1);
    ASSERT_EQ(kErrNone, env->Storage()->Close());  // writing now fails with 15
    const unsigned long offsets[] = {0, 100, 300};
    for (unsigned long offset : offsets) {
      fakeTicks = base + offset;
      unsigned long amount = 64;
      env->RecoverMem(amount);
      // The write failed, so nothing is freed: the amount stays 64, and the block stays in memory
      // and changed.
      EXPECT_EQ(64ul, amount);
      EXPECT_TRUE(block->IsAllocated());
      EXPECT_TRUE(block->IsDirty());
    }
    // Three failed recoveries give two reports, so one attempt falls inside the quiet spell after
    // a report.
    EXPECT_EQ((std::vector<long>{kErrUnexpectedStatus, kErrUnexpectedStatus}), appl.told);
    // The file is reopened before the environment is destroyed or the next base is tried.
    ASSERT_EQ(kErrNone, env->Storage()->Open(CFile::kPermReadWrite, nullptr));
  }
  // Restoring the saved procedure lets later tests read the real ticks again.
  CSpoolSys::SetTickProc(saved);
}

TEST_F(SpoolSysTest, WriteAllWritesEveryChangedBlockAndStopsAtAFailure) {
  auto env = NewEnv(CSpoolSys::kSortByAccess);
  auto a = NewUsed(env.get(), 100, 1);
  auto b = NewUsed(env.get(), 100, 2);
  EXPECT_TRUE(env->WriteAll());
  EXPECT_FALSE(a->IsDirty());
  EXPECT_FALSE(b->IsDirty());
  // After writing, the block's data entry in the storage holds exactly its 100 bytes.
  EXPECT_EQ(100ul, env->Storage()->EntrySize(a->SpoolFRef().DataR()));

  Use(*a, 3);
  Use(*b, 4);
  ASSERT_EQ(kErrNone, env->Storage()->Close());
  // With the file closed, WriteAll fails, and both blocks stay changed.
  EXPECT_FALSE(env->WriteAll());
  EXPECT_TRUE(a->IsDirty());
  EXPECT_TRUE(b->IsDirty());
  ASSERT_EQ(kErrNone, env->Storage()->Open(CFile::kPermReadWrite, nullptr));
}

// --- Environments and their files ---

TEST_F(SpoolSysTest, AnEnvironmentCreatesAMissingFileAndDeletesItAtTheEnd) {
  // The path is taken before the environment's scope, so it can still be checked after the
  // environment is gone.
  std::string path = folder / "env.cmf";
  {
    auto env = NewEnv(CSpoolSys::kSortByAccess);
    ASSERT_TRUE(env->IsValid());
    EXPECT_TRUE(env->AutoDelete());
    EXPECT_EQ(CSpoolSys::kSysSpoolEnv, env->Identify());
    EXPECT_EQ(32ul, env->Storage()->DirData().capacity);
    EXPECT_EQ(32ul, env->Storage()->DirData().grow);
    EXPECT_TRUE(CTestFolder::Exists(path));
  }
  // Leaving the scope destroys the environment, and because it created the file, the file is
  // deleted.
  EXPECT_FALSE(CTestFolder::Exists(path));
}

TEST_F(SpoolSysTest, AnEnvironmentOnAnExistingFileLeavesItInPlace) {
  // The file is created and closed first, so the environment finds it already existing.
  CScratchCmFile existing(CFile::kPermReadWrite, "kept.cmf");
  ASSERT_EQ(kErrNone, existing.File()->Close());
  {
    std::unique_ptr<CSpoolEnv> env(new CSpoolEnv(&existing.FileSp(), nullptr, CDynParms(4, 4),
                                                 CSpoolSys::kSortByAccess, 0, CSpoolSys::MRCFProc, 1));
    ASSERT_TRUE(env->IsValid());
    EXPECT_FALSE(env->AutoDelete());
    // The capacity of 16 comes from the scratch file's creation parameters, 16 and 16, not the 4
    // and 4 given here, since an existing file is opened and not created.
    EXPECT_EQ(16ul, env->Storage()->DirData().capacity);
  }
  EXPECT_TRUE(CTestFolder::Exists(existing.Path()));
}

TEST_F(SpoolSysTest, AnEnvironmentThatCannotOpenItsFileIsInvalid) {
  CFileSp fsp;
  // The path leads into folders that do not exist, so the file can be neither opened nor created.
  fsp.Set((folder / "missing\\folder\\env.cmf").c_str(), 0, 0);
  CSpoolEnv env(&fsp, nullptr, CDynParms(4, 4), CSpoolSys::kSortByAccess, 0, CSpoolSys::MRCFProc, 1);
  EXPECT_FALSE(env.IsValid());
  EXPECT_EQ(nullptr, env.Storage());
}

TEST_F(SpoolSysTest, TheDefaultEnvironmentUsesATemporaryFileAndJoinsTheApplicationsRecovery) {
  // The test application must exist before the default environment, which subscribes to its
  // memory-recovery list under its own address as the identity.
  CTestAppl appl;
  std::string path;
  {
    CSpoolEnv env;
    ASSERT_TRUE(env.IsValid());
    path = env.Storage()->FileSp().Path();
    EXPECT_TRUE(CTestFolder::Exists(path));
    long priority = 0;
    intptr_t identity = reinterpret_cast<intptr_t>(&env);
    ASSERT_TRUE(appl.MemRecoverCF().GetMRCFSubscriberPriority(identity, priority));
    EXPECT_EQ(CSpoolSys::kDefaultPriority, priority);
  }
  EXPECT_FALSE(CTestFolder::Exists(path));
  // Destroying the environment removed its entry, leaving the application's list empty.
  EXPECT_EQ(0ul, appl.MemRecoverCF().Count());
}

TEST_F(SpoolSysTest, ADiscardEnvironmentListsWithoutLinkingAndPurgingDropsTheMemory) {
  CDiscardEnv env;
  ASSERT_TRUE(env.IsValid());
  EXPECT_EQ(CSpoolSys::kSysDiscardEnv, env.Identify());
  // A discard environment lists the subscriber but links it to no file.
  auto subscriber = NewUsed(&env, 256, 7);
  EXPECT_TRUE(subscriber->DoesSubscribe());
  EXPECT_FALSE(subscriber->IsLinked());
  EXPECT_TRUE(env.IsSSCFSubscriber(subscriber.get()));
  unsigned long amount = 1;
  // Recovering drops the memory without writing it, so holding again gives zeroed memory instead
  // of pattern 7.
  env.RecoverMem(amount);
  EXPECT_FALSE(subscriber->IsAllocated());
  ASSERT_TRUE(subscriber->Hold());
  EXPECT_TRUE(IsAllZero(*subscriber));
  subscriber->Release(0, 0);
  // Destroying the subscriber takes it off the environment's list.
  subscriber.reset();
  EXPECT_EQ(0ul, env.SubscribersCF()->Count());
}

}  // namespace
