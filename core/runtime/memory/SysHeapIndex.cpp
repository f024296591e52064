#include "core/runtime/memory/SysHeapIndex.h"

#include <cstdlib>

namespace SysHeapIndexOps {

namespace {

const uint32_t kBucketSlots = 1u << kBucketShift;
const uint32_t kMinSlots = 1024;
const uint32_t kNone = 0xFFFFFFFFu;

inline uintptr_t SizeOf(SysHeapFreeBlock* block) { return block->header & ~static_cast<uintptr_t>(7); }

// Room for four times the blocks indexed, so that a compaction is followed by at least three
// insertions per block before the next one.
uint32_t SlotsFor(uint32_t count) {
  uint64_t wanted = 4 * static_cast<uint64_t>(count);
  uint64_t slots = kMinSlots;
  while (slots < wanted) slots *= 2;
  return slots > 0x80000000u ? 0 : static_cast<uint32_t>(slots);
}

// An empty index of the given capacity in one block of run-time memory, or null.
SysHeapIndex* NewIndex(uint32_t capacity) {
  if (capacity == 0) return nullptr;
  size_t buckets = capacity / kBucketSlots;
  size_t bytes = sizeof(SysHeapIndex) + capacity * (sizeof(SysHeapFreeBlock*) + sizeof(uint32_t)) +
                 buckets * sizeof(uint32_t);
  char* memory = static_cast<char*>(std::calloc(1, bytes));
  if (!memory) return nullptr;
  SysHeapIndex* index = reinterpret_cast<SysHeapIndex*>(memory);
  index->capacity = capacity;
  index->lo = index->hi = capacity;
  index->blocks = reinterpret_cast<SysHeapFreeBlock**>(memory + sizeof(SysHeapIndex));
  index->sizes = reinterpret_cast<uint32_t*>(index->blocks + capacity);
  index->bucketMax = index->sizes + capacity;
  return index;
}

// The used range of a table holding count entries that were placed up to its top.
inline void SetUsedRange(SysHeapIndex* index, uint32_t count) {
  index->count = count;
  index->lo = index->capacity - count;
  index->hi = index->capacity;
}

// The first slot in [from, end) with a size of at least b, or kNone. A bucket looked through as a
// whole gets its exact largest size as its bound again.
uint32_t Search(SysHeapIndex* index, uint32_t from, uint32_t end, uintptr_t b) {
  if (from >= end) return kNone;
  const uint32_t* sizes = index->sizes;
  uint32_t last = (end - 1) >> kBucketShift;
  for (uint32_t bucket = from >> kBucketShift; bucket <= last; ++bucket) {
    if (index->bucketMax[bucket] < b) continue;
    uint32_t first = bucket << kBucketShift;
    uint32_t start = from > first ? from : first;
    uint32_t stop = end < first + kBucketSlots ? end : first + kBucketSlots;
    uint32_t largest = 0;
    for (uint32_t slot = start; slot < stop; ++slot) {
      if (sizes[slot] >= b) return slot;
      if (largest < sizes[slot]) largest = sizes[slot];
    }
    if (start == first && stop == first + kBucketSlots) index->bucketMax[bucket] = largest;
  }
  return kNone;
}

}  // namespace

bool Build(SysHeapRec* heap) {
  SysHeapFreeBlock* sentinel = &heap->sentinel;
  uint32_t count = 0;
  for (SysHeapFreeBlock* block = sentinel->next; block != sentinel; block = block->next)
    if (Indexed(SizeOf(block))) ++count;
  SysHeapIndex* index = NewIndex(SlotsFor(count));
  if (!index) return false;
  uint32_t slot = index->capacity - count;
  for (SysHeapFreeBlock* block = sentinel->next; block != sentinel; block = block->next)
    if (Indexed(SizeOf(block))) Place(index, slot++, block, Clamped(SizeOf(block)));
  SetUsedRange(index, count);
  heap->index = index;
  return true;
}

void Drop(SysHeapRec* heap) {
  std::free(heap->index);
  heap->index = nullptr;
}

bool Compact(SysHeapRec* heap) {
  SysHeapIndex* old = heap->index;
  SysHeapIndex* index = NewIndex(SlotsFor(old->count));
  if (!index) {
    Drop(heap);
    return false;
  }
  uint32_t slot = index->capacity - old->count;
  for (uint32_t from = old->lo; from < old->hi; ++from)
    if (old->sizes[from]) Place(index, slot++, old->blocks[from], old->sizes[from]);
  SetUsedRange(index, old->count);
  std::free(old);
  heap->index = index;
  return true;
}

SysHeapFreeBlock* FindFrom(SysHeapRec* heap, SysHeapFreeBlock* rover, uintptr_t b) {
  SysHeapIndex* index = heap->index;
  SysHeapFreeBlock* sentinel = &heap->sentinel;
  // Blocks of the smallest size between the rover and the next indexed block cannot fit.
  SysHeapFreeBlock* block = rover;
  while (block != sentinel && !Indexed(SizeOf(block))) block = block->next;
  uint32_t from = block == sentinel ? index->hi : static_cast<uint32_t>(SlotOf(block));
  uint32_t slot = Search(index, from, index->hi, b);
  if (slot == kNone) slot = Search(index, index->lo, from, b);
  return slot == kNone ? nullptr : index->blocks[slot];
}

}  // namespace SysHeapIndexOps
