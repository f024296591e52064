/*
 * Implements the pool allocator on the process heap. Allocate runs AllocateWithRecovery, which
 * calls the recovery procedure when a request exceeds the budget or the heap refuses it. Alloc_
 * hands out zeroed, tagged memory, and Free_ finds the start of each block again from its tag. The
 * budget is size minus used, and used moves only through the outside and host buffer accounting,
 * not through Alloc_. The host buffer suite calls replaceable static procedures; their defaults
 * succeed at allocation but never lock.
 */
#include "core/runtime/memory/MemPool.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// Tag words in front of the caller's pointer; little-endian, so the 4 bytes before the
// pointer read "_8__" for the 8-byte form and "_4__" for the 4-byte form.
const uint32_t kTagFill = 0x5F5F5F5F;
// On free only the word right before the caller's pointer is checked: kTag4 there marks the 4-byte
// form, and anything else is taken as the 8-byte form.
const uint32_t kTag8 = 0x5F5F385F;
const uint32_t kTag4 = 0x5F5F345F;
const unsigned long kTagBytes = 8;

// With these defaults allocation answers 0 (success) with no buffer id and locking answers null,
// so BufferAllocLock always rolls back and fails until real procedures are set.
short DefaultAllocProc(long, intptr_t*) { return 0; }
char* DefaultLockProc(intptr_t, unsigned char) { return nullptr; }
void DefaultUnlockProc(intptr_t) {}
void DefaultFreeProc(intptr_t) {}

unsigned long long PhysicalMemory(bool available) {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return available ? status.ullAvailPhys : status.ullTotalPhys;
}

// Memory sizes are reported in unsigned long; a machine with more than 4 GB answers the largest.
unsigned long ClampToULong(unsigned long long bytes) { return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFul : (unsigned long)bytes; }

unsigned long DefaultSpaceProc() { return ClampToULong(PhysicalMemory(false)); }

// Writes the tag in front of the caller's memory and answers the caller's pointer.
void* TagBlock(void* block) {
  uint32_t* words = static_cast<uint32_t*>(block);
  // An 8-aligned block gets a filler word plus the tag, so the caller's pointer stays 8-aligned;
  // otherwise the single tag word gives a 4-byte offset.
  if ((reinterpret_cast<uintptr_t>(block) & 7) == 0) {
    words[0] = kTagFill;
    words[1] = kTag8;
    return static_cast<char*>(block) + 8;
  }
  words[0] = kTag4;
  return static_cast<char*>(block) + 4;
}

}  // namespace

// --- CMemPool: construction and the process pool ---

void* const CMemPool::kZeroSizeMarker = reinterpret_cast<void*>(~uintptr_t(0));

CMemPool* CMemPool::data = nullptr;
CMemPool* CMemPool::objects = nullptr;
CMemPool* CMemPool::spobjects = nullptr;
char* CMemPool::selected = nullptr;
CBufferAllocProc CMemPool::allocproc = DefaultAllocProc;
CBufferLockProc CMemPool::lockproc = DefaultLockProc;
CBufferUnlockProc CMemPool::unlockproc = DefaultUnlockProc;
CBufferFreeProc CMemPool::freeproc = DefaultFreeProc;
CBufferSpaceProc CMemPool::spaceproc = DefaultSpaceProc;

// valid reads heapHandle, which is declared earlier and so is initialized first; reordering the
// members would make valid read an uninitialized handle.
CMemPool::CMemPool(unsigned long size, CMemRecoveryProc recoveryProc, intptr_t recoveryUserData)
    : heapHandle(GetProcessHeap()),
      size(size),
      used(0),
      recoveryProc(recoveryProc),
      recoveryUserData(recoveryUserData),
      recovering(0),
      valid(heapHandle != nullptr) {}

CMemPool::CMemPool(const CMemPool& other) : CBaseObject(other) { CORVIX_ILLEGAL_COPY(CMemPool); }

CMemPool& CMemPool::operator=(const CMemPool&) {
  CORVIX_ILLEGAL_ASSIGN(CMemPool);
  return *this;
}

CMemPool::~CMemPool() { valid = 0; }

// Only the data pool is created, with no recovery procedure; the first two sizes are not used.
unsigned char CMemPool::Initialize(unsigned long, unsigned long, unsigned long dataSize) {
  data = new CMemPool(dataSize, nullptr, 0);
  return data && data->IsValid();
}

unsigned char CMemPool::Terminate() {
  delete data;
  delete spobjects;
  delete objects;
  data = spobjects = objects = nullptr;
  return 1;
}

// --- CMemPool: allocation and recovery ---

