#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/runtime/memory/MemPool.h"
#include "core/runtime/memory/SysHeap.h"

namespace {

// A recovery procedure that records its calls and answers from a script: each entry says
// whether that call reports the whole amount freed.
struct RecoveryScript {
  std::vector<bool> freesAll;
  int calls = 0;
  std::vector<unsigned long> amounts;
  CMemPool* pool = nullptr;
  bool allocateInside = false;
  bool innerAllocationSucceeded = false;
};

void ScriptedRecovery(unsigned long& amount, char* unusedNull, intptr_t userData) {
  RecoveryScript* script = reinterpret_cast<RecoveryScript*>(userData);
  EXPECT_EQ(nullptr, unusedNull);
  script->amounts.push_back(amount);
  int call = script->calls++;
  if (script->allocateInside && script->pool) {
    EXPECT_TRUE(script->pool->Recovering());
    void* p = script->pool->Allocate(16);
    script->innerAllocationSucceeded = p != nullptr;
    script->pool->Dispose(p);
  }
  if (call < (int)script->freesAll.size() && script->freesAll[call]) amount = 0;
}

// The system heap's block that a pool allocation sits in: the tag says where it starts ("_4__"
// right in front of the caller's memory, else "_____8__"), and the heap's header word in front
// of that start must mark a block in use that holds n bytes and the tag.
const unsigned char* HeapBlockOf(const unsigned char* p, unsigned long n) {
  const unsigned char* start = std::memcmp(p - 4, "_4__", 4) == 0 ? p - 4 : p - 8;
  if (start == p - 8 && std::memcmp(start, "_____8__", 8) != 0) return nullptr;
  uintptr_t header;
  std::memcpy(&header, start - kSysHeapWord, sizeof header);
  const uintptr_t size = header & ~uintptr_t(7);
  return (header & kSysHeapInUse) && size >= SysHeapBlockSize(n + 8) ? start : nullptr;
}

}  // namespace

TEST(BaseRecord, NewAnswersZeroFilledObjects) {
  struct Filled : CBaseRecord {
    long values[64];
    Filled() {}  // leaves the fields as operator new left them
  };
  for (int round = 0; round < 4; ++round) {
    void* dirty = std::malloc(sizeof(Filled));
    std::memset(dirty, 0xAB, sizeof(Filled));
    std::free(dirty);
    Filled* f = new Filled;
    ASSERT_NE(nullptr, f);
    for (long v : f->values) EXPECT_EQ(0, v);
    delete f;
  }
}

TEST(MemPool, SizeBoundsASingleRequestWithoutRecovery) {
  CMemPool pool(100, nullptr, 0);
  ASSERT_TRUE(pool.IsValid());
  void* fits = pool.Allocate(92);
  ASSERT_NE(nullptr, fits);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(nullptr, pool.Allocate(93));
  EXPECT_EQ(0ul, pool.Used());
  pool.Dispose(fits);
}

TEST(MemPool, RecoveryCallCounts) {
  const struct {
    unsigned long request;
    std::vector<bool> script;
    int expectedCalls;
    bool succeeds;
  } cases[] = {
      {93, {false}, 1, false},                    // frees nothing: one call, then give up
      {150, {false}, 1, false},                   // larger than the pool: asked once up front
      {93, {true, true, true, false}, 4, false},  // keeps asking while everything is reported freed
      {50, {}, 0, true},                          // fits: never asked
  };
  for (const auto& c : cases) {
    RecoveryScript script;
    script.freesAll = c.script;
    CMemPool pool(100, ScriptedRecovery, reinterpret_cast<intptr_t>(&script));
    void* p = pool.Allocate(c.request);
    EXPECT_EQ(c.succeeds, p != nullptr) << c.request;
    EXPECT_EQ(c.expectedCalls, script.calls) << c.request;
    for (unsigned long amount : script.amounts) EXPECT_EQ(c.request, amount);
    pool.Dispose(p);
  }
}

TEST(MemPool, NoRecoveryInsideRecovery) {
  RecoveryScript script;
  script.freesAll = {false};
  CMemPool pool(100, ScriptedRecovery, 0);
  script.pool = &pool;
  script.allocateInside = true;
  pool.SetRecoveryProcUserData(reinterpret_cast<intptr_t>(&script));
  EXPECT_EQ(nullptr, pool.Allocate(93));
  EXPECT_EQ(1, script.calls);  // the inner allocation did not recurse
  EXPECT_TRUE(script.innerAllocationSucceeded);
  EXPECT_FALSE(pool.Recovering());
}

