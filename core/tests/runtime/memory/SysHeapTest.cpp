// Tests of the system heap. Each test drives a heap record of its own whose segments come from a
// counting source, so the library's global heap is not disturbed. Layout numbers are stated in
// heap words (W = pointer size): a header is W, blocks are multiples of 2W, the smallest is 4W.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/runtime/memory/SysHeap.h"

namespace {

const uintptr_t W = kSysHeapWord;
const uintptr_t kPayload = kSysHeapSegmentPayload;
const uintptr_t kSharedSegmentBytes = kPayload + 4 * W;

uintptr_t HeaderOf(const void* block) { return *static_cast<const uintptr_t*>(block); }
uintptr_t SizeOfBlock(const void* block) { return HeaderOf(block) & ~static_cast<uintptr_t>(7); }
char* BlockOf(void* p) { return static_cast<char*>(p) - W; }
uintptr_t BlockSizeOf(void* p) { return SizeOfBlock(BlockOf(p)); }
char* FirstBlockOf(void* segment) { return static_cast<char*>(segment) + 3 * W; }

// A segment source that counts what it hands out and can be told to refuse.
class CountingSource {
 public:
  static void* Obtain(uintptr_t size, SysHeapRec*) { return current->DoObtain(size); }
  static void Release(void* segment, SysHeapRec*) { current->DoRelease(segment); }

  void Activate() { current = this; }

  std::map<void*, uintptr_t> live;  // segment -> size asked for
  std::vector<uintptr_t> obtainSizes;
  std::vector<void*> released;
  int releases = 0;
  bool refuse = false;

 private:
  void* DoObtain(uintptr_t size) {
    obtainSizes.push_back(size);
    if (refuse) return nullptr;
    void* segment = std::malloc(size);
    if (segment) live[segment] = size;
    return segment;
  }
  void DoRelease(void* segment) {
    ++releases;
    released.push_back(segment);
    EXPECT_EQ(1u, live.erase(segment)) << "released a segment that the source did not give";
    std::free(segment);
  }
  static CountingSource* current;
};
CountingSource* CountingSource::current = nullptr;

struct FreeEntry {
  char* block;
  uintptr_t size;
};

class SysHeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source.Activate();
    SysHeapInit(&heap);
    heap.obtain = CountingSource::Obtain;
    heap.release = CountingSource::Release;
  }
  void TearDown() override {
    heap.release = CountingSource::Release;
    SysHeapReleaseAll(&heap);
    EXPECT_TRUE(source.live.empty());
  }

  void* Alloc(unsigned long n) { return SysHeapAlloc(&heap, n); }
  void Free(void* p) { SysHeapFree(&heap, p); }

  std::vector<FreeEntry> FreeList() {
    std::vector<FreeEntry> list;
    for (SysHeapFreeBlock* b = heap.sentinel.next; b != &heap.sentinel; b = b->next)
      list.push_back({reinterpret_cast<char*>(b), SizeOfBlock(b)});
    return list;
  }

  bool IsOnFreeList(const char* block) {
    for (const FreeEntry& e : FreeList())
      if (e.block == block) return true;
    return false;
  }

  // Walks every segment block by block and checks the boundary tags against the free list:
  // sizes, in-use and prev-in-use bits, footers, fences, no two free neighbours, and that the
  // free list holds exactly the free blocks. Answers a description of the first fault, or "".
  std::string CheckConsistency() {
    std::set<char*> freeListed;
    for (SysHeapFreeBlock* b = heap.sentinel.next; b != &heap.sentinel; b = b->next) {
      if (b->next->prev != b) return "free list links broken";
      if (!freeListed.insert(reinterpret_cast<char*>(b)).second) return "free list has a cycle";
    }
    size_t freeSeen = 0;
    void* newer = nullptr;
    for (void* segment = heap.segments; segment; segment = static_cast<void**>(segment)[1]) {
      if (static_cast<void**>(segment)[0] != newer) return "segment newer link wrong";
      newer = segment;
      if (!source.live.count(segment)) return "segment not from the source";
      if (static_cast<intptr_t>(reinterpret_cast<uintptr_t*>(segment)[2]) != kSysHeapFence) return "start fence";
      char* end = static_cast<char*>(segment) + source.live[segment] - W;
      bool previousInUse = false, previousFree = false, first = true;
      char* block = FirstBlockOf(segment);
      for (; block < end; block += SizeOfBlock(block)) {
        uintptr_t header = HeaderOf(block);
        uintptr_t size = SizeOfBlock(block);
        if (static_cast<intptr_t>(header) < 0) return "fence inside the segment";
        if (size < kSysHeapMinBlock || size % (2 * W)) return "bad block size";
        if (first && (header & kSysHeapPrevInUse)) return "first block claims a block before it";
        if (!first && (((header & kSysHeapPrevInUse) != 0) != previousInUse)) return "prev-in-use bit wrong";
        bool inUse = header & kSysHeapInUse;
        if (!inUse) {
          if (previousFree) return "two adjacent free blocks";
          if (*reinterpret_cast<uintptr_t*>(block + size - W) != size) return "footer wrong";
          if (!freeListed.count(block)) return "free block missing from the free list";
          ++freeSeen;
        }
        previousInUse = inUse;
        previousFree = !inUse;
        first = false;
      }
      if (block != end) return "blocks overrun the segment";
      intptr_t fence = static_cast<intptr_t>(HeaderOf(end));
      if (fence != (previousInUse ? kSysHeapFence | 2 : kSysHeapFence)) return "end fence wrong";
    }
    if (freeSeen != freeListed.size()) return "free list holds blocks outside the segments";
    return "";
  }

  SysHeapRec heap;
  CountingSource source;
};

