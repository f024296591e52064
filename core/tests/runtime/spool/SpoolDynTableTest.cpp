// Spool dynamic tables: growth, removal, iteration and search, the stored 32-byte header with its
// exact bytes, and tables restored from their entries.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/runtime/spool/SpoolDynTable.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/runtime/spool/SpoolTestSupport.h"

namespace {

// A fixed 12-byte row. The static_assert below makes the size checks (BytesPerUnit 12, Size 192)
// and the stored row size depend on it.
struct Row12 {
  long key;
  char tag[8];
};
static_assert(sizeof(Row12) == 12, "a 12-byte row");

// Row48 and Row60 differ only in row size, so linking one to the other's stored header tests the
// size check alone.
struct Row48 {
  char bytes[48];
};
struct Row60 {
  char bytes[60];
};

// Gives 0 for a match and 1 otherwise. The find calls take 0 as found, so the order of keys plays
// no part.
long CompareKey(const Row12* row, const long* key) { return row->key == *key ? 0 : 1; }

class SpoolDynTableTest : public ::testing::Test {
 protected:
  // Every table is created in a spool environment over one composite file in the test folder; its
  // stored entries live there.
  void SetUp() override {
    CFileSp fsp;
    fsp.Set((folder / "tables.cmf").c_str(), 0, 0);
    env.reset(new CSpoolEnv(&fsp, nullptr, CDynParms(16, 16), CSpoolSys::kSortByAccess, 0, CSpoolSys::MRCFProc,
                            CSpoolSys::kDefaultPriority));
    ASSERT_TRUE(env->IsValid());
  }

  template <class T>
  std::unique_ptr<CSpoolDynTable<T>> NewTable(unsigned long initial, unsigned long grow) {
    std::unique_ptr<CSpoolDynTable<T>> table(
        new CSpoolDynTable<T>(CSdtCreation<T>(env.get(), CDynParms(initial, grow)), CSdtParms<T>()));
    EXPECT_TRUE(table->IsValid());
    return table;
  }

  static Row12 MakeRow(long key) {
    Row12 row = {};
    row.key = key;
    // snprintf bounds the tag to 8 bytes including the terminator, so large keys are cut short
    // rather than overflowing.
    std::snprintf(row.tag, sizeof row.tag, "r%ld", key);
    return row;
  }

  // Rows go in one at a time, so a table grows step by step, as it would under many single
  // insertions.
  static void Append(CSpoolDynTable<Row12>& table, long firstKey, unsigned long n) {
    for (unsigned long i = 0; i < n; ++i) {
      Row12 row = MakeRow(firstKey + (long)i);
      ASSERT_TRUE(table.InsertEntries(&row, 1));
    }
  }

  // Entry() is read only while the holder keeps the table's rows in memory.
  static long KeyAt(CSpoolDynTable<Row12>& table, unsigned long index) {
    CHolder holder(&table);
    return table.Entry(index)->key;
  }

  // Reads the table's persistent entry, which must be exactly 32 bytes.
  std::string HeaderBytes(const CSpoolMem& table) {
    CMemBlock header(32, CMemPool::Data(), 0);
    EXPECT_EQ(32ul, env->Storage()->EntrySize(table.SpoolFRef().PersR()));
    EXPECT_EQ(kErrNone, env->Storage()->ReadEntry(table.SpoolFRef().PersR(), header));
    return std::string(header.Get(), 32);
  }

