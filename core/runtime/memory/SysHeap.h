#pragma once
// The system heap: a boundary-tag heap with a next-fit search over one circular free list,
// growing by segments of 32768 bytes obtained from the host's buffer procedures when they are
// installed, else from Windows global memory; each segment goes back to where it came from. Every
// pool and system allocation comes from here.
//
// The block layout is counted in machine words (W = pointer size): a block header is one word,
// blocks are multiples of 2W, the smallest block is 4W, a segment carries 4W of links and fences.
// The 32-bit build therefore has headers of 4 bytes, 8-byte multiples and 16-byte minimum blocks.
#include <cstddef>
#include <cstdint>

#include "core/qelcorvix_export.h"

// Host buffer procedures. A buffer id is an opaque handle of the host, pointer-sized.
typedef short (*CorvixMemAllocProc)(long size, intptr_t* bufferId);
typedef char* (*CorvixMemLockProc)(intptr_t bufferId, unsigned char moveHigh);
typedef void (*CorvixMemUnlockProc)(intptr_t bufferId);
typedef void (*CorvixMemFreeProc)(intptr_t bufferId);
typedef void* CorvixMemVMProc;  // stored and answered; nothing calls it

extern "C" {
QELCORVIX_API void* CorvixWinMalloc(unsigned long size);
QELCORVIX_API void* CorvixWinCalloc(unsigned long count, unsigned long size);
QELCORVIX_API void* CorvixWinRealloc(void* p, unsigned long size);
QELCORVIX_API void CorvixWinFree(void* p);
}

QELCORVIX_API CorvixMemAllocProc SetMemAllocProc(CorvixMemAllocProc proc);
QELCORVIX_API CorvixMemLockProc SetMemLockProc(CorvixMemLockProc proc);
QELCORVIX_API CorvixMemUnlockProc SetMemUnlockProc(CorvixMemUnlockProc proc);
QELCORVIX_API CorvixMemFreeProc SetMemFreeProc(CorvixMemFreeProc proc);
QELCORVIX_API CorvixMemVMProc SetMemVMProc(CorvixMemVMProc proc);

// The heap record and its internal operations, exported so that tests can drive a heap of
// their own with a counting segment source.
//
// Block: one header word (size | kSysHeapInUse | kSysHeapPrevInUse), then the caller's memory
// (caller's pointer = block + 1 word). A free block holds the previous and next links of the free
// list in its second and third words and its size again in its last word (the footer).
// Segment: link to the next newer segment, link to the next older one, start fence, the blocks,
// end fence. Fences are negative words where a footer or a header would be.
const uintptr_t kSysHeapWord = sizeof(void*);
const uintptr_t kSysHeapGranule = 2 * kSysHeapWord;           // block sizes are multiples of it
const uintptr_t kSysHeapMinBlock = 4 * kSysHeapWord;          // header, two links, footer
const uintptr_t kSysHeapSegmentOverhead = 4 * kSysHeapWord;   // two links and two fences
const uintptr_t kSysHeapSegmentPayload = 32768;               // bytes for blocks in a shared segment
const uintptr_t kSysHeapInUse = 1;                            // header bit: this block is in use
const uintptr_t kSysHeapPrevInUse = 2;                        // header bit: the block before is in use
const intptr_t kSysHeapFence = -4;                            // fence value (-2 at the end while the last block is in use)

struct SysHeapFreeBlock {
  uintptr_t header;
  SysHeapFreeBlock* prev;
  SysHeapFreeBlock* next;
};

struct SysHeapRec;
struct SysHeapIndex;
typedef void* (*SysHeapObtainProc)(uintptr_t size, SysHeapRec* heap);
typedef void (*SysHeapReleaseProc)(void* segment, SysHeapRec* heap);

struct SysHeapRec {
  SysHeapFreeBlock* rover;
  SysHeapFreeBlock sentinel;
  SysHeapObtainProc obtain;
  SysHeapReleaseProc release;
  uintptr_t segmentSize;
  void* segments;  // newest segment; segments are chained newest to oldest
  SysHeapIndex* index;  // order index of the free list while it is long, else null
};

extern QELCORVIX_API SysHeapRec SysHeap;

QELCORVIX_API void SysHeapInit(SysHeapRec* heap);
QELCORVIX_API void* SysHeapAlloc(SysHeapRec* heap, unsigned long n);
QELCORVIX_API void* SysHeapRealloc(SysHeapRec* heap, void* p, unsigned long n);
QELCORVIX_API void SysHeapFree(SysHeapRec* heap, void* p);
QELCORVIX_API uintptr_t SysHeapSplit(SysHeapRec* heap, void* block, uintptr_t b);
QELCORVIX_API void SysHeapReleaseAll(SysHeapRec* heap);
QELCORVIX_API void* SysHeapObtainSegment(uintptr_t size, SysHeapRec* heap);
QELCORVIX_API void SysHeapReleaseSegment(void* segment, SysHeapRec* heap);

// Block size of the heap for a request of n bytes (0 for a request the heap refuses).
QELCORVIX_API uintptr_t SysHeapBlockSize(unsigned long n);