// Request size -> block size, stated in words. Requests of 1..3W bytes take the minimum block.
TEST_F(SysHeapTest, RequestSizesRoundToBlockSizes) {
  struct Case {
    unsigned long request;
    uintptr_t block;
  };
  const Case cases[] = {
      {1, 4 * W},          {3 * W, 4 * W},          {3 * W + 1, 6 * W},
      {5 * W, 6 * W},      {5 * W + 1, 8 * W},      {1000, (1000 + 3 * W - 1) & ~(2 * W - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(c.block, SysHeapBlockSize(c.request));
    void* p = Alloc(c.request);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.block, BlockSizeOf(p));
    Free(p);
  }
  EXPECT_EQ(kPayload - 2 * W, SysHeapBlockSize(static_cast<unsigned long>(kPayload - 3 * W)));
  EXPECT_EQ(kPayload, SysHeapBlockSize(static_cast<unsigned long>(kPayload - 3 * W + 1)));
  EXPECT_EQ(0u, SysHeapBlockSize(0));
  EXPECT_EQ(nullptr, Alloc(0));
  if (W == 4) {  // the largest request whose block size does not wrap
    EXPECT_EQ(0xFFFFFFF8u, SysHeapBlockSize(0xFFFFFFF4UL));
    EXPECT_EQ(0u, SysHeapBlockSize(0xFFFFFFF5UL));
  }
}

// The refusals: a request whose arithmetic would wrap is never served with a short block, and
// asks the source for nothing.
TEST_F(SysHeapTest, WrappingRequestsAreRefusedWithoutObtaining) {
  if (W != 4) {
    GTEST_SKIP() << "32-bit sizes cannot wrap the 64-bit arithmetic";
  }
  EXPECT_EQ(nullptr, Alloc(0xFFFFFFF5UL));
  EXPECT_EQ(nullptr, Alloc(0xFFFFFFF4UL));  // block fits, its segment (block + 4W) would wrap
  EXPECT_TRUE(source.obtainSizes.empty());
}

TEST_F(SysHeapTest, FirstSmallAllocationLaysOutOneSegment) {
  void* p = Alloc(10);
  ASSERT_EQ(1u, source.live.size());
  void* segment = source.live.begin()->first;
  EXPECT_EQ(kSharedSegmentBytes, source.live.begin()->second);
  EXPECT_EQ(static_cast<char*>(segment) + 4 * W, p);
  EXPECT_EQ(segment, heap.segments);
  EXPECT_EQ(4 * W | kSysHeapInUse, HeaderOf(BlockOf(p)));
  std::vector<FreeEntry> list = FreeList();
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(BlockOf(p) + 4 * W, list[0].block);
  EXPECT_EQ(kPayload - 4 * W, list[0].size);
  EXPECT_EQ((kPayload - 4 * W) | kSysHeapPrevInUse, HeaderOf(list[0].block));
  EXPECT_EQ("", CheckConsistency());

  Free(p);
  EXPECT_EQ(1, source.releases);
  EXPECT_TRUE(source.live.empty());
  EXPECT_EQ(nullptr, heap.segments);
  EXPECT_TRUE(FreeList().empty());
  EXPECT_EQ(&heap.sentinel, heap.rover);
}

TEST_F(SysHeapTest, LargeBlocksTakeDedicatedSegmentsReleasedAtOnce) {
  const unsigned long sizes[] = {static_cast<unsigned long>(kPayload - 3 * W + 1), 100000};
  for (unsigned long n : sizes) {
    SCOPED_TRACE(n);
    uintptr_t b = SysHeapBlockSize(n);
    ASSERT_GE(b, kPayload);
    int releasesBefore = source.releases;
    void* p = Alloc(n);
    ASSERT_NE(nullptr, p);
    ASSERT_EQ(1u, source.live.size());
    EXPECT_EQ(b + 4 * W, source.live.begin()->second);
    EXPECT_EQ(b, BlockSizeOf(p));
    EXPECT_TRUE(FreeList().empty());  // a dedicated segment holds its one block only
    EXPECT_EQ("", CheckConsistency());
    Free(p);
    EXPECT_EQ(releasesBefore + 1, source.releases);
    EXPECT_TRUE(source.live.empty());
  }
}

TEST_F(SysHeapTest, LargestSharedBlockTakesAWholeSharedSegment) {
  void* p = Alloc(static_cast<unsigned long>(kPayload - 3 * W));
  ASSERT_EQ(1u, source.live.size());
  EXPECT_EQ(kSharedSegmentBytes, source.live.begin()->second);
  EXPECT_EQ(kPayload, BlockSizeOf(p));  // the 2W left over is below the minimum block
  EXPECT_TRUE(FreeList().empty());
  Free(p);
  EXPECT_TRUE(source.live.empty());
}

// Three neighbours a, b, c followed by a guard block; freeing them in each order must leave one
// free block where they were.
TEST_F(SysHeapTest, FreedNeighboursMergeInEveryOrder) {
  const std::vector<std::vector<int>> orders = {{0, 1}, {1, 0}, {0, 2, 1}, {2, 0, 1}, {1, 2, 0}, {0, 1, 2}};
  for (const std::vector<int>& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order));
    void* blocks[3] = {Alloc(40), Alloc(40), Alloc(40)};
    void* guard = Alloc(40);
    uintptr_t each = BlockSizeOf(blocks[0]);
    for (int i : order) {
      Free(blocks[i]);
      EXPECT_EQ("", CheckConsistency());
    }
    uintptr_t merged = each * order.size();
    int lowest = *std::min_element(order.begin(), order.end());
    EXPECT_TRUE(IsOnFreeList(BlockOf(blocks[lowest])));
    EXPECT_EQ(merged, SizeOfBlock(BlockOf(blocks[lowest])));
    for (int i = 0; i < 3; ++i)
      if (std::find(order.begin(), order.end(), i) == order.end()) Free(blocks[i]);
    Free(guard);
    EXPECT_TRUE(source.live.empty()) << "the segment goes back once wholly free";
  }
}

