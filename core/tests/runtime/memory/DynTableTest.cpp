/*
 * Exercises CDynTable, a growable array whose storage comes from a CMemPool, along with
 * DynTableAppend and the queue CDynQueue. Each test builds a table from CDynParms, whose first
 * number is the capacity allocated at construction and whose second is the growth step, then
 * checks count, capacity and contents. An insert that overflows grows capacity by the larger of
 * the step and the shortfall, a step of 0 never grows, and an insert that cannot be served answers
 * 0 and leaves the table as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/runtime/memory/DynTable.h"

namespace {

class DynTableTest : public ::testing::Test {
 protected:
  CMemPool pool{1ul << 20, nullptr, 0};

  // Reads the entries by index, so whole contents can be compared against one expected vector.
  static std::vector<long> Contents(const CDynTable<long>& table) {
    std::vector<long> values;
    for (unsigned long i = 0; i < table.Count(); ++i) values.push_back(*table.Entry(i));
    return values;
  }
  static void AppendEach(CDynTable<long>& table, std::initializer_list<long> values) {
    for (long v : values) ASSERT_EQ(1, table.InsertEntries(&v, 1));
  }
};

// FindNextEntry takes 0 from this as a match and anything else as a miss.
long CompareLongs(const long* element, const long* key) { return *element == *key ? 0 : 1; }

}  // namespace

TEST_F(DynTableTest, ATableThatCannotGrowRefusesBeyondItsCapacity) {
  CDynTable<long> table(CDynParms(4, 0), &pool);
  AppendEach(table, {1, 2, 3, 4});
  long five = 5;
  // The fifth element finds the four preallocated slots full and a step of 0, so the insert
  // answers 0 and nothing changes.
  EXPECT_EQ(0, table.InsertEntries(&five, 1));
  EXPECT_EQ(4ul, table.Count());
  EXPECT_EQ(4ul, table.Capacity());
  EXPECT_EQ((std::vector<long>{1, 2, 3, 4}), Contents(table));
}

// The append of word-sized elements: n copies at the end, refused whole when the table cannot
// grow.
TEST_F(DynTableTest, DynTableAppendAddsCopiesOfAWord) {
  CDynTable<intptr_t> table(CDynParms(4, 0), &pool);
  const intptr_t address = reinterpret_cast<intptr_t>(&table);
  EXPECT_EQ(1, DynTableAppend(table, address, 3));
  // Three entries plus two makes five, over the capacity of 4, so neither copy is added; the
  // single copy after it still fits.
  EXPECT_EQ(0, DynTableAppend(table, (intptr_t)7, 2));
  EXPECT_EQ(1, DynTableAppend(table, (intptr_t)7, 1));
  EXPECT_EQ((std::vector<intptr_t>{address, address, address, 7}),
            std::vector<intptr_t>(table.Entry(0), table.Entry(0) + table.Count()));
}

TEST_F(DynTableTest, GrowthAddsTheLargerOfStepAndShortfall) {
  struct Case {
    unsigned long prealloc, step, filled, appended, capacityAfter;
  };
  // With 4 full and a step of 8, appending 20 leaves a shortfall of 20, larger than the step, so
  // capacity becomes 24. Appending 1 adds the step instead and reaches 12. Two more onto 2 of 4
  // fit without growth.
  const Case cases[] = {{4, 8, 4, 20, 24}, {4, 8, 4, 1, 12}, {4, 8, 2, 2, 4}, {0, 3, 0, 1, 3}, {0, 3, 0, 7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.prealloc << "/" << c.step << " +" << c.appended);
    CDynTable<long> table(CDynParms(c.prealloc, c.step), &pool);
    long value = 7;
    ASSERT_EQ(1, table.InsertEntries(&value, c.filled));
    value = 9;
    ASSERT_EQ(1, table.InsertEntries(&value, c.appended));
    EXPECT_EQ(c.capacityAfter, table.Capacity());
    EXPECT_EQ(c.filled + c.appended, table.Count());
    if (c.filled) {
      EXPECT_EQ(7, *table.Entry(0));
    }
    EXPECT_EQ(9, *table.Entry(table.Count() - 1));
  }
}

TEST_F(DynTableTest, GrowingKeepsTheElementsAndZeroesNewRoomForNullValues) {
  CDynTable<long> table(CDynParms(2, 2), &pool);
  AppendEach(table, {10, 20});
  // A null value inserts zeroed entries: 2 full plus 3 leaves a shortfall of 3 over the step of 2,
  // so the table grows to 5.
  ASSERT_EQ(1, table.InsertEntries(nullptr, 3));
  EXPECT_EQ((std::vector<long>{10, 20, 0, 0, 0}), Contents(table));
  EXPECT_EQ(1, table.InsertEntries(nullptr, 0));
  EXPECT_EQ(5ul, table.Count());
}

// The value to append may lie in the table itself, whose memory moves when it grows.
TEST_F(DynTableTest, AppendingAnElementOfTheTableItselfSurvivesGrowth) {
  CDynTable<long> table(CDynParms(2, 2), &pool);
  AppendEach(table, {41, 42});
  // Entry(0) points into the two-slot storage that this insert replaces with room for 5, yet all
  // three copies read 41.
  ASSERT_EQ(1, table.InsertEntries(table.Entry(0), 3));
  EXPECT_EQ((std::vector<long>{41, 42, 41, 41, 41}), Contents(table));
}

TEST_F(DynTableTest, FailedGrowthLeavesTheTableUnchanged) {
  CMemPool small(64, nullptr, 0);
  // A step of 100 longs asks far more than the 64-byte pool holds, so the third entry is refused
  // and capacity stays at 2.
  CDynTable<long> table(CDynParms(2, 100), &small);
  AppendEach(table, {1, 2});
  long three = 3;
  EXPECT_EQ(0, table.InsertEntries(&three, 1));
  EXPECT_EQ((std::vector<long>{1, 2}), Contents(table));
  EXPECT_EQ(2ul, table.Capacity());

  // Capacities whose byte size wraps in 32 bits are refused rather than allocated short.
  CDynTable<uint64_t> wide(CDynParms(0, 0x20000000ul), &pool);
  uint64_t value = 1;
  // The first insert needs 0x20000000 eight-byte entries, 2^32 bytes, which is 0 in 32 bits.
  EXPECT_EQ(0, wide.InsertEntries(&value, 1));
  EXPECT_EQ(0ul, wide.Capacity());
  CDynTable<long> counted(CDynParms(1, 1), &pool);
  AppendEach(counted, {1});
  // One entry plus 0xFFFFFFFF more wraps the count to 0 in 32 bits, so this is refused too.
  EXPECT_EQ(0, counted.InsertEntries(nullptr, 0xFFFFFFFFul));
  EXPECT_EQ(1ul, counted.Count());
}

TEST_F(DynTableTest, RemoveEntriesCutsAndMovesTheRestDown) {
  struct Case {
    unsigned long index, n;
    unsigned char answer;
    std::vector<long> after;
  };
  // Removing at index 5 or 9 of five entries answers 0. A run past the end, as 5 from index 4, is
  // cut at the end. Removing none answers 1, and capacity never shrinks.
  const Case cases[] = {
      {5, 1, 0, {1, 2, 3, 4, 5}}, {9, 1, 0, {1, 2, 3, 4, 5}}, {4, 5, 1, {1, 2, 3, 4}},
      {1, 2, 1, {1, 4, 5}},       {0, 5, 1, {}},              {2, 0, 1, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "remove " << c.n << " at " << c.index);
    CDynTable<long> table(CDynParms(5, 0), &pool);
    AppendEach(table, {1, 2, 3, 4, 5});
    EXPECT_EQ(c.answer, table.RemoveEntries(c.index, c.n));
    EXPECT_EQ(c.after, Contents(table));
    EXPECT_EQ(5ul, table.Capacity());
  }
}

TEST_F(DynTableTest, SearchesFindFromTheIteratorOnAndCountTheirAccess) {
  CDynTable<long> table(CDynParms(8, 8), &pool);
  CIterator iterator;
  EXPECT_EQ(0, table.FirstEntry(iterator));
  EXPECT_EQ(0ul, table.AccessCount());

  AppendEach(table, {5, 7, 5, 9});
  iterator.SetIndex(3);
  // FirstEntry resets the iterator to 0 from any index and raises the access count, which
  // EndAccess later returns to 0.
  ASSERT_EQ(1, table.FirstEntry(iterator));
  EXPECT_EQ(0ul, iterator.Index());
  EXPECT_EQ(1ul, table.AccessCount());
  long key = 5;
  // The search starts at the iterator's own index, so from 0 it matches entry 0 and from 1 it
  // moves on to the 5 at 2. From 3 there is no match and the index stays 3.
  ASSERT_EQ(1, table.FindNextEntry(&key, iterator, CompareLongs));
  EXPECT_EQ(0ul, iterator.Index());
  iterator.SetIndex(1);
  ASSERT_EQ(1, table.FindNextEntry(&key, iterator, CompareLongs));
  EXPECT_EQ(2ul, iterator.Index());
  iterator.SetIndex(3);
  EXPECT_EQ(0, table.FindNextEntry(&key, iterator, CompareLongs));
  EXPECT_EQ(3ul, iterator.Index());
  table.EndAccess();
  EXPECT_EQ(0ul, table.AccessCount());
}

TEST_F(DynTableTest, CopiesOwnTheirElements) {
  CDynTable<long> table(CDynParms(2, 4), &pool);
  AppendEach(table, {1, 2, 3});
  // Capacity 2 with step 4 and 3 entries has grown to 6; the copy reports the same capacity but
  // writes to its own storage.
  CDynTable<long> copy(table);
  EXPECT_EQ(Contents(table), Contents(copy));
  EXPECT_EQ(table.Capacity(), copy.Capacity());
  *copy.Entry(0) = 100;
  EXPECT_EQ(1, *table.Entry(0));
  AppendEach(copy, {4, 5, 6});
  EXPECT_EQ(3ul, table.Count());

  CDynTable<long> assigned(CDynParms(1, 1), &pool);
  assigned = copy;
  EXPECT_EQ((std::vector<long>{100, 2, 3, 4, 5, 6}), Contents(assigned));
}

TEST_F(DynTableTest, QueuesAreFirstInFirstOut) {
  CDynQueue<long> queue(CDynParms(2, 2), &pool);
  long taken = 0;
  EXPECT_EQ(0, queue.Take(taken));
  for (long v : {1, 2, 3}) ASSERT_EQ(1, queue.Post(v));
  for (long expected : {1, 2, 3}) {
    ASSERT_EQ(1, queue.Take(taken));
    EXPECT_EQ(expected, taken);
  }
  EXPECT_EQ(0ul, queue.Count());

  // With one slot and step 0 the queue holds a single element and refuses the second post.
  CDynQueue<long> fixed(CDynParms(1, 0), &pool);
  EXPECT_EQ(1, fixed.Post(1));
  EXPECT_EQ(0, fixed.Post(2));
}

TEST_F(DynTableTest, ANullPoolMeansTheProcessPool) {
  ASSERT_NE(nullptr, CMemPool::Data());
  // Without a pool argument the table draws from CMemPool::Data() and already holds its four
  // preallocated slots.
  CDynTable<long> table(CDynParms(4, 4));
  EXPECT_EQ(CMemPool::Data(), table.Pool());
  EXPECT_EQ(4ul, table.Capacity());
}
