#include "core/runtime/memory/SysHeap.h"

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/runtime/memory/SysHeapIndex.h"

// Host buffer procedures; all absent until the host plug-in module installs them.
static CorvixMemAllocProc hostAllocProc = nullptr;
static CorvixMemLockProc hostLockProc = nullptr;
static CorvixMemUnlockProc hostUnlockProc = nullptr;
static CorvixMemFreeProc hostFreeProc = nullptr;
static CorvixMemVMProc hostVMProc = nullptr;

SysHeapRec SysHeap;

namespace {

// Heap words are read and written over memory that also holds links and caller data, so they
// are declared to alias anything.
typedef uintptr_t __attribute__((may_alias)) HeapWord;

const uintptr_t W = kSysHeapWord;
const uintptr_t kFlagBits = kSysHeapInUse | kSysHeapPrevInUse;
const uintptr_t kSizeMask = ~static_cast<uintptr_t>(7);
const uintptr_t kFenceWord = static_cast<uintptr_t>(kSysHeapFence);

// Head of a segment; the first block follows it.
struct Segment {
  Segment* newer;
  Segment* older;
  HeapWord startFence;
};
static_assert(sizeof(Segment) == 3 * kSysHeapWord, "segment head is three words");

inline HeapWord& WordAt(void* address) { return *static_cast<HeapWord*>(address); }
inline char* Bytes(void* address) { return static_cast<char*>(address); }
inline SysHeapFreeBlock* BlockAt(void* address) { return static_cast<SysHeapFreeBlock*>(address); }

inline HeapWord& Header(SysHeapFreeBlock* block) { return WordAt(block); }
inline uintptr_t SizeOf(SysHeapFreeBlock* block) { return Header(block) & kSizeMask; }
inline SysHeapFreeBlock* Following(SysHeapFreeBlock* block, uintptr_t size) { return BlockAt(Bytes(block) + size); }
// The word in front of a block: the footer of a free block before it, or the start fence.
inline HeapWord& WordBefore(SysHeapFreeBlock* block) { return WordAt(Bytes(block) - W); }
inline void WriteFooter(SysHeapFreeBlock* block, uintptr_t size) { WordAt(Bytes(block) + size - W) = size; }
inline bool IsFence(uintptr_t word) { return static_cast<intptr_t>(word) < 0; }
// A block that a neighbour test may take over: a real header (not a fence) without the in-use bit.
inline bool IsFreeBlock(SysHeapFreeBlock* block) {
  uintptr_t header = Header(block);
  return !IsFence(header) && !(header & kSysHeapInUse);
}

inline void Unlink(SysHeapRec* heap, SysHeapFreeBlock* block) {
  if (heap->index) SysHeapIndexOps::Remove(heap, block, SizeOf(block));
  if (heap->rover == block) heap->rover = block->next;
  block->prev->next = block->next;
  block->next->prev = block->prev;
}

inline void InsertFront(SysHeapRec* heap, SysHeapFreeBlock* block) {
  SysHeapFreeBlock* sentinel = &heap->sentinel;
  block->prev = sentinel;
  block->next = sentinel->next;
  sentinel->next->prev = block;
  sentinel->next = block;
  if (heap->index) SysHeapIndexOps::InsertFront(heap, block, SizeOf(block));
}

inline void MarkInUse(SysHeapFreeBlock* block, uintptr_t size) {
  Header(block) |= kSysHeapInUse;
  Header(Following(block, size)) |= kSysHeapPrevInUse;
}

inline void PushSegment(SysHeapRec* heap, Segment* segment) {
  Segment* newest = static_cast<Segment*>(heap->segments);
  segment->newer = nullptr;
  segment->older = newest;
  if (newest) newest->newer = segment;
  heap->segments = segment;
}

inline void UnlinkSegment(SysHeapRec* heap, Segment* segment) {
  if (segment->newer)
    segment->newer->older = segment->older;
  else
    heap->segments = segment->older;
  if (segment->older) segment->older->newer = segment->newer;
}

// Obtains a segment with room for payload bytes of blocks, chains it and lays it out as one
// block of the whole payload with the given header bits. Answers the block, or null.
SysHeapFreeBlock* NewSegmentBlock(SysHeapRec* heap, uintptr_t payload, uintptr_t headerBits) {
  if (payload > UINTPTR_MAX - kSysHeapSegmentOverhead) return nullptr;
  Segment* segment = static_cast<Segment*>(heap->obtain(payload + kSysHeapSegmentOverhead, heap));
  if (!segment) return nullptr;
  PushSegment(heap, segment);
  segment->startFence = kFenceWord;
  SysHeapFreeBlock* block = BlockAt(Bytes(segment) + sizeof(Segment));
  Header(block) = payload | headerBits;
  WordAt(Bytes(block) + payload) = kFenceWord;
  return block;
}

uintptr_t Split(SysHeapRec* heap, SysHeapFreeBlock* block, uintptr_t b) {
  uintptr_t header = Header(block);
  uintptr_t size = header & kSizeMask;
  uintptr_t remainder = size - b;
  SysHeapFreeBlock* after = Following(block, size);
  if (IsFreeBlock(after)) {
    Unlink(heap, after);
    remainder += SizeOf(after);
  } else if (remainder < kSysHeapMinBlock) {
    return size;
  }
  Header(block) = b | (header & kFlagBits);
  if (!(header & kSysHeapInUse)) WriteFooter(block, b);
  SysHeapFreeBlock* rest = Following(block, b);
  Header(rest) = remainder | ((header & kSysHeapInUse) ? kSysHeapPrevInUse : 0);
  SysHeapFreeBlock* beyond = Following(rest, remainder);
  WordBefore(beyond) = remainder;
  Header(beyond) &= ~kSysHeapPrevInUse;
  InsertFront(heap, rest);
  return b;
}

void* AllocDedicated(SysHeapRec* heap, uintptr_t b) {
  SysHeapFreeBlock* block = NewSegmentBlock(heap, b, kSysHeapInUse);
  if (!block) return nullptr;
  WordAt(Bytes(block) + b) = kFenceWord | kSysHeapPrevInUse;
  return Bytes(block) + W;
}

// Visits of a walk after which the free list is indexed.
const int kWalkBeforeIndex = 32;

// Next fit: the first free block of at least b bytes from the rover on; null after a full turn.
// The rover is tested first; past it, the index answers when there is one, else the walk along the
// links, which builds the index when it gets long. The smallest requests fit the first real block.
inline SysHeapFreeBlock* FindFit(SysHeapRec* heap, uintptr_t b) {
  SysHeapFreeBlock* start = heap->rover;
  if (Header(start) >= b) return start;  // flag bits lie below the granule: header >= b means size >= b
  bool indexable = SysHeapIndexOps::Indexed(b) && b <= 0xFFFFFFF8u;
  if (heap->index && indexable) return SysHeapIndexOps::FindFrom(heap, start, b);
  int visits = 0;
  for (SysHeapFreeBlock* block = start->next; block != start; block = block->next) {
    if (Header(block) >= b) return block;
    if (++visits == kWalkBeforeIndex && indexable && !heap->index && SysHeapIndexOps::Build(heap))
      return SysHeapIndexOps::FindFrom(heap, start, b);
  }
  return nullptr;
}

inline void* Alloc(SysHeapRec* heap, unsigned long n) {
  uintptr_t b = SysHeapBlockSize(n);
  if (b == 0) return nullptr;
  if (b >= heap->segmentSize) return AllocDedicated(heap, b);
  SysHeapFreeBlock* block = FindFit(heap, b);
  if (block) {
    heap->rover = block->next;
    Unlink(heap, block);
  } else {
    block = NewSegmentBlock(heap, heap->segmentSize, 0);
    if (!block) return nullptr;
  }
  MarkInUse(block, Split(heap, block, b));
  return Bytes(block) + W;
}

inline bool SpansWholeSegment(SysHeapFreeBlock* block, uintptr_t size) {
  return !(Header(block) & kSysHeapPrevInUse) && IsFence(WordBefore(block)) && IsFence(Header(Following(block, size)));
}

inline void Free(SysHeapRec* heap, void* p) {
  if (!p) return;
  SysHeapFreeBlock* block = BlockAt(Bytes(p) - W);
  uintptr_t size = SizeOf(block);
  SysHeapFreeBlock* after = Following(block, size);
  Header(after) &= ~kSysHeapPrevInUse;
  if (IsFreeBlock(after)) {
    Unlink(heap, after);
    size += SizeOf(after);
  }
  if (!(Header(block) & kSysHeapPrevInUse) && !IsFence(WordBefore(block))) {
    uintptr_t previousSize = WordBefore(block);
    block = BlockAt(Bytes(block) - previousSize);
    Unlink(heap, block);
    size += previousSize;
  }
  Header(block) = size | (Header(block) & kSysHeapPrevInUse);
  WriteFooter(block, size);
  if (heap->release && SpansWholeSegment(block, size)) {
    Segment* segment = reinterpret_cast<Segment*>(Bytes(block) - sizeof(Segment));
    UnlinkSegment(heap, segment);
    heap->release(segment, heap);
    if (heap->index && heap->sentinel.next == &heap->sentinel) SysHeapIndexOps::Drop(heap);
    return;
  }
  InsertFront(heap, block);
}

void* Realloc(SysHeapRec* heap, void* p, unsigned long n) {
  if (!p) return Alloc(heap, n);
  if (n == 0) {
    Free(heap, p);
    return nullptr;
  }
  uintptr_t b = SysHeapBlockSize(n);
  if (b == 0) return nullptr;
  SysHeapFreeBlock* block = BlockAt(Bytes(p) - W);
  uintptr_t size = SizeOf(block);
  if (b == size) return p;
  if (b < size) {
    Split(heap, block, b);
    return p;
  }
  SysHeapFreeBlock* after = Following(block, size);
  if (IsFreeBlock(after) && size + SizeOf(after) >= b) {
    Unlink(heap, after);
    size += SizeOf(after);
    Header(block) = size | (Header(block) & kFlagBits);
    Header(Following(block, size)) |= kSysHeapPrevInUse;
    Split(heap, block, b);
    return p;
  }
  void* moved = Alloc(heap, n);
  if (!moved) return nullptr;
  std::memcpy(moved, p, size - W);
  Free(heap, p);
  return moved;
}

// Set-up flag of SysHeap: set by the static initialisation, cleared by the exit handler.
bool sysHeapSetUp = false;

void SysHeapAtExit() {
  if (!sysHeapSetUp) return;
  SysHeapReleaseAll(&SysHeap);
  sysHeapSetUp = false;
}

// Sets the heap up when the library is loaded, before the other static objects of the library
// (highest initialisation priority), so that its exit handler runs after their destructors.
struct SysHeapStartup {
  SysHeapStartup() {
    if (sysHeapSetUp) return;
    SysHeapInit(&SysHeap);
    sysHeapSetUp = true;
    std::atexit(SysHeapAtExit);
  }
};
SysHeapStartup sysHeapStartup __attribute__((init_priority(101)));

}  // namespace