TEST_F(SysHeapTest, FreedBlockAndSplitRemainderGoToTheFrontOfTheList) {
  void* a = Alloc(100);
  void* guard = Alloc(100);
  Free(a);
  std::vector<FreeEntry> list = FreeList();
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ(BlockOf(a), list[0].block);
  Free(guard);
}

TEST_F(SysHeapTest, RemainderBelowTheMinimumBlockIsNotSplitOff) {
  void* hole = Alloc(5 * W);  // a 6W block
  void* guard = Alloc(8);
  Free(hole);
  void* p = Alloc(3 * W);  // needs 4W; 2W would be left over
  EXPECT_EQ(hole, p);
  EXPECT_EQ(6 * W, BlockSizeOf(p));
  EXPECT_EQ("", CheckConsistency());
  Free(p);
  Free(guard);
}

TEST_F(SysHeapTest, NextFitStartsAtTheRover) {
  // Two equal holes; after taking the first, the next request of that size must come from the
  // second without rescanning the head of the list.
  void* h1 = Alloc(200);
  void* g1 = Alloc(8);
  void* h2 = Alloc(200);
  void* g2 = Alloc(8);
  Free(h2);
  Free(h1);  // list: h1, h2, tail
  void* first = Alloc(200);
  EXPECT_EQ(h1, first);
  EXPECT_EQ(reinterpret_cast<SysHeapFreeBlock*>(BlockOf(h2)), heap.rover);
  Free(first);  // goes to the front, behind the rover
  EXPECT_EQ(h2, Alloc(200));
  EXPECT_EQ("", CheckConsistency());
  Free(g1);
  Free(g2);
  Free(h2);
}

