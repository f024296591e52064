/*
 * Tests the memory-recovery subscriber list CMemRecover and the notification list CNotification
 * through callbacks whose identity word is the address of a test object. OwnerProc answers the
 * four memory questions for an Owner: it frees from the Owner's holds and charges the freed bytes
 * back to the fixture's pool, so a pool shortage can be traced byte by byte. ListenerProc records
 * each Listener it reaches and ends a Tell when the selector matches. Each list keeps its
 * subscribers in ascending signed priority and re-sorts only when the next send begins. A
 * CMemRecover serves as its target pool's recovery procedure while it is the list installed there.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/runtime/memory/MemRecover.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

// A memory owner as the spool systems are: its identity is its address; it frees what it holds
// (charged to its pool as outside memory), and reports its figures.
struct Owner {
  int name = 0;
  unsigned long holds = 0;        // bytes it can free
  unsigned long inMemory = 0;     // kMrUsed
  unsigned long managed = 0;      // kMrUsedLogical
  CMemPool* pool = nullptr;
  // When set, each kMrRecover appends name here, so tests read the order in which subscribers were
  // asked; the other questions leave it alone.
  std::vector<int>* asked = nullptr;
  // Whether the pool reported Recovering() at the moment this owner was asked to free memory.
  bool sawRecovering = false;

  // The address doubles as the subscriber identity that OwnerProc casts back to an Owner, so an
  // Owner must not move while subscribed.
  intptr_t Identity() { return reinterpret_cast<intptr_t>(this); }
};

long OwnerProc(intptr_t identity, const CCFEntryParms* message, CCFEntryData*) {
  Owner* owner = reinterpret_cast<Owner*>(identity);
  // Par0 carries the address of the caller's running amount: the bytes still wanted for
  // kMrRecover, or a total to add to for the other three questions.
  unsigned long& amount = *reinterpret_cast<unsigned long*>(message->Par0());
  switch (message->Value()) {
    case kMrRecover: {
      if (owner->asked) owner->asked->push_back(owner->name);
      if (owner->pool) owner->sawRecovering = owner->pool->Recovering();
      // Frees at most what is still wanted; for example, holds 500 asked for 300 frees 300 and
      // keeps 200, while holds 0 frees nothing.
      unsigned long freed = owner->holds < amount ? owner->holds : amount;
      owner->holds -= freed;
      // Gives the bytes back against the pool's outside charge, which is what lets the pending
      // allocation fit.
      if (owner->pool) owner->pool->OutsideDispose_(freed);
      amount -= freed;
      // Answering 1 once nothing is left stops the send, so later subscribers are not asked.
      return amount == 0;
    }
    case kMrRecoverable:
      // Returning 0 lets the send go on, so every subscriber adds its figure.
      amount += owner->holds;
      return 0;
    case kMrUsed:
      amount += owner->inMemory;
      return 0;
    case kMrUsedLogical:
      amount += owner->managed;
      return 0;
  }
  return 0;
}

class MemRecoverTest : public ::testing::Test {
 protected:
  // A 1000-byte pool that serves as the lists' target and, in most tests, as the pool their own
  // storage comes from.
  CMemPool pool{1000, nullptr, 0};
  std::vector<int> asked;
  Owner owners[3];

  // Wires the owner in that slot to the fixture's pool and asked journal; inMemory and managed
  // keep whatever the test sets.
  Owner& MakeOwner(int index, int name, unsigned long holds) {
    Owner& owner = owners[index];
    owner.name = name;
    owner.holds = holds;
    owner.asked = &asked;
    owner.pool = &pool;
    return owner;
  }
};

}  // namespace

TEST_F(MemRecoverTest, TheListIsThePoolsRecoveryProcedureWhileItLives) {
  {
    // The third argument is the pool the list's own storage comes from; constructing the list
    // installs it in the first.
    CMemRecover list(&pool, CDynParms(4, 4), &pool);
    EXPECT_TRUE(list.IsValid());
    EXPECT_EQ(&pool, list.TargetPool());
    EXPECT_NE(nullptr, pool.RecoveryProc());
    EXPECT_EQ(reinterpret_cast<intptr_t>(&list), pool.RecoveryProcUserData());
  }
  EXPECT_EQ(nullptr, pool.RecoveryProc());
  EXPECT_EQ(0, pool.RecoveryProcUserData());
}

// An allocation that does not fit asks the subscribers, in ascending priority, while the pool
// marks itself as recovering; the first that frees enough ends the send.
TEST_F(MemRecoverTest, APoolShortageIsServedByTheSubscribers) {
  CMemRecover list(&pool, CDynParms(4, 4), &pool);
  Owner& later = MakeOwner(0, 2, 500);
  Owner& first = MakeOwner(1, 1, 500);
  list.SubscribeToMRCF(later.Identity(), OwnerProc, 20);
  list.SubscribeToMRCF(first.Identity(), OwnerProc, 10);
  // Charges 900 outside bytes, so a 300-byte allocation cannot fit without recovery.
  pool.OutsideAlloc_(900);  // 100 bytes left

  // The priority-10 owner is asked first; its holds falling from 500 to 200 show it was asked for
  // 300 bytes and freed them all, so the priority-20 owner is never asked.
  void* p = pool.Allocate(300);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ((std::vector<int>{1}), asked) << "the first subscriber freed enough";
  EXPECT_TRUE(first.sawRecovering);
  EXPECT_EQ(200ul, first.holds);
  EXPECT_EQ(500ul, later.holds);
  // The recovering flag is set only while the send runs.
  EXPECT_FALSE(pool.Recovering());
  pool.Dispose(p);
}

TEST_F(MemRecoverTest, APoolWhoseListIsGoneFailsWithoutAskingAnybody) {
  Owner& owner = MakeOwner(0, 1, 5000);
  {
    CMemRecover list(&pool, CDynParms(4, 4), &pool);
    list.SubscribeToMRCF(owner.Identity(), OwnerProc, 1);
  }
  // Even with 5000 recoverable bytes, no list means no procedure, so the 2000-byte request fails.
  EXPECT_EQ(nullptr, pool.Allocate(2000));
  EXPECT_TRUE(asked.empty());
}

TEST_F(MemRecoverTest, SubscribersAreAskedByAscendingPriorityFromTheNextSendOn) {
  CMemRecover list(&pool, CDynParms(4, 4), &pool);
  MakeOwner(0, 30, 0);
  MakeOwner(1, 10, 0);
  MakeOwner(2, 20, 0);
  for (Owner& owner : owners) EXPECT_EQ(1, list.SubscribeToMRCF(owner.Identity(), OwnerProc, owner.name));
  // Subscribing marks the list unsorted; nothing is reordered yet.
  EXPECT_EQ(1, list.MRCFUnsorted());

  // Every owner holds 0 bytes, so none answers 1 and all three are asked, leaving the amount at
  // 50; RecoverMem still answers 1.
  unsigned long amount = 50;
  EXPECT_EQ(1, list.RecoverMem(amount));
  EXPECT_EQ((std::vector<int>{10, 20, 30}), asked);
  EXPECT_EQ(0, list.MRCFUnsorted());
  EXPECT_EQ(50ul, amount);

  // The change is only marked; the order changes at the next send.
  EXPECT_EQ(1, list.SetMRCFSubscriberPriority(owners[0].Identity(), 5));
  EXPECT_EQ(1, list.MRCFUnsorted());
  // Entry(0) is still the priority-10 owner: the list is sorted only when the next send begins.
  EXPECT_EQ(owners[1].Identity(), list.Entry(0)->Identity());
  asked.clear();
  EXPECT_EQ(1, list.RecoverMem(amount));
  EXPECT_EQ((std::vector<int>{30, 10, 20}), asked);

  long priority = 0;
  EXPECT_EQ(1, list.GetMRCFSubscriberPriority(owners[0].Identity(), priority));
  EXPECT_EQ(5, priority);
  EXPECT_EQ(1, list.SetMRCFSubscriberPriority(owners[1].Identity(), 10));
  EXPECT_EQ(0, list.MRCFUnsorted()) << "an unchanged priority needs no sort";
}

// Priorities are signed: a negative one comes first.
TEST_F(MemRecoverTest, PrioritiesCompareAsSignedNumbers) {
  CMemRecover list(&pool, CDynParms(4, 4), &pool);
  MakeOwner(0, 1, 0);
  MakeOwner(1, 2, 0);
  list.SubscribeToMRCF(owners[0].Identity(), OwnerProc, 0x7FFFFFEE);
  list.SubscribeToMRCF(owners[1].Identity(), OwnerProc, -3);
  unsigned long amount = 1;
  list.RecoverMem(amount);
  EXPECT_EQ((std::vector<int>{2, 1}), asked);
}

TEST_F(MemRecoverTest, RecoveryQuestionsAndTheirTotals) {
  CMemRecover list(&pool, CDynParms(4, 4), &pool);
  Owner& a = MakeOwner(0, 1, 100);
  Owner& b = MakeOwner(1, 2, 300);
  a.inMemory = 7;
  b.inMemory = 11;
  a.managed = 70;
  b.managed = 110;
  list.SubscribeToMRCF(a.Identity(), OwnerProc, 1);
  list.SubscribeToMRCF(b.Identity(), OwnerProc, 2);

  // RecoverableMem discards the caller's starting value: 12345 becomes 100 + 300 = 400.
  unsigned long total = 12345;
  EXPECT_EQ(1, list.RecoverableMem(total));
  EXPECT_EQ(400ul, total);
  total = 999;
  // UsedMem sums inMemory to 7 + 11 = 18, and UsedLogicalMem sums managed to 70 + 110 = 180; both
  // ignore the value passed in.
  EXPECT_EQ(1, list.UsedMem(total));
  EXPECT_EQ(18ul, total);
  EXPECT_EQ(1, list.UsedLogicalMem(total));
  EXPECT_EQ(180ul, total);
  // Only kMrRecover writes to asked, so the totals leave it empty.
  EXPECT_TRUE(asked.empty());

  unsigned long zero = 0;
  EXPECT_EQ(1, list.RecoverMem(zero));
  EXPECT_TRUE(asked.empty()) << "nothing to recover asks nobody";

  // The 400 outside bytes match what the owners hold, so their OutsideDispose_ calls bring Used()
  // back to 0.
  pool.OutsideAlloc_(400);
  unsigned long freed = 0;
  // All 100 + 300 bytes are reported freed, with both owners asked in priority order.
  EXPECT_EQ(1, list.RecoverAllMem(freed));
  EXPECT_EQ(400ul, freed);
  EXPECT_EQ((std::vector<int>{1, 2}), asked);
  EXPECT_EQ(0ul, pool.Used());
}

TEST_F(MemRecoverTest, SubscriptionsByIdentity) {
  // Capacity 1 with a grow step of 0 holds a single subscriber.
  CMemRecover list(&pool, CDynParms(1, 0), &pool);
  Owner& a = MakeOwner(0, 1, 0);
  Owner& b = MakeOwner(1, 2, 0);
  EXPECT_EQ(1, list.SubscribeToMRCF(a.Identity(), OwnerProc, 1));
  list.SetMRCFUnsorted();
  EXPECT_EQ(0, list.SubscribeToMRCF(b.Identity(), OwnerProc, 2)) << "the list cannot grow";
  EXPECT_EQ(1, list.MRCFUnsorted()) << "the sort is marked all the same";
  list.SetMRCFUnsorted();
  list.SetMRCFSorted();
  EXPECT_EQ(1, list.MRCFUnsorted());

  EXPECT_EQ(1, list.IsMRCFSubscriber(a.Identity()));
  EXPECT_EQ(0, list.IsMRCFSubscriber(b.Identity()));
  // A failed lookup leaves priority as it was.
  long priority = 77;
  EXPECT_EQ(0, list.GetMRCFSubscriberPriority(b.Identity(), priority));
  EXPECT_EQ(77, priority);
  EXPECT_EQ(0, list.SetMRCFSubscriberPriority(b.Identity(), 3));
  EXPECT_EQ(0, list.RemoveFromMRCF(b.Identity()));
  EXPECT_EQ(1, list.RemoveFromMRCF(a.Identity()));
  EXPECT_EQ(0, list.IsMRCFSubscriber(a.Identity()));
}

// Only the installed list uninstalls itself: neither a copy nor a replaced list may take the
// pool's procedure away from the list that holds it.
TEST_F(MemRecoverTest, OnlyTheInstalledListUninstallsItself) {
  CMemRecover installed(&pool, CDynParms(4, 4), &pool);
  {
    // A copy does not take over the pool's procedure, and destroying it leaves the installed
    // list's user data in place.
    CMemRecover copy(installed);
    EXPECT_EQ(reinterpret_cast<intptr_t>(&installed), pool.RecoveryProcUserData());
  }
  EXPECT_EQ(reinterpret_cast<intptr_t>(&installed), pool.RecoveryProcUserData());
  {
    CMemRecover* replaced = new CMemRecover(&pool, CDynParms(4, 4), &pool);
    // The newer list replaces the older one as the pool's procedure; deleting the older one must
    // not clear it.
    CMemRecover* replacement = new CMemRecover(&pool, CDynParms(4, 4), &pool);
    delete replaced;
    EXPECT_EQ(reinterpret_cast<intptr_t>(replacement), pool.RecoveryProcUserData());
    delete replacement;
  }
  // With the replacement gone the pool has no procedure at all, even though installed is still
  // alive.
  EXPECT_EQ(nullptr, pool.RecoveryProc());
}

TEST_F(MemRecoverTest, AListWithoutMemoryInstallsNothing) {
  CMemPool tiny(4, nullptr, 0);
  // A 4-byte pool cannot hold the list's storage, so the list is invalid and the target pool gets
  // no procedure.
  CMemRecover list(&pool, CDynParms(4, 4), &tiny);
  EXPECT_FALSE(list.IsValid());
  EXPECT_EQ(nullptr, pool.RecoveryProc());
}

// --- CNotification ---

namespace {

struct Listener {
  const char* handles = nullptr;  // the notification it answers 1 for
  std::vector<std::string>* heard = nullptr;
  std::string tag;
  // Copies of every notification received, so Last() can be checked after the Tell returns.
  std::vector<CNotificationParms> received;
  const CNotificationParms& Last() const { return received.back(); }
};

long ListenerProc(intptr_t identity, const CCFEntryParms* message, CCFEntryData*) {
  Listener* listener = reinterpret_cast<Listener*>(identity);
  // The message is read as a CNotificationParms, the type that Tell sends, so that Selector() can
  // be read.
  const CNotificationParms* notification = static_cast<const CNotificationParms*>(message);
  listener->heard->push_back(listener->tag);
  listener->received.push_back(*notification);
  // Answers 1 only for its own selector, which stops the Tell; a null handles answers 0 for every
  // selector.
  return listener->handles && std::strcmp(listener->handles, notification->Selector()) == 0;
}

}  // namespace

TEST(Notification, TellReachesSubscribersByPriorityUntilOneHandlesIt) {
  CMemPool pool(1ul << 16, nullptr, 0);
  CNotification list(CDynParms(1, 1), &pool);
  std::vector<std::string> heard;
  Listener errors, audit, late;
  errors.handles = "errors_";
  for (Listener* l : {&errors, &audit, &late}) l->heard = &heard;
  errors.tag = "errors";
  audit.tag = "audit";
  late.tag = "late";
  EXPECT_EQ(1, list.SubscribeTo(reinterpret_cast<intptr_t>(&late), ListenerProc, 0x7FFFFFFF));
  EXPECT_EQ(1, list.SubscribeTo(reinterpret_cast<intptr_t>(&errors), ListenerProc, 0x7FFFFFEE));
  EXPECT_EQ(1, list.SubscribeTo(reinterpret_cast<intptr_t>(&audit), ListenerProc, 0));
  EXPECT_EQ(1, list.Unsorted());

  // Audit, at priority 0, hears first and answers 0; errors matches the selector and ends the Tell
  // before late hears it.
  list.Tell("errors_", 24, 0x55);
  EXPECT_EQ((std::vector<std::string>{"audit", "errors"}), heard);
  EXPECT_EQ(0, list.Unsorted());
  EXPECT_STREQ("errors_", errors.Last().Selector());
  EXPECT_EQ(0, errors.Last().Class());
  EXPECT_EQ(kErrCancelled, errors.Last().Value());
  // 0x55 arrives as Par0, while Class, Par1 and Par2 stay 0.
  EXPECT_EQ(0x55, errors.Last().Par0());
  EXPECT_EQ(0, errors.Last().Par1());
  EXPECT_EQ(0, errors.Last().Par2());

  heard.clear();
  // No listener handles other_, so all three hear it in priority order.
  list.Tell(CNotificationParms("other_", 'test', 3, 4, 5, 6, 7));
  EXPECT_EQ((std::vector<std::string>{"audit", "errors", "late"}), heard);
  const CNotificationParms& got = late.Last();
  EXPECT_EQ('test', got.Class());
  EXPECT_EQ(4, got.Par0());
  EXPECT_EQ(5, got.Par1());
  EXPECT_EQ(6, got.Par2());
  EXPECT_EQ(7, got.Par3());
  EXPECT_EQ(0, static_cast<const CCFEntryParms&>(got).Par2()) << "the inherited words stay 0";
  EXPECT_EQ(0, static_cast<const CCFEntryParms&>(got).Par3());

  heard.clear();
  // Late moves to -1 and audit leaves, so the next Tell reaches late first and errors still ends
  // it.
  EXPECT_EQ(1, list.SetSubscriberPriority(reinterpret_cast<intptr_t>(&late), -1));
  EXPECT_EQ(1, list.RemoveFrom(reinterpret_cast<intptr_t>(&audit)));
  EXPECT_EQ(0, list.IsSubscriber(reinterpret_cast<intptr_t>(&audit)));
  long priority = 0;
  EXPECT_EQ(1, list.GetSubscriberPriority(reinterpret_cast<intptr_t>(&late), priority));
  EXPECT_EQ(-1, priority);
  list.Tell("errors_", 1, 0);
  EXPECT_EQ((std::vector<std::string>{"late", "errors"}), heard);
}

TEST(Notification, TheDefaultListUsesTheProcessPool) {
  ASSERT_NE(nullptr, CMemPool::Data());
  CNotification list;
  // A list built with defaults takes its storage from the process pool, with capacity 4 growing by
  // 8, and starts sorted.
  EXPECT_EQ(CMemPool::Data(), list.Pool());
  EXPECT_EQ(4ul, list.Capacity());
  EXPECT_EQ(8ul, list.GrowStep());
  EXPECT_EQ(0, list.Unsorted());
}