uintptr_t SysHeapBlockSize(unsigned long n) {
  uintptr_t request = n;
  if (request == 0 || request > UINTPTR_MAX - (3 * W - 1)) return 0;
  uintptr_t b = (request + 3 * W - 1) & ~(kSysHeapGranule - 1);
  return b < kSysHeapMinBlock ? kSysHeapMinBlock : b;
}

void SysHeapInit(SysHeapRec* heap) {
  heap->rover = &heap->sentinel;
  heap->sentinel.header = 0;
  heap->sentinel.prev = &heap->sentinel;
  heap->sentinel.next = &heap->sentinel;
  heap->obtain = SysHeapObtainSegment;
  heap->release = SysHeapReleaseSegment;
  heap->segmentSize = kSysHeapSegmentPayload;
  heap->segments = nullptr;
  heap->index = nullptr;
}

void* SysHeapAlloc(SysHeapRec* heap, unsigned long n) { return Alloc(heap, n); }

void* SysHeapRealloc(SysHeapRec* heap, void* p, unsigned long n) { return Realloc(heap, p, n); }

void SysHeapFree(SysHeapRec* heap, void* p) { Free(heap, p); }

// A caller may split a block that is on the free list, which changes its size there: the index
// is dropped rather than trusted.
uintptr_t SysHeapSplit(SysHeapRec* heap, void* block, uintptr_t b) {
  if (heap->index) SysHeapIndexOps::Drop(heap);
  return Split(heap, BlockAt(block), (b + kSysHeapGranule - 1) & ~(kSysHeapGranule - 1));
}