TEST_F(SysHeapTest, ReallocResizesInPlaceWhenItCan) {
  void* p = Alloc(100);
  void* guard = Alloc(8);
  std::memset(p, 0x5A, 100);
  uintptr_t size = BlockSizeOf(p);

  EXPECT_EQ(p, SysHeapRealloc(&heap, p, 100 - 1));  // same rounded size
  EXPECT_EQ(size, BlockSizeOf(p));

  EXPECT_EQ(p, SysHeapRealloc(&heap, p, 40));  // shrink: the rest becomes free
  EXPECT_EQ(SysHeapBlockSize(40), BlockSizeOf(p));
  EXPECT_TRUE(IsOnFreeList(BlockOf(p) + BlockSizeOf(p)));
  EXPECT_EQ("", CheckConsistency());

  EXPECT_EQ(p, SysHeapRealloc(&heap, p, 100));  // grow back into the freed neighbour
  EXPECT_EQ(size, BlockSizeOf(p));
  EXPECT_EQ("", CheckConsistency());
  for (int i = 0; i < 40; ++i) ASSERT_EQ(0x5A, static_cast<unsigned char>(static_cast<char*>(p)[i]));

  EXPECT_EQ(p, SysHeapRealloc(&heap, p, 100 - 2 * W - 1));  // shrinking by less than 4W splits nothing
  EXPECT_EQ(size, BlockSizeOf(p));
  Free(p);
  Free(guard);
}

TEST_F(SysHeapTest, ShrinkMergesTheRemainderWithAFreeNeighbour) {
  void* p = Alloc(200);
  void* q = Alloc(200);
  void* guard = Alloc(8);
  Free(q);
  uintptr_t freeAfter = BlockSizeOf(p) + SizeOfBlock(BlockOf(q));
  EXPECT_EQ(p, SysHeapRealloc(&heap, p, 8));
  char* rest = BlockOf(p) + BlockSizeOf(p);
  EXPECT_EQ(freeAfter - BlockSizeOf(p), SizeOfBlock(rest));
  EXPECT_EQ("", CheckConsistency());
  Free(p);
  Free(guard);
}

TEST_F(SysHeapTest, ReallocMovesAndCopiesWhenTheNeighbourIsInUse) {
  void* p = Alloc(100);
  void* guard = Alloc(8);
  for (int i = 0; i < 100; ++i) static_cast<unsigned char*>(p)[i] = static_cast<unsigned char>(i);
  void* q = SysHeapRealloc(&heap, p, 300);
  ASSERT_NE(nullptr, q);
  EXPECT_NE(p, q);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(i, static_cast<unsigned char*>(q)[i]);
  EXPECT_TRUE(IsOnFreeList(BlockOf(p)));
  EXPECT_EQ("", CheckConsistency());
  Free(q);
  Free(guard);
}