// The system heap answers memory at multiples of 8 in the 64-bit build and 4 bytes past one in
// the 32-bit build (its words are pointer-sized): the tag follows where the heap's memory starts,
// and the caller's memory is 8-aligned either way.
TEST(MemPool, AllocationsAreAlignedTaggedAndZeroed) {
  CMemPool pool(1 << 20, nullptr, 0);
  std::vector<void*> blocks;
  for (unsigned long n = 1; n < 300; n += 7) {
    unsigned char* p = static_cast<unsigned char*>(pool.Allocate(n));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 8) << n;
    for (unsigned long i = 0; i < n; ++i) ASSERT_EQ(0, p[i]);
    EXPECT_NE(nullptr, HeapBlockOf(p, n)) << n;
    std::memset(p, 0xCD, n);  // dirty it so the next allocation from the same place must clear
    blocks.push_back(p);
  }
  for (void* p : blocks) pool.Dispose(p);
  for (unsigned long n = 1; n < 300; n += 7) {
    unsigned char* p = static_cast<unsigned char*>(pool.Allocate(n));
    for (unsigned long i = 0; i < n; ++i) ASSERT_EQ(0, p[i]);
    pool.Dispose(p);
  }
}

TEST(MemPool, ZeroSizeMarkerAndNullAreIgnoredByDispose) {
  CMemPool pool(100, nullptr, 0);
  void* marker = pool.Allocate(0);
  EXPECT_EQ(reinterpret_cast<void*>(~uintptr_t(0)), marker);
  EXPECT_EQ(CMemPool::kZeroSizeMarker, marker);
  pool.Dispose(marker);
  pool.Dispose(nullptr);
}

TEST(MemPool, RequestsThatWouldWrapAreRefused) {
  CMemPool pool(0xFFFFFFFFul, nullptr, 0);
  EXPECT_EQ(nullptr, pool.Allocate(0xFFFFFFFFul));
  EXPECT_EQ(nullptr, pool.Allocate(0xFFFFFFF9ul));
}

TEST(MemPool, MinimumFreeAsksOnlyForTheMissingPart) {
  RecoveryScript script;
  script.freesAll = {true};
  CMemPool pool(100, ScriptedRecovery, reinterpret_cast<intptr_t>(&script));
  EXPECT_TRUE(pool.MakeMinimumFree(50));
  EXPECT_EQ(0, script.calls);
  EXPECT_TRUE(pool.MakeMinimumFree(150));
  ASSERT_EQ(1, script.calls);
  EXPECT_EQ(50ul, script.amounts[0]);
  EXPECT_FALSE(pool.MakeMinimumFree(150));  // the script frees nothing on its second call
  EXPECT_TRUE(pool.MakeMinimumFreeContiguous(10));
  EXPECT_TRUE(pool.RecoverContiguous(0));
}

TEST(MemPool, RecoverReportsWhetherTheWholeAmountCameBack) {
  RecoveryScript script;
  script.freesAll = {true, false};
  CMemPool pool(100, ScriptedRecovery, reinterpret_cast<intptr_t>(&script));
  EXPECT_TRUE(pool.Recover(10));
  EXPECT_FALSE(pool.Recover(10));
  CMemPool bare(100, nullptr, 0);
  EXPECT_FALSE(bare.Recover(10));
}

TEST(MemPool, MemoryHelpers) {
  unsigned long words[4] = {0, 0, 0, 0};
  CMemPool::MemSet(words, 0x11223344ul, 7);  // one whole word; the 3 trailing bytes stay
  EXPECT_EQ(0x11223344ul, words[0]);
  EXPECT_EQ(0ul, words[1]);

  char bytes[64];
  for (unsigned long count : {0ul, 1ul, 15ul, 16ul, 17ul, 40ul, 63ul}) {
    for (unsigned long offset : {0ul, 1ul}) {
      std::memset(bytes, 0, sizeof bytes);
      CMemPool::MemSet(bytes + offset, 0x5A, count - (count && offset ? offset : 0));
      unsigned long filled = count - (count && offset ? offset : 0);
      for (unsigned long i = 0; i < sizeof bytes; ++i) {
        bool inside = i >= offset && i < offset + filled;
        ASSERT_EQ(inside ? 0x5A : 0, (unsigned char)bytes[i]) << count << "/" << offset << "/" << i;
      }
    }
  }

  EXPECT_EQ(-1, CMemPool::MemCompare("abc", "abd", 3));
  EXPECT_EQ(0, CMemPool::MemCompare("abc", "abd", 2));
  EXPECT_EQ(1, CMemPool::MemCompare("\xff", "\x01", 1));
  EXPECT_EQ(0, CMemPool::MemCompare("x", "y", 0));

  char overlap[] = "abcdef";
  CMemPool::MemCopy(overlap + 1, overlap, 4);
  EXPECT_STREQ("aabcdf", overlap);
}

TEST(MemPool, ProcessPoolAccessorsAnswerTheOnePool) {
  EXPECT_NE(nullptr, CMemPool::Data());
  EXPECT_EQ(CMemPool::Data(), CMemPool::Objects());
  EXPECT_EQ(CMemPool::Data(), CMemPool::SpObjects());
}