void CMemPool::CallRecvProc(unsigned long& amount) {
  // The recovering flag blocks re-entry, so a recovery procedure that itself allocates from this
  // pool gets no nested recovery, and amount is left as it was.
  if (!recoveryProc || recovering) return;
  recovering = 1;
  recoveryProc(amount, nullptr, recoveryUserData);
  recovering = 0;
}

void* CMemPool::Alloc_(unsigned long n) {
  // n + 8 must neither wrap nor exceed what the pool may still hand out.
  if (n > 0xFFFFFFFFul - kTagBytes || n + kTagBytes > Available()) return nullptr;
  void* block = CorvixWinMalloc(n + kTagBytes);
  if (!block) return nullptr;
  MemZero(block, n + kTagBytes);
  return TagBlock(block);
}

void CMemPool::Free_(void* p) {
  if (!p || p == kZeroSizeMarker) return;
  // For the 8-byte form the word before p is kTag8, not kTag4, so the block starts one word
  // further back.
  uint32_t* front = reinterpret_cast<uint32_t*>(static_cast<char*>(p) - 4);
  if (*front == kTag4) {
    *front = 0;
    CorvixWinFree(front);
    return;
  }
  uint32_t* block = front - 1;
  block[0] = block[1] = 0;
  CorvixWinFree(block);
}

// The recovery cycle: every pass that fails asks the recovery procedure again as long as the
// previous call freed the whole amount; the first call that leaves part of it unfreed (or the
// absence of a procedure) ends with one final attempt.
void* CMemPool::AllocateWithRecovery(unsigned long n) {
  unsigned long amount = 0;
  for (;;) {
    if (n > Available()) {
      amount = n;
      CallRecvProc(amount);
    }
    // A zero request never reaches the heap: 0 never exceeds Available, so no recovery runs, and
    // the marker comes back even from a full pool.
    if (n == 0) return kZeroSizeMarker;
    if (void* p = Alloc_(n)) return p;
    // Example: with size 100, used 90 and n 20, the first pass asks recovery for 20; if it answers
    // 0 left but Alloc_ still fails, a second ask follows, and any nonzero answer then ends in the
    // final attempt below.
    if (amount != 0 || !recoveryProc || recovering) break;
    amount = n;
    CallRecvProc(amount);
    if (amount != 0) break;
  }
  return Alloc_(n);
}

void* CMemPool::Allocate(unsigned long n) { return AllocateWithRecovery(n); }

void CMemPool::Dispose(void* p) { Free_(p); }

unsigned char CMemPool::Recover(unsigned long amount) {
  CallRecvProc(amount);
  return amount == 0;
}

// Allocates and at once frees n bytes only to drive the recovery cycle until a block of that size
// can be obtained.
unsigned char CMemPool::RecoverContiguous(unsigned long n) {
  void* p = AllocateWithRecovery(n);
  if (!p) return 0;
  Free_(p);
  return 1;
}

unsigned char CMemPool::MakeMinimumFree(unsigned long n) {
  unsigned long available = Available();
  if (n <= available) return 1;
  // Only the shortfall is asked for: size 100, used 70 and n 50 ask recovery for 20.
  unsigned long amount = n - available;
  CallRecvProc(amount);
  return amount == 0;
}

unsigned char CMemPool::MakeMinimumFreeContiguous(unsigned long n) {
  if (n <= Available()) return 1;
  return RecoverContiguous(n);
}

// --- CMemPool: memory helpers ---

void CMemPool::SetMemory_(char* destination, unsigned char value, unsigned long count) {
  // Short runs go byte by byte; from 16 bytes on, the head is aligned to 4 (at most 3 bytes, so
  // count cannot underflow) and the rest is filled in words. Example: 20 bytes at an address
  // ending in 1 take 3 head bytes, one 16-byte group and 1 tail byte.
  if (count <= 15) {
    for (unsigned long i = 0; i < count; ++i) destination[i] = (char)value;
    return;
  }
  while (reinterpret_cast<uintptr_t>(destination) & 3) {
    *destination++ = (char)value;
    --count;
  }
  // Replicates the byte into all four bytes: value 0xAB gives the word 0xABABABAB.
  uint32_t word = value * 0x01010101u;
  uint32_t* words = reinterpret_cast<uint32_t*>(destination);
  for (; count >= 16; count -= 16, words += 4) words[0] = words[1] = words[2] = words[3] = word;
  for (; count >= 4; count -= 4) *words++ = word;
  destination = reinterpret_cast<char*>(words);
  while (count--) *destination++ = (char)value;
}