TEST_F(SysHeapTest, ReallocEdgeArguments) {
  void* p = SysHeapRealloc(&heap, nullptr, 24);  // null: allocate
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(nullptr, SysHeapRealloc(&heap, p, 0));  // 0: free
  EXPECT_TRUE(source.live.empty());
}

TEST_F(SysHeapTest, ExhaustedSourceLeavesTheHeapAsItWas) {
  void* p = Alloc(32000);  // leaves too little for the next request
  void* guard = Alloc(8);
  std::memset(p, 7, 32000);
  std::vector<FreeEntry> before = FreeList();
  SysHeapFreeBlock* rover = heap.rover;
  source.refuse = true;
  EXPECT_EQ(nullptr, Alloc(2000));
  EXPECT_EQ(nullptr, Alloc(50000));
  EXPECT_EQ(nullptr, SysHeapRealloc(&heap, p, 33000));  // the old block stays valid
  for (int i = 0; i < 32000; ++i) ASSERT_EQ(7, static_cast<char*>(p)[i]);
  std::vector<FreeEntry> after = FreeList();
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i].block, after[i].block);
  EXPECT_EQ(rover, heap.rover);
  EXPECT_EQ(1u, source.live.size());
  EXPECT_EQ("", CheckConsistency());
  source.refuse = false;
  Free(p);
  Free(guard);
}

TEST_F(SysHeapTest, ReleaseAllGivesBackEverySegmentNewestFirst) {
  std::vector<void*> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back(Alloc(20000));  // one shared segment each
  blocks.push_back(Alloc(70000));                               // a dedicated one
  ASSERT_EQ(6u, source.live.size());
  std::vector<void*> newestFirst;
  for (void* s = heap.segments; s; s = static_cast<void**>(s)[1]) newestFirst.push_back(s);
  SysHeapReleaseAll(&heap);
  EXPECT_EQ(newestFirst, source.released);
  EXPECT_TRUE(source.live.empty());
  EXPECT_EQ(nullptr, heap.segments);
  EXPECT_TRUE(FreeList().empty());
  EXPECT_EQ(&heap.sentinel, heap.rover);
  EXPECT_NE(nullptr, Alloc(10)) << "the heap works again after a release";
}

TEST_F(SysHeapTest, WithoutAReleaseProcedureNothingIsGivenBack) {
  heap.release = nullptr;
  void* p = Alloc(10);
  Free(p);
  EXPECT_EQ(1u, source.live.size());
  EXPECT_EQ(1u, FreeList().size());
  EXPECT_EQ(kPayload, FreeList()[0].size);
  SysHeapReleaseAll(&heap);
  EXPECT_EQ(1u, source.live.size());  // the fixture's tear-down gives it back
}

// Random allocations, resizes and frees with contents checked and the tags verified throughout.
TEST_F(SysHeapTest, RandomWorkloadKeepsTheTagsConsistent) {
  std::mt19937 random(12345);
  struct Live {
    unsigned char* p;
    unsigned long n;
    unsigned char fill;
  };
  std::vector<Live> live;
  auto check = [](const Live& l) {
    for (unsigned long i = 0; i < l.n; ++i)
      if (l.p[i] != l.fill) return false;
    return true;
  };
  auto size = [&random]() -> unsigned long {
    unsigned r = random() % 100;
    if (r < 2) return 30000 + random() % 40000;
    return 1 + random() % (r < 20 ? 4000 : 300);
  };
  for (int step = 0; step < 20000; ++step) {
    unsigned action = random() % 10;
    if (live.empty() || action < 5) {
      Live l{nullptr, size(), static_cast<unsigned char>(random())};
      l.p = static_cast<unsigned char*>(Alloc(l.n));
      ASSERT_NE(nullptr, l.p);
      std::memset(l.p, l.fill, l.n);
      live.push_back(l);
    } else if (action < 7) {
      Live& l = live[random() % live.size()];
      ASSERT_TRUE(check(l));
      unsigned long n = size();
      l.p = static_cast<unsigned char*>(SysHeapRealloc(&heap, l.p, n));
      ASSERT_NE(nullptr, l.p);
      if (n < l.n) l.n = n;
      ASSERT_TRUE(check(l));
      l.n = n;
      std::memset(l.p, l.fill, n);
    } else {
      size_t i = random() % live.size();
      ASSERT_TRUE(check(live[i]));
      Free(live[i].p);
      live[i] = live.back();
      live.pop_back();
    }
    if (step % 250 == 0) {
      ASSERT_EQ("", CheckConsistency()) << "step " << step;
    }
  }
  ASSERT_EQ("", CheckConsistency());
  for (const Live& l : live) {
    ASSERT_TRUE(check(l));
    Free(l.p);
  }
  EXPECT_TRUE(source.live.empty()) << "every segment goes back once its blocks are freed";
}