void SysHeapReleaseAll(SysHeapRec* heap) {
  if (!heap->release) return;
  Segment* segment = static_cast<Segment*>(heap->segments);
  while (segment) {
    Segment* older = segment->older;
    heap->release(segment, heap);
    segment = older;
  }
  heap->segments = nullptr;
  heap->sentinel.prev = &heap->sentinel;
  heap->sentinel.next = &heap->sentinel;
  heap->rover = &heap->sentinel;
  SysHeapIndexOps::Drop(heap);
}

// Every segment keeps in the word in front of it where it came from, so that it goes back there
// whatever procedures are installed when it is released (a segment of global memory taken before
// the host's procedures were installed must not reach the host's free procedure). A host segment
// is a locked host buffer: its first word keeps the buffer id, the origin follows.
namespace {

const intptr_t kFromGlobal = 0x474C4F42;  // 'GLOB'
const intptr_t kFromHost = 0x484F5354;    // 'HOST'

intptr_t& OriginOf(void* segment) { return *reinterpret_cast<intptr_t*>(Bytes(segment) - W); }
intptr_t& BufferIdOf(void* segment) { return *reinterpret_cast<intptr_t*>(Bytes(segment) - 2 * W); }

void* ObtainGlobalSegment(uintptr_t size) {
  if (size > UINTPTR_MAX - W) return nullptr;
  char* memory = static_cast<char*>(GlobalAlloc(0, size + W));
  if (!memory) return nullptr;
  void* segment = memory + W;
  OriginOf(segment) = kFromGlobal;
  return segment;
}

void* ObtainHostSegment(uintptr_t size) {
  if (size > static_cast<uintptr_t>(LONG_MAX) - 2 * W) return nullptr;
  intptr_t bufferId = 0;
  if (hostAllocProc(static_cast<long>(size + 2 * W), &bufferId) != 0) return nullptr;
  char* buffer = hostLockProc ? hostLockProc(bufferId, 1) : nullptr;
  if (!buffer) {
    if (hostFreeProc) hostFreeProc(bufferId);
    return nullptr;
  }
  void* segment = buffer + 2 * W;
  BufferIdOf(segment) = bufferId;
  OriginOf(segment) = kFromHost;
  return segment;
}

}  // namespace

