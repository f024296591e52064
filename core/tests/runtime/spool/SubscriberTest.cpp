// Subscribers and spool tables: subscribing in the kinds of systems, moving between systems and
// pools, swapping, resource references and the creation records.
#include <cstring>
#include <memory>
#include <vector>

#include "core/runtime/spool/SpoolDynTable.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/runtime/spool/SpoolTestSupport.h"

namespace {

class SubscriberTest : public ::testing::Test {
 protected:
  // This is like the system tests' helper, but with directory parameters 8 and 8, and the file
  // name is required.
  std::unique_ptr<CSpoolEnv> NewEnv(const char* name, CMemPool* pool = nullptr) {
    CFileSp fsp;
    fsp.Set((folder / name).c_str(), 0, 0);
    return std::unique_ptr<CSpoolEnv>(new CSpoolEnv(&fsp, pool, CDynParms(8, 8), CSpoolSys::kSortByAccess, 0,
                                                    CSpoolSys::MRCFProc, CSpoolSys::kDefaultPriority));
  }

  CTestFolder folder;
};

// A system that claims to be a resource environment, to see what subscribers leave to it.
class CFakeResourceEnv : public CDiscardEnv {
 public:
  // Reporting the resource-environment identity makes subscribers leave subscribing to this
  // system. Counting Subscribe calls shows the system is not called at construction either.
  ESystemId Identify() override { return kSysResourceEnv; }
  unsigned char Subscribe(CSubscriber* subscriber, const CSuParms& parms) override {
    ++subscribes;
    return CDiscardEnv::Subscribe(subscriber, parms);
  }
  int subscribes = 0;
};

// --- Resource references ---

TEST(ResRefTest, ReferencesByIdentityAndByName) {
  CResRef empty;
  EXPECT_STREQ("", empty.Type());
  EXPECT_EQ(0, empty.Identity());
  EXPECT_STREQ("", empty.Name());
  EXPECT_EQ(0, empty.ByName());
  EXPECT_EQ(0, empty.CanBeGlobal());

  // Built by name, the reference has identity 0. The final 1 makes CanBeGlobal report 1.
  CResRef byName("SpGradient", "Sunset", 1);
  EXPECT_EQ(1, byName.ByName());
  EXPECT_EQ(0, byName.Identity());
  EXPECT_EQ(1, byName.CanBeGlobal());

  CResRef byId("ImageIV32ARGB", 128, 0);
  // Setting a name on a reference built by identity stores the name but does not switch it to
  // by-name.
  byId.SetName("Later");
  EXPECT_EQ(0, byId.ByName());
  EXPECT_STREQ("Later", byId.Name());

  CResRef copy(byName);
  EXPECT_STREQ(byName.Type(), copy.Type());
  EXPECT_STREQ(byName.Name(), copy.Name());
  EXPECT_EQ(byName.ByName(), copy.ByName());
  // Self-assignment keeps the name intact.
  copy = copy;
  EXPECT_STREQ("Sunset", copy.Name());
}

TEST(ResRefTest, LongTextsAreCutToTheirFields) {
  CResRef reference("AVeryLongResourceTypeName", "A name that is far longer than thirty-one characters", 0);
  // The type is cut to its first 15 characters and the name to 31.
  EXPECT_EQ(15u, std::strlen(reference.Type()));
  EXPECT_EQ(31u, std::strlen(reference.Name()));
  EXPECT_EQ(0, std::strncmp(reference.Type(), "AVeryLongResour", 15));
}

// --- Creation records ---

TEST(SuCreationTest, SpoolTableCreationsMultiplyTheirUnits) {
  // 8 bytes per unit times 513 units gives 4104 bytes with no prologue. Ten units then give 80.
  CStCreation gradient(nullptr, 8, 513);
  EXPECT_EQ(4104ul, gradient.Size());
  EXPECT_EQ(0ul, gradient.Prologue());
  gradient.SetTotalUnits(10);
  EXPECT_EQ(80ul, gradient.Size());
  CStCreation huge(nullptr, 0x10000, 0x10001);
  // 0x10000 × 0x10001 is 0x100010000, which is above 32 bits, and Size reports 0xFFFFFFFF for it.
  EXPECT_EQ(0xFFFFFFFFul, huge.Size());  // no wrapped, short size

  CSuParms parms;
  // Default parameters mean: no restore, no storage reference, the standard storage and SSCF
  // procedures, and priority 0x3FFFFFFF.
  EXPECT_EQ(0, parms.Restore());
  EXPECT_EQ(CSmRef::kNone, parms.SmReference().DataR());
  EXPECT_EQ(&CSpoolMem::StorageP, parms.StorageP());
  EXPECT_EQ(&CSpoolSys::SSCFProc, parms.SSCFProc());
  EXPECT_EQ(0x3FFFFFFF, parms.Priority());
}

// --- Subscribing ---

TEST_F(SubscriberTest, ASubscriberInASpoolEnvironmentIsLinkedAndListed) {
  auto env = NewEnv("env.cmf");
  CSmRef reference;
  {
    // Built with parameters, the subscriber subscribes and links at once. Its physical and logical
    // systems are both env, and its data and pers entries are used in the storage.
    CSubscriber subscriber(CSuCreation(env.get(), 100, 8), CSuParms());
    ASSERT_TRUE(subscriber.IsValid());
    EXPECT_TRUE(subscriber.DoesSubscribe());
    EXPECT_TRUE(subscriber.IsLinked());
    EXPECT_EQ(env.get(), subscriber.SystemPhy());
    EXPECT_EQ(env.get(), subscriber.SystemLog());
    EXPECT_TRUE(env->IsSSCFSubscriber(&subscriber));
    reference = subscriber.SpoolFRef();
    EXPECT_TRUE(env->Storage()->EntryIsUsed(reference.DataR()));
    EXPECT_TRUE(env->Storage()->EntryIsUsed(reference.PersR()));
  }
  // Destruction unlisted the subscriber and freed both storage entries.
  EXPECT_EQ(0ul, env->SubscribersCF()->Count());
  EXPECT_FALSE(env->Storage()->EntryIsUsed(reference.DataR()));
  EXPECT_FALSE(env->Storage()->EntryIsUsed(reference.PersR()));
}

TEST_F(SubscriberTest, SubscribingTwiceOrRestoringOutsideAResourceEnvironmentFails) {
  auto env = NewEnv("env.cmf");
  CSubscriber subscriber(CSuCreation(env.get(), 10, 0), CSuParms());
  // Subscribing an already subscribed block fails with kErrUnexpectedStatus.
  EXPECT_FALSE(subscriber.Subscribe(CSuParms()));
  EXPECT_EQ(kErrUnexpectedStatus, subscriber.SmResult());

  // Built without parameters, the block is valid but not subscribed.
  CSubscriber loose(CSuCreation(env.get(), 10, 0));
  EXPECT_TRUE(loose.IsValid());
  EXPECT_FALSE(loose.DoesSubscribe());
  CSuParms restore;
  restore.SetRestore(1);
  // Restoring outside a resource environment fails with kErrInvalidParameter. Unsubscribing a
  // block that never subscribed reports false.
  EXPECT_FALSE(loose.Subscribe(restore));
  EXPECT_EQ(kErrInvalidParameter, loose.SmResult());
  EXPECT_FALSE(loose.Unsubscribe());

  CSuParms restoreInConstructor;
  restoreInConstructor.SetRestore(1);
  CSubscriber refused(CSuCreation(env.get(), 10, 0), restoreInConstructor);
  // Asking for a restore in the constructor leaves the subscriber invalid.
  EXPECT_FALSE(refused.IsValid());
}

TEST_F(SubscriberTest, AResourceEnvironmentSubscribesItsSubscribersItself) {
  CFakeResourceEnv resources;
  ASSERT_TRUE(resources.IsValid());
  CSubscriber subscriber(CSuCreation(&resources, 10, 0), CSuParms());
  // The subscriber is valid yet not subscribed, and the environment's Subscribe was never called.
  EXPECT_TRUE(subscriber.IsValid());
  EXPECT_FALSE(subscriber.DoesSubscribe());
  EXPECT_EQ(0, resources.subscribes);
}

TEST_F(SubscriberTest, ASubscriberToAReadOnlyFileFailsWithPermission) {
  CScratchCmFile readOnly(CFile::kPermRead, "read.cmf");
  ASSERT_EQ(kErrNone, readOnly.File()->Close());
  std::unique_ptr<CSpoolEnv> env(new CSpoolEnv(&readOnly.FileSp(), nullptr, CDynParms(8, 8), CSpoolSys::kSortByAccess, 0,
                                               CSpoolSys::MRCFProc, 1));
  ASSERT_TRUE(env->IsValid());
  CSubscriber subscriber(CSuCreation(env.get(), 10, 0));
  // Opened read-write by the environment; mark the block read-only to have the file refuse it.
  subscriber.SetReadOnly(1);
  // The file refuses the read-only block with kErrPermission, and the block stays unsubscribed.
  EXPECT_FALSE(subscriber.Subscribe(CSuParms()));
  EXPECT_EQ(kErrPermission, subscriber.SmResult());
  EXPECT_FALSE(subscriber.DoesSubscribe());
}

// --- Moving and swapping ---

TEST_F(SubscriberTest, MovingAHeldOrLinkedSubscriberFails) {
  auto from = NewEnv("from.cmf");
  auto to = NewEnv("to.cmf");
  CSubscriber subscriber(CSuCreation(from.get(), 64, 0));
  ASSERT_TRUE(subscriber.Hold());
  // A held block cannot move. After its release, a linked block cannot move either, and it stays
  // in from.
  EXPECT_FALSE(subscriber.MoveToSystem(to.get(), 1));
  subscriber.Release(0, 0);
  ASSERT_TRUE(subscriber.Link(from->Storage(), nullptr));
  EXPECT_FALSE(subscriber.MoveToSystem(to.get(), 1));
  EXPECT_EQ(from.get(), subscriber.SystemPhy());
  // This unlink balances the Link above.
  subscriber.Unlink(1);
}

TEST_F(SubscriberTest, MovingUnsubscribesAndKeepsTheContentsAcrossPools) {
  CMemPool otherPool(1 << 20, nullptr, 0);
  auto from = NewEnv("from.cmf");
  auto to = NewEnv("to.cmf", &otherPool);
  CSubscriber subscriber(CSuCreation(from.get(), 500, 12), CSuParms());
  ASSERT_TRUE(subscriber.Hold());
  FillPattern(subscriber, 31);
  subscriber.Release(1, 0);

  // Moving unsubscribes and unlinks the block. Its physical system becomes to, its logical system
  // stays from, and its memory comes from to's pool of 1 MiB.
  ASSERT_TRUE(subscriber.MoveToSystem(to.get(), 0));
  EXPECT_FALSE(subscriber.DoesSubscribe());
  EXPECT_FALSE(subscriber.IsLinked());
  EXPECT_FALSE(from->IsSSCFSubscriber(&subscriber));
  EXPECT_EQ(to.get(), subscriber.SystemPhy());
  EXPECT_EQ(from.get(), subscriber.SystemLog());
  EXPECT_EQ(&otherPool, subscriber.SmPool());
  ASSERT_TRUE(subscriber.Hold());
  EXPECT_EQ(&otherPool, subscriber.Pool());
  // The pattern written in from survives the move into the other pool.
  EXPECT_TRUE(HasPattern(subscriber, 31));
  subscriber.Release(0, 0);

  // Subscribing in the new system stores it there.
  ASSERT_TRUE(subscriber.Subscribe(CSuParms()));
  // Subscribing again links the block into to's storage. Purging it and reading it back keeps the
  // pattern.
  EXPECT_TRUE(subscriber.IsLinked());
  EXPECT_EQ(to->Storage(), subscriber.SpoolF());
  ASSERT_TRUE(subscriber.Purge());
  EXPECT_TRUE(ComesBackWithPattern(subscriber, 31));
}

TEST_F(SubscriberTest, SwapExchangesContentsAndResourceLinksWithinOneSystem) {
  auto env = NewEnv("env.cmf");
  auto other = NewEnv("other.cmf");
  CSubscriber a(CSuCreation(env.get(), 40, 0), CSuParms());
  CSubscriber b(CSuCreation(env.get(), 80, 0), CSuParms());
  CSubscriber elsewhere(CSuCreation(other.get(), 40, 0), CSuParms());
  a.LinkResourceRef(CResRef("SpGradient", 7, 0));
  ASSERT_TRUE(a.Set(1));
  ASSERT_TRUE(b.Set(2));
  // A swap with a subscriber of another system fails.
  EXPECT_FALSE(a.Swap(elsewhere));

  ASSERT_TRUE(a.Swap(b));
  // Within one system, the swap exchanges the size (a becomes 80) and moves the resource link with
  // identity 7 to b. Both stay listed.
  EXPECT_EQ(80ul, a.Size());
  EXPECT_FALSE(a.HasResourceLink());
  EXPECT_TRUE(b.HasResourceLink());
  EXPECT_EQ(7, b.ResourceRef().Identity());
  EXPECT_TRUE(env->IsSSCFSubscriber(&a));
  EXPECT_TRUE(env->IsSSCFSubscriber(&b));
  ASSERT_TRUE(b.Hold());
  // b now holds a's former 40 bytes, whose last byte, at index 39, reads 1 after a.Set(1).
  EXPECT_EQ(1, b.Get()[39]);
  b.Release(0, 0);
  b.UnlinkResourceRef();
  EXPECT_FALSE(b.HasResourceLink());
  // Unlinking clears the link, but the reference's identity stays readable.
  EXPECT_EQ(7, b.ResourceRef().Identity());
}

// --- Spool tables ---

TEST_F(SubscriberTest, ASpoolTableResizesByUnitsAndScansByItsUnit) {
  auto env = NewEnv("env.cmf");
  CSpoolTable table(CStCreation(env.get(), 4, 3), CSuParms());
  ASSERT_TRUE(table.IsValid());
  // 4 bytes × 3 units = 12. Resizing to 8 × 10 gives 80.
  EXPECT_EQ(12ul, table.Size());
  ASSERT_TRUE(table.Resize(8, 10, 1, 0));
  EXPECT_EQ(80ul, table.Size());
  EXPECT_EQ(8ul, table.BytesPerUnit());
  EXPECT_EQ(10ul, table.TotalUnits());
  // A unit count whose product is over 32 bits is refused, and the size stays 80.
  EXPECT_FALSE(table.Resize(0x10000, 0x10001, 1, 0));
  EXPECT_EQ(80ul, table.Size());
  {
    CStScanner scanner(&table, nullptr, 1, 0);
    ASSERT_TRUE(scanner.IsValid());
    EXPECT_EQ(&table, scanner.SpoolTable());
    EXPECT_EQ(10ul, scanner.TotalUnits());
    EXPECT_EQ(8ul, scanner.BytesPerUnit());
  }
  // The scanner reports the table's unit layout, and after it is gone the table is marked changed.
  EXPECT_TRUE(table.IsDirty());

  CSpoolTable other(CStCreation(env.get(), 2, 5), CSuParms());
  // The swap exchanges the unit layouts: the table becomes 2 × 5, and other gets the 10 units.
  ASSERT_TRUE(table.Swap(other));
  EXPECT_EQ(2ul, table.BytesPerUnit());
  EXPECT_EQ(5ul, table.TotalUnits());
  EXPECT_EQ(10ul, other.TotalUnits());
}

// The typed scanner walks a table of T by whole elements from a range's first one, holds the
// table while it lives, and what is written through it survives a purge.
TEST_F(SubscriberTest, ATypedScannerWalksItsTableByElements) {
  auto env = NewEnv("env.cmf");
  CSpoolTableT<uint64_t> table(CStCreationT<uint64_t>(env.get(), 6), CSuParms());
  ASSERT_TRUE(table.IsValid());
  {
    const CiRange range(2, 5);
    CStScannerT<uint64_t> scanner(&table, &range, 1, 0);
    ASSERT_TRUE(scanner.IsValid());
    EXPECT_TRUE(table.IsHeld());
    // The range 2 to 5 gives 3 elements, so the writes fill elements 2, 3 and 4 of the table, and
    // the table stays held while the scanner lives.
    EXPECT_EQ(3ul, scanner.TotalUnits());
    for (unsigned long i = 0; i < scanner.TotalUnits(); ++i) scanner.GetT()[i] = 0x1111111111111111ull * (i + 1);
  }
  // Destroying the scanner released the table. Purging and rereading it shows the three written
  // values, with the elements outside the range still 0.
  EXPECT_FALSE(table.IsHeld());
  ASSERT_TRUE(table.Purge());
  CStScannerT<uint64_t> whole(&table);
  ASSERT_TRUE(whole.IsValid());
  EXPECT_EQ((std::vector<uint64_t>{0, 0, 0x1111111111111111ull, 0x2222222222222222ull, 0x3333333333333333ull, 0}),
            std::vector<uint64_t>(whole.GetT(), whole.GetT() + 6));
  CStScannerT<uint64_t> none(nullptr);
  // A scanner given no table is invalid.
  EXPECT_FALSE(none.IsValid());
}

}  // namespace