// The block that next fit must pick: a plain walk along the links from the rover, the rover first,
// once round the circle.
SysHeapFreeBlock* PlainWalkFit(SysHeapRec& heap, uintptr_t b) {
  SysHeapFreeBlock* start = heap.rover;
  SysHeapFreeBlock* block = start;
  do {
    if (SizeOfBlock(block) >= b) return block;
    block = block->next;
  } while (block != start);
  return nullptr;
}

// A long free list is searched through an index over its order: every allocation must still pick
// the block that the plain walk picks. A live set that grows, churns and shrinks again makes long
// lists of mixed sizes, runs of smallest blocks for the rover to stop on, and index tables that
// fill, grow and shrink; reallocations change blocks in place.
TEST_F(SysHeapTest, IndexedNextFitPicksTheBlockOfThePlainWalk) {
  std::mt19937 random(4711);
  std::vector<void*> live;
  bool indexUsed = false;
  auto request = [&random]() -> unsigned long {
    unsigned r = random() % 100;
    if (r < 15) return 1 + random() % (3 * W);  // the smallest block
    if (r < 18) return 2000 + random() % 6000;
    return 1 + random() % 600;
  };
  auto allocate = [&](unsigned long n) {
    SysHeapFreeBlock* expected = PlainWalkFit(heap, SysHeapBlockSize(n));
    void* p = Alloc(n);
    ASSERT_NE(nullptr, p);
    if (expected) {
      ASSERT_EQ(reinterpret_cast<char*>(expected), BlockOf(p)) << "request " << n;
    }
    indexUsed = indexUsed || heap.index;
    live.push_back(p);
  };
  auto freeOne = [&]() {
    size_t i = random() % live.size();
    Free(live[i]);
    live[i] = live.back();
    live.pop_back();
  };
  const int phases[][2] = {{6000, 80}, {30000, 50}, {8000, 20}, {20000, 52}};  // steps, percent allocations
  for (const auto& phase : phases) {
    for (int step = 0; step < phase[0]; ++step) {
      unsigned action = random() % 100;
      if (live.empty() || action < static_cast<unsigned>(phase[1])) {
        ASSERT_NO_FATAL_FAILURE(allocate(request()));
      } else if (action < static_cast<unsigned>(phase[1]) + 3) {
        void*& p = live[random() % live.size()];
        p = SysHeapRealloc(&heap, p, request());
        ASSERT_NE(nullptr, p);
      } else {
        freeOne();
      }
      if (step % 2000 == 0) {
        ASSERT_EQ("", CheckConsistency());
      }
    }
  }
  EXPECT_TRUE(indexUsed) << "the workload never made a list long enough to index";
  while (!live.empty()) freeOne();
  EXPECT_TRUE(source.live.empty());
  EXPECT_EQ(nullptr, heap.index) << "the index goes with the last free block";
}

// A fake image-editor buffer suite: plain run-time memory behind integer ids, with switches to
// make the allocation or the lock fail, and a journal of the calls.
class FakeHostBuffers {
 public:
  static short Allocate(long size, intptr_t* id) {
    current->journal += "alloc" + std::to_string(size) + " ";
    if (current->allocateAnswer != 0) return current->allocateAnswer;
    void* memory = std::malloc(static_cast<size_t>(size));
    *id = ++current->lastId;
    current->buffers[*id] = memory;
    return 0;
  }
  static char* Lock(intptr_t id, unsigned char moveHigh) {
    current->journal += "lock" + std::to_string(moveHigh) + " ";
    if (current->lockFails) return nullptr;
    return static_cast<char*>(current->buffers.at(id));
  }
  static void Unlock(intptr_t) { current->journal += "unlock "; }
  static void FreeBuffer(intptr_t id) {
    current->journal += "free ";
    std::free(current->buffers.at(id));
    current->buffers.erase(id);
  }