void CMemPool::SetMemory_(unsigned long* destination, unsigned long value, unsigned long count) {
  // count is in bytes and only count / 4 whole words are written, so 10 bytes write 2 words and
  // leave the last 2 bytes untouched.
  unsigned long words = count / 4;
  for (; words >= 4; words -= 4, destination += 4)
    destination[0] = destination[1] = destination[2] = destination[3] = value;
  while (words--) *destination++ = value;
}

void CMemPool::MemSet(char* destination, unsigned char value, unsigned long count) {
  SetMemory_(destination, value, count);
}

void CMemPool::MemSet(unsigned long* destination, unsigned long value, unsigned long count) {
  SetMemory_(destination, value, count);
}

void CMemPool::MemZero(void* destination, unsigned long count) { std::memset(destination, 0, count); }

void CMemPool::MemCopy(void* destination, const void* source, unsigned long count) {
  std::memmove(destination, source, count);
}

long CMemPool::MemCompare(const void* a, const void* b, unsigned long count) {
  int r = std::memcmp(a, b, count);
  // The sign of memcmp is narrowed to -1, 0 or 1.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// --- CMemPool: system memory and the host buffer suite ---

void* CMemPool::AllocateSys(unsigned long n) {
  void* p = CorvixWinMalloc(n);
  if (p) MemZero(p, n);
  return p;
}

void CMemPool::DisposeSys(void* p) { CorvixWinFree(p); }
void CMemPool::DisposeSysHard(void* p) { CorvixWinFree(p); }
unsigned long CMemPool::FreeTotalSys() { return ClampToULong(PhysicalMemory(true)); }
unsigned long CMemPool::FreeContiguousSys() { return ClampToULong(PhysicalMemory(true)); }

void CMemPool::SetBufferProcs(CBufferAllocProc alloc, CBufferLockProc lock, CBufferUnlockProc unlock,
                              CBufferFreeProc free, CBufferSpaceProc space) {
  // A null argument restores the default, so a procedure is never null when it is called.
  allocproc = alloc ? alloc : DefaultAllocProc;
  lockproc = lock ? lock : DefaultLockProc;
  unlockproc = unlock ? unlock : DefaultUnlockProc;
  freeproc = free ? free : DefaultFreeProc;
  spaceproc = space ? space : DefaultSpaceProc;
}

// Computed in 64 bits and clamped, so a machine with more than 2 GB gets a sane pool size.
long CMemPool::BufferSpace() {
  unsigned long long available = PhysicalMemory(true);
  unsigned long long host = spaceproc();
  unsigned long long larger = available > host ? available : host;
  return larger > 0x7FFFFFFFull ? 0x7FFFFFFF : (long)larger;
}

long CMemPool::BufferAllocate(unsigned long n, intptr_t& bufferId) {
  bufferId = 0;
  // A nonzero answer from the host is a failure: recovery is asked for n once, and only a full
  // recovery earns a retry.
  short answer = allocproc((long)n, &bufferId);
  if (answer != 0) {
    unsigned long amount = n;
    CallRecvProc(amount);
    if (amount != 0) return kErrOutOfMemory;
    answer = allocproc((long)n, &bufferId);
    if (answer != 0) return answer;
  }
  // Only a successful allocation is counted in used, which lowers Available for the pool's own
  // allocations.
  used += n;
  return kErrNone;
}

char* CMemPool::BufferLock(intptr_t bufferId) { return lockproc(bufferId, 1); }

char* CMemPool::BufferAllocLock(unsigned long n, intptr_t& bufferId) {
  if (BufferAllocate(n, bufferId) != kErrNone) return nullptr;
  char* p = BufferLock(bufferId);
  // A buffer that cannot be locked is given back and its bytes are taken off used again, so the
  // caller sees a plain failure with bufferId 0.
  if (!p) {
    used -= n;
    freeproc(bufferId);
    bufferId = 0;
  }
  return p;
}

void CMemPool::BufferUnlock(intptr_t bufferId) { unlockproc(bufferId); }

void CMemPool::BufferDispose(unsigned long n, intptr_t bufferId) {
  used -= n;
  freeproc(bufferId);
}

long CMemPool::BufferRecover(unsigned long n) {
  // Recovery runs on the data pool, and the answer is 1 as soon as anything was freed, not only
  // when the whole amount was.
  if (!data) return 0;
  unsigned long amount = n;
  data->CallRecvProc(amount);
  return amount < n ? 1 : 0;
}

// --- Owned-object guard ---

void DeleteOwnedObject_(SOwnedObject& guard) {
  // Does nothing without ownership or when either pointer level is null; the variable is cleared
  // after the delete, so a second call does nothing.
  if (!guard.owns || !guard.target || !*guard.target) return;
  delete *guard.target;
  *guard.target = nullptr;
}