void* SysHeapObtainSegment(uintptr_t size, SysHeapRec*) {
  return hostAllocProc ? ObtainHostSegment(size) : ObtainGlobalSegment(size);
}

// A segment of unknown origin (a damaged word) is kept rather than handed to the wrong owner.
void SysHeapReleaseSegment(void* segment, SysHeapRec*) {
  if (!segment) return;
  if (OriginOf(segment) == kFromGlobal) {
    GlobalFree(Bytes(segment) - W);
  } else if (OriginOf(segment) == kFromHost) {
    intptr_t bufferId = BufferIdOf(segment);
    if (hostUnlockProc) hostUnlockProc(bufferId);
    if (hostFreeProc) hostFreeProc(bufferId);
  }
}

void* CorvixWinMalloc(unsigned long size) { return Alloc(&SysHeap, size); }

void* CorvixWinCalloc(unsigned long count, unsigned long size) {
  if (count != 0 && size > ULONG_MAX / count) return nullptr;
  unsigned long bytes = count * size;
  if (bytes > ULONG_MAX - 7) return nullptr;
  bytes = (bytes + 7) & ~7UL;
  void* p = Alloc(&SysHeap, bytes);
  if (p) std::memset(p, 0, bytes);
  return p;
}

void* CorvixWinRealloc(void* p, unsigned long size) { return Realloc(&SysHeap, p, size); }

void CorvixWinFree(void* p) { Free(&SysHeap, p); }

CorvixMemAllocProc SetMemAllocProc(CorvixMemAllocProc proc) { return hostAllocProc = proc; }
CorvixMemLockProc SetMemLockProc(CorvixMemLockProc proc) { return hostLockProc = proc; }
CorvixMemUnlockProc SetMemUnlockProc(CorvixMemUnlockProc proc) { return hostUnlockProc = proc; }
CorvixMemFreeProc SetMemFreeProc(CorvixMemFreeProc proc) { return hostFreeProc = proc; }
CorvixMemVMProc SetMemVMProc(CorvixMemVMProc proc) { return hostVMProc = proc; }