  FakeHostBuffers() {
    current = this;
    SetMemAllocProc(Allocate);
    SetMemLockProc(Lock);
    SetMemUnlockProc(Unlock);
    SetMemFreeProc(FreeBuffer);
  }
  // The library starts without host procedures and nothing else in this program installs any.
  ~FakeHostBuffers() {
    SetMemAllocProc(nullptr);
    SetMemLockProc(nullptr);
    SetMemUnlockProc(nullptr);
    SetMemFreeProc(nullptr);
  }

  std::map<intptr_t, void*> buffers;
  std::string journal;
  short allocateAnswer = 0;
  bool lockFails = false;

 private:
  intptr_t lastId = 1000;
  static FakeHostBuffers* current;
};
FakeHostBuffers* FakeHostBuffers::current = nullptr;

// These tests switch the segment source only for a heap record of their own, which has no
// segments from another source; the global heap is not touched while the fake is installed.
TEST(SysHeapHostBuffers, SegmentIsALockedBufferWithItsIdInFront) {
  SysHeapRec heap;
  SysHeapInit(&heap);
  FakeHostBuffers host;
  void* segment = SysHeapObtainSegment(1000, &heap);
  ASSERT_NE(nullptr, segment);
  ASSERT_EQ(1u, host.buffers.size());
  // The buffer id, then the segment's origin, then the segment.
  EXPECT_EQ(static_cast<char*>(host.buffers.begin()->second) + 2 * W, segment);
  EXPECT_EQ(host.buffers.begin()->first, *reinterpret_cast<intptr_t*>(static_cast<char*>(segment) - 2 * W));
  EXPECT_EQ("alloc" + std::to_string(1000 + 2 * W) + " lock1 ", host.journal);
  host.journal.clear();
  SysHeapReleaseSegment(segment, &heap);
  EXPECT_EQ("unlock free ", host.journal);
  EXPECT_TRUE(host.buffers.empty());
}

TEST(SysHeapHostBuffers, FailuresLeaveNoBufferBehind) {
  SysHeapRec heap;
  SysHeapInit(&heap);
  FakeHostBuffers host;
  host.allocateAnswer = -108;
  EXPECT_EQ(nullptr, SysHeapObtainSegment(1000, &heap));
  EXPECT_EQ(nullptr, SysHeapAlloc(&heap, 10));
  EXPECT_TRUE(host.buffers.empty());
  host.allocateAnswer = 0;
  host.lockFails = true;
  EXPECT_EQ(nullptr, SysHeapObtainSegment(1000, &heap));
  EXPECT_EQ(nullptr, SysHeapAlloc(&heap, 50000));
  EXPECT_TRUE(host.buffers.empty());
  EXPECT_EQ(nullptr, heap.segments);
}

TEST(SysHeapHostBuffers, HeapObtainsAndReleasesHostSegments) {
  SysHeapRec heap;
  SysHeapInit(&heap);
  FakeHostBuffers host;
  void* small = SysHeapAlloc(&heap, 10);
  void* large = SysHeapAlloc(&heap, 40000);
  EXPECT_EQ(2u, host.buffers.size());
  SysHeapFree(&heap, large);
  EXPECT_EQ(1u, host.buffers.size());
  SysHeapFree(&heap, small);
  EXPECT_TRUE(host.buffers.empty());
  SysHeapAlloc(&heap, 10);
  SysHeapReleaseAll(&heap);
  EXPECT_TRUE(host.buffers.empty());
}