  CTestFolder folder;
  std::unique_ptr<CSpoolEnv> env;
};

TEST_F(SpoolDynTableTest, ANewTableStartsEmptyWithTheCreationsSizing) {
  auto table = NewTable<Row12>(16, 8);
  // The capacity and grow step come from the creation's CDynParms(16, 8).
  EXPECT_EQ(16ul, table->Capacity());
  EXPECT_EQ(8ul, table->GrowStep());
  EXPECT_EQ(0ul, table->Used());
  EXPECT_EQ(0ul, table->ScanCount());
  EXPECT_EQ(12ul, table->BytesPerUnit());
  // Size is capacity times row size: 16 × 12 = 192 bytes, allocated while no row is used.
  EXPECT_EQ(192ul, table->Size());
  // Inserting zero rows from a null source succeeds and changes nothing.
  EXPECT_TRUE(table->InsertEntries(nullptr, 0));
  EXPECT_EQ(0ul, table->Used());
}

// Growth takes the larger of the grow step and the shortfall. For 16 used + 20 with step 16:
// shortfall 20 > 16, so 16 + 20 = 36. For 16 + 1 with step 4: step 4 > 1, giving 20. With step 0,
// a full table refuses even one row but a fitting insert (10 + 6 = 16) succeeds without growing.
TEST_F(SpoolDynTableTest, InsertionsGrowByTheLargerOfStepAndShortfall) {
  struct Case {
    unsigned long grow, usedBefore, inserted;
    unsigned char succeeds;
    unsigned long capacityAfter;
  } cases[] = {
      {16, 16, 20, 1, 36},
      {16, 10, 3, 1, 16},
      {4, 16, 1, 1, 20},
      {0, 16, 1, 0, 16},
      {0, 10, 6, 1, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.grow << "/" << c.usedBefore << "+" << c.inserted);
    auto table = NewTable<Row12>(16, c.grow);
    Append(*table, 0, c.usedBefore);
    Row12 fill = MakeRow(99);
    EXPECT_EQ(c.succeeds, table->InsertEntries(&fill, c.inserted));
    EXPECT_EQ(c.capacityAfter, table->Capacity());
    unsigned long used = c.usedBefore + (c.succeeds ? c.inserted : 0);
    ASSERT_EQ(used, table->Used());
    // Rows present before the insert keep their keys and places, including across growth.
    for (unsigned long i = 0; i < c.usedBefore; ++i) ASSERT_EQ((long)i, KeyAt(*table, i));
    // The inserted rows carry the fill key 99 after the old rows.
    for (unsigned long i = c.usedBefore; i < used; ++i) ASSERT_EQ(99, KeyAt(*table, i));
  }
}

TEST_F(SpoolDynTableTest, RemovingMovesTheRowsBehindDown) {
  auto table = NewTable<Row12>(8, 8);
  Append(*table, 0, 6);
  // An index equal to Used is past the last row and is refused.
  EXPECT_FALSE(table->RemoveEntries(6, 1));
  // Removing rows 1 and 2 of keys 0..5 moves 3, 4 and 5 down, leaving 0, 3, 4, 5.
  ASSERT_TRUE(table->RemoveEntries(1, 2));
  ASSERT_EQ(4ul, table->Used());
  EXPECT_EQ(0, KeyAt(*table, 0));
  EXPECT_EQ(3, KeyAt(*table, 1));
  EXPECT_EQ(5, KeyAt(*table, 3));
  // A count reaching past the end is cut to the rows that exist: from index 2 only keys 4 and 5
  // go.
  ASSERT_TRUE(table->RemoveEntries(2, 100));  // cut at the end
  EXPECT_EQ(2ul, table->Used());
  EXPECT_EQ(8ul, table->Capacity());  // never shrinks
}

TEST_F(SpoolDynTableTest, IterationVisitsEveryRowOnceAndSearchesFindTheFirstMatch) {
  auto table = NewTable<Row12>(4, 4);
  CIterator iterator;
  // An empty table has no first entry.
  EXPECT_FALSE(table->FirstEntry(iterator));
  Append(*table, 10, 1);
  ASSERT_TRUE(table->FirstEntry(iterator));
  // A started scan counts in ScanCount until EndScan, even after NextEntry has run out.
  EXPECT_EQ(1ul, table->ScanCount());
  EXPECT_FALSE(table->NextEntry(iterator));
  table->EndScan();
  EXPECT_EQ(0ul, table->ScanCount());

  Append(*table, 11, 4);
  Row12 again = MakeRow(12);
  // Keys are now 10, 11, 12, 13, 14, 12: six rows with 12 twice, at indexes 2 and 5.
  ASSERT_TRUE(table->InsertEntries(&again, 1));
  unsigned long visited = 0;
  for (bool more = table->FirstEntry(iterator); more; more = table->NextEntry(iterator)) ++visited;
  table->EndScan();
  EXPECT_EQ(6ul, visited);

  long key = 12;
  unsigned long index = 0;
  ASSERT_TRUE(table->FindEntry(&key, index, CompareKey));
  EXPECT_EQ(2ul, index);
  // FindEntry leaves no scan open behind it.
  EXPECT_EQ(0ul, table->ScanCount());
  // FindNextEntry starts at the iterator's index, so setting it one past the first match skips
  // index 2 and finds the duplicate at 5.
  iterator.SetIndex(index + 1);
  ASSERT_TRUE(table->FindNextEntry(&key, iterator, CompareKey));
  EXPECT_EQ(5ul, iterator.Index());
  key = 77;
  EXPECT_FALSE(table->FindEntry(&key, index, CompareKey));

  // Rows removed during a scan: the next step fails instead of running past the end.
  ASSERT_TRUE(table->FirstEntry(iterator));
  ASSERT_TRUE(table->RemoveEntries(0, 6));
  EXPECT_FALSE(table->NextEntry(iterator));
  table->EndScan();
}

TEST_F(SpoolDynTableTest, TheStoredHeaderHasItsExactBytes) {
  auto table = NewTable<Row12>(16, 8);
  // The header is written only by Preserve, so it is called before each read of the stored bytes.
  ASSERT_TRUE(table->Preserve());
  const char fresh[32] = {0, 0, 0, 12, 0, 0, 0, 16, 0, 0, 0, 8, 0, 0, 0, 0};
  EXPECT_EQ(std::string(fresh, 32), HeaderBytes(*table));

  // The 17th row exceeds capacity 16; the step 8 is larger than the shortfall 1, so capacity
  // becomes 24.
  Append(*table, 0, 17);  // grows to 24 rows
  ASSERT_TRUE(table->Preserve());
  const char grown[32] = {0, 0, 0, 12, 0, 0, 0, 24, 0, 0, 0, 8, 0, 0, 0, 17};
  EXPECT_EQ(std::string(grown, 32), HeaderBytes(*table));
}

TEST_F(SpoolDynTableTest, ATableRestoredFromItsEntriesHasItsRowsBack) {
  auto table = NewTable<Row12>(4, 4);
  Append(*table, 100, 7);
  // With auto-preserve, Write also stores the header, so the purged table leaves both its rows and
  // its sizing in the file.
  table->SetAutoPreserve(1);
  ASSERT_TRUE(table->Write());
  ASSERT_TRUE(table->Purge());
  CSmRef reference = table->SpoolFRef();

  // Created with zero sizing; linking must take capacity, used count and grow step from the stored
  // header.
  CSpoolDynTable<Row12> restored(CSdtCreation<Row12>(env.get(), CDynParms(0, 0)));
  ASSERT_TRUE(restored.Link(env->Storage(), reference, 1, CSdtParms<Row12>::DefaultStorageP()));
  // Linking restores only the description; the rows are read on the first hold, which KeyAt
  // causes.
  EXPECT_FALSE(restored.IsAllocated());
  // 7 rows from capacity 4 with step 4 grew once, to 8.
  EXPECT_EQ(8ul, restored.Capacity());
  EXPECT_EQ(7ul, restored.Used());
  EXPECT_EQ(4ul, restored.GrowStep());
  for (unsigned long i = 0; i < 7; ++i) ASSERT_EQ(100 + (long)i, KeyAt(restored, i));
  restored.Unlink(0);
}

// The used count is stored with the rows: removing the last rows (nothing moves) or appending
// without a fill must still get the new count written before a purge.
TEST_F(SpoolDynTableTest, CountChangesThatMoveNoRowsSurviveAPurge) {
  auto table = NewTable<Row12>(8, 8);
  // Keys 1..5; removing indexes 3 and 4 leaves 1, 2, 3, and the null insert adds a fourth row, so
  // the restored count is 4 and row 2 still has key 3.
  Append(*table, 1, 5);
  table->SetAutoPreserve(1);
  ASSERT_TRUE(table->Write());
  ASSERT_TRUE(table->RemoveEntries(3, 2));
  ASSERT_TRUE(table->Purge());
  ASSERT_TRUE(table->InsertEntries(nullptr, 1));
  ASSERT_TRUE(table->Purge());
  CSmRef reference = table->SpoolFRef();

  CSpoolDynTable<Row12> restored(CSdtCreation<Row12>(env.get(), CDynParms(0, 0)));
  ASSERT_TRUE(restored.Link(env->Storage(), reference, 1, CSdtParms<Row12>::DefaultStorageP()));
  EXPECT_EQ(4ul, restored.Used());
  EXPECT_EQ(3, KeyAt(restored, 2));
  restored.Unlink(0);
}

TEST_F(SpoolDynTableTest, AHeaderOfAnotherRowSizeIsRefused) {
  auto small = NewTable<Row48>(2, 2);
  ASSERT_TRUE(small->Preserve());
  CSpoolDynTable<Row60> wrong(CSdtCreation<Row60>(env.get(), CDynParms(0, 0)));
  // The stored row size is 48, not 60, so linking fails with invalid parameter and the table stays
  // unlinked.
  EXPECT_FALSE(wrong.Link(env->Storage(), small->SpoolFRef(), 1, CSdtParms<Row60>::DefaultStorageP()));
  EXPECT_EQ(kErrInvalidParameter, wrong.SmResult());
  EXPECT_FALSE(wrong.IsLinked());
}

// A table whose subscription failed has nowhere to keep its rows: it refuses every row operation
// rather than take rows that would be lost.
TEST_F(SpoolDynTableTest, ATableThatCouldNotBeLinkedFailsEveryRowOperation) {
  CSdtParms<Row12> restoreInASpoolEnv(1);  // restoring is for resource environments only
  CSpoolDynTable<Row12> table(CSdtCreation<Row12>(env.get(), CDynParms(4, 4)), restoreInASpoolEnv);
  ASSERT_FALSE(table.IsValid());
  const Row12 row = MakeRow(1);
  // Row insertion, removal, scanning and searching all answer 0, and Used and ScanCount stay 0.
  EXPECT_EQ(0, table.InsertEntries(&row, 1));
  EXPECT_EQ(0, table.InsertEntries(nullptr, 5));
  EXPECT_EQ(0, table.InsertEntries(&row, 0));
  EXPECT_EQ(0ul, table.Used());
  EXPECT_EQ(0, table.RemoveEntries(0, 1));
  CIterator iterator;
  EXPECT_EQ(0, table.FirstEntry(iterator));
  EXPECT_EQ(0, table.NextEntry(iterator));
  unsigned long index = 0;
  const long key = 1;
  EXPECT_EQ(0, table.FindEntry(&key, index, CompareKey));
  EXPECT_EQ(0, table.FindNextEntry(&key, iterator, CompareKey));
  EXPECT_EQ(0ul, table.ScanCount());
}

TEST_F(SpoolDynTableTest, ParmsDefaultToTheTablesStorageProcedure) {
  CSdtParms<Row12> parms;
  // Default parms take the table's own default storage procedure and the spool system's default
  // priority.
  EXPECT_EQ(CSdtParms<Row12>::DefaultStorageP(), parms.StorageP());
  // A storage procedure given explicitly replaces the default.
  CSdtParms<Row12> own(0, CResRef(), CSmRef(), CSpoolMem::StorageP);
  EXPECT_EQ(&CSpoolMem::StorageP, own.StorageP());
  EXPECT_EQ(CSpoolSys::kDefaultPriority, parms.Priority());
}

// CMaintainer records the value at construction and writes it back as it is destroyed, unless
// SetKeep(1) was called, in which case the change stays.
TEST(MaintainerTest, PutsTheValueBackUnlessKept) {
  long status = 5;
  {
    CMaintainer<long> keeper(status);
    status = 9;
  }
  EXPECT_EQ(5, status);
  {
    CMaintainer<long> keeper(status);
    status = 9;
    keeper.SetKeep(1);
  }
  EXPECT_EQ(9, status);
}

}  // namespace