TEST(MemPool, BufferSpaceIsClampedToAPositiveLong) {
  EXPECT_GT(CMemPool::BufferSpace(), 0);
  CMemPool::SetBufferProcs(nullptr, nullptr, nullptr, nullptr, [] { return 0xFFFFFFFFul; });
  EXPECT_EQ(0x7FFFFFFF, CMemPool::BufferSpace());
  CMemPool::SetBufferProcs(nullptr, nullptr, nullptr, nullptr, nullptr);
}

namespace {

struct HostBuffers {
  int allocCalls = 0;
  int failAllocations = 0;
  bool lockFails = false;
  int freed = 0;
  char memory[64];
};
HostBuffers* host = nullptr;

short HostAlloc(long, intptr_t* id) {
  ++host->allocCalls;
  if (host->failAllocations > 0) {
    --host->failAllocations;
    return -108;
  }
  *id = 42;
  return 0;
}
char* HostLock(intptr_t id, unsigned char moveHigh) {
  EXPECT_EQ(42, id);
  EXPECT_EQ(1, moveHigh);
  return host->lockFails ? nullptr : host->memory;
}
void HostFree(intptr_t) { ++host->freed; }

}  // namespace

TEST(MemPool, HostBufferSuite) {
  const struct {
    int failAllocations;
    bool recoveryFreesAll;
    bool lockFails;
    long allocateStatus;
    bool locked;
  } cases[] = {
      {0, false, false, 0, true},     // plain success
      {1, true, false, 0, true},      // first attempt fails, recovery frees enough, second succeeds
      {1, false, false, 9, false},    // recovery cannot free the amount: out of memory
      {2, true, false, -108, false},  // the second attempt's own code comes back unchanged
      {0, false, true, 0, false},     // lock fails: nothing is left charged or allocated
  };
  for (const auto& c : cases) {
    HostBuffers buffers;
    buffers.lockFails = c.lockFails;
    host = &buffers;
    CMemPool::SetBufferProcs(HostAlloc, HostLock, nullptr, HostFree, nullptr);
    RecoveryScript script;
    script.freesAll = {c.recoveryFreesAll, c.recoveryFreesAll};
    CMemPool pool(1000, ScriptedRecovery, reinterpret_cast<intptr_t>(&script));

    buffers.failAllocations = c.failAllocations;
    intptr_t id = -1;
    EXPECT_EQ(c.allocateStatus, pool.BufferAllocate(100, id));
    EXPECT_EQ(c.allocateStatus == 0 ? 100ul : 0ul, pool.Used());
    if (c.allocateStatus == 0) pool.BufferDispose(100, id);
    EXPECT_EQ(0ul, pool.Used());

    buffers.failAllocations = c.failAllocations;
    buffers.freed = 0;
    id = -1;
    char* p = pool.BufferAllocLock(100, id);
    EXPECT_EQ(c.locked, p != nullptr) << c.failAllocations << c.recoveryFreesAll << c.lockFails;
    if (p) {
      EXPECT_EQ(100ul, pool.Used());
      pool.BufferUnlock(id);
      pool.BufferDispose(100, id);
    } else if (c.lockFails) {
      EXPECT_EQ(1, buffers.freed);
      EXPECT_EQ(0, id);
    }
    EXPECT_EQ(0ul, pool.Used());
  }
  CMemPool::SetBufferProcs(nullptr, nullptr, nullptr, nullptr, nullptr);
  host = nullptr;
}

TEST(MemPool, BufferRecoverAsksTheProcessPool) {
  CMemPool* data = CMemPool::Data();
  ASSERT_NE(nullptr, data);
  CMemRecoveryProc saved = data->RecoveryProc();
  intptr_t savedData = data->RecoveryProcUserData();
  RecoveryScript script;
  script.freesAll = {true, false};
  data->SetRecoveryProc(ScriptedRecovery);
  data->SetRecoveryProcUserData(reinterpret_cast<intptr_t>(&script));
  EXPECT_EQ(1, CMemPool::BufferRecover(64));
  EXPECT_EQ(0, CMemPool::BufferRecover(64));
  data->SetRecoveryProc(saved);
  data->SetRecoveryProcUserData(savedData);
}

TEST(OwnedObject, GuardDeletesOnlyWhatItOwns) {
  struct Counted : CBaseObject {
    int* deaths;
    explicit Counted(int* d) : deaths(d) {}
    ~Counted() override { ++*deaths; }
  };
  int deaths = 0;
  CBaseObject* object = new Counted(&deaths);
  SOwnedObject notOwner = {&object, 0};
  DeleteOwnedObject_(notOwner);
  EXPECT_EQ(0, deaths);
  SOwnedObject owner = {&object, 1};
  DeleteOwnedObject_(owner);
  EXPECT_EQ(1, deaths);
  EXPECT_EQ(nullptr, object);
  DeleteOwnedObject_(owner);  // nothing left to delete
  EXPECT_EQ(1, deaths);

  Counted* scoped = new Counted(&deaths);
  { COwnedObjectGuard<Counted> guard(scoped); }
  EXPECT_EQ(2, deaths);
  EXPECT_EQ(nullptr, scoped);
}