// What the setters install decides where segments come from: the host's locked buffers while an
// allocate procedure is installed (none at all when it has no lock procedure), the system's
// global memory once it is taken away. The stored VM procedure changes nothing. Each setter
// answers the procedure it was given.
TEST(SysHeapHostBuffers, TheInstalledProceduresDecideWhereSegmentsComeFrom) {
  SysHeapRec heap;
  SysHeapInit(&heap);
  int marker = 0;
  EXPECT_EQ(static_cast<CorvixMemVMProc>(&marker), SetMemVMProc(&marker));
  {
    FakeHostBuffers host;
    void* segment = SysHeapObtainSegment(100, &heap);
    ASSERT_EQ(1u, host.buffers.size());
    EXPECT_EQ(static_cast<char*>(host.buffers.begin()->second) + 2 * W, segment);
    SysHeapReleaseSegment(segment, &heap);

    EXPECT_EQ(nullptr, SetMemLockProc(nullptr));
    EXPECT_EQ(nullptr, SysHeapObtainSegment(100, &heap));
    EXPECT_TRUE(host.buffers.empty());
    EXPECT_EQ(&FakeHostBuffers::Lock, SetMemLockProc(&FakeHostBuffers::Lock));
    host.journal.clear();
  }  // the fake takes its procedures away again
  void* segment = SysHeapObtainSegment(100, &heap);
  ASSERT_NE(nullptr, segment);
  EXPECT_GE(GlobalSize(static_cast<char*>(segment) - W), 100u + W);  // a block of global memory
  SysHeapReleaseSegment(segment, &heap);
  EXPECT_EQ(nullptr, SetMemVMProc(nullptr));
}

// Segments go back where they came from, whatever is installed when they are released: global
// memory taken before the host's procedures were installed never reaches the host's free
// procedure, and a host buffer goes back through the host's procedures.
TEST(SysHeapHostBuffers, SegmentsGoBackWhereTheyCameFrom) {
  SysHeapRec heap;
  SysHeapInit(&heap);
  void* global = SysHeapObtainSegment(100, &heap);
  ASSERT_NE(nullptr, global);
  FakeHostBuffers host;
  void* hosted = SysHeapObtainSegment(100, &heap);
  ASSERT_NE(nullptr, hosted);
  host.journal.clear();
  SysHeapReleaseSegment(global, &heap);
  EXPECT_EQ("", host.journal);  // global memory: not the host's
  SysHeapReleaseSegment(hosted, &heap);
  EXPECT_EQ("unlock free ", host.journal);
  EXPECT_TRUE(host.buffers.empty());
}

// The exported C functions on the library's own heap.
TEST(SysHeapCFunctions, CallocClearsAndRefusesWrappingProducts) {
  unsigned char* p = static_cast<unsigned char*>(CorvixWinMalloc(64));
  ASSERT_NE(nullptr, p);
  std::memset(p, 0xEE, 64);
  CorvixWinFree(p);
  unsigned char* q = static_cast<unsigned char*>(CorvixWinCalloc(5, 11));  // 55 -> 56 bytes cleared
  ASSERT_NE(nullptr, q);
  for (int i = 0; i < 56; ++i) ASSERT_EQ(0, q[i]);
  CorvixWinFree(q);
  EXPECT_EQ(nullptr, CorvixWinCalloc(0x10000, 0x10001));  // the product wraps 32 bits
  EXPECT_EQ(nullptr, CorvixWinCalloc(1, 0xFFFFFFFAUL));   // rounding up to 8 would wrap
  EXPECT_EQ(nullptr, CorvixWinCalloc(0, 16));
  EXPECT_EQ(nullptr, CorvixWinMalloc(0));
  CorvixWinFree(nullptr);
}

TEST(SysHeapCFunctions, ReallocKeepsTheContents) {
  char* p = static_cast<char*>(CorvixWinRealloc(nullptr, 10));
  ASSERT_NE(nullptr, p);
  std::memcpy(p, "abcdefghi", 10);
  p = static_cast<char*>(CorvixWinRealloc(p, 5000));
  ASSERT_NE(nullptr, p);
  EXPECT_STREQ("abcdefghi", p);
  EXPECT_EQ(nullptr, CorvixWinRealloc(p, 0));
}

}  // namespace
