#pragma once
// An index over the order of the system heap's free list, so that next fit finds its block without
// walking past thousands of blocks that are too small.
//
// Blocks only ever join the free list at its front, so the list order is the reverse order of
// insertion: each block gets a slot number one below the current front, and the list, read from
// the front, is the slots in ascending order (the sentinel lies after the last slot). A slot keeps
// the block and its size; each bucket of 64 slots keeps an upper bound of the sizes in it, made
// exact again whenever a search looks through the whole bucket. The first fitting block at or
// after the rover is then found by skipping buckets, with a second search from the front when the
// walk would wrap: the same block that the walk along the links finds.
//
// Blocks of the smallest size fit only the smallest requests, which the walk answers at the
// first or second block, and they have no room for a slot number; they are left out of the index.
// Every other free block keeps its slot number in its fourth word, which lies inside the free part
// of the block (not the links, not the footer).
//
// The index is built when a walk gets long and dropped when the free list empties or the heap is
// reset. Its memory comes from the C run-time heap; when none is to be had, the heap walks.
#include <cstdint>

#include "core/runtime/memory/SysHeap.h"

struct SysHeapIndex {
  uint32_t capacity;            // slots, a multiple of the bucket size
  uint32_t lo, hi;              // the used slots lie in [lo, hi); the front of the list is at lo
  uint32_t count;               // blocks in the index
  uint32_t* sizes;              // block size per slot (clamped to 32 bits), 0 when empty
  SysHeapFreeBlock** blocks;    // block per slot
  uint32_t* bucketMax;          // per bucket: at least the largest size in it
};

namespace SysHeapIndexOps {

const uint32_t kBucketShift = 6;
const uintptr_t kSlotWord = 3;  // the word of an indexed free block that holds its slot number

// Only blocks with a word between the links and the footer are indexed.
inline bool Indexed(uintptr_t size) { return size > kSysHeapMinBlock; }

inline uintptr_t& SlotOf(SysHeapFreeBlock* block) { return reinterpret_cast<uintptr_t*>(block)[kSlotWord]; }

inline uint32_t Clamped(uintptr_t size) { return size > 0xFFFFFFF8u ? 0xFFFFFFF8u : static_cast<uint32_t>(size); }

// Builds the index from the heap's free list; false when its memory cannot be had.
bool Build(SysHeapRec* heap);
// Frees the index; the heap walks again until it is built anew.
void Drop(SysHeapRec* heap);
// Moves the used slots to the top of a table sized for the blocks indexed, so that the front has
// room again; drops the index (answering false) when the table cannot be had.
bool Compact(SysHeapRec* heap);
// The first block of at least b bytes in list order from the rover (which does not fit), wrapping
// once; null when there is none. b is larger than the smallest block.
SysHeapFreeBlock* FindFrom(SysHeapRec* heap, SysHeapFreeBlock* rover, uintptr_t b);

// Puts a block into a slot, raising its bucket's bound.
inline void Place(SysHeapIndex* index, uint32_t slot, SysHeapFreeBlock* block, uint32_t size) {
  index->sizes[slot] = size;
  index->blocks[slot] = block;
  uint32_t& bound = index->bucketMax[slot >> kBucketShift];
  if (bound < size) bound = size;
  SlotOf(block) = slot;
}

// A block of the given size joins the list at its front.
inline void InsertFront(SysHeapRec* heap, SysHeapFreeBlock* block, uintptr_t size) {
  if (!Indexed(size)) return;
  SysHeapIndex* index = heap->index;
  if (index->lo == 0) {
    if (!Compact(heap)) return;
    index = heap->index;
  }
  Place(index, --index->lo, block, Clamped(size));
  ++index->count;
}

// A block of the given size leaves the list; the ends of the used range close over empty slots.
inline void Remove(SysHeapRec* heap, SysHeapFreeBlock* block, uintptr_t size) {
  if (!Indexed(size)) return;
  SysHeapIndex* index = heap->index;
  index->sizes[SlotOf(block)] = 0;
  if (--index->count == 0) {
    index->lo = index->hi = index->capacity;
    return;
  }
  while (index->sizes[index->lo] == 0) ++index->lo;
  while (index->sizes[index->hi - 1] == 0) --index->hi;
}

}  // namespace SysHeapIndexOps
