// Tag cache and read-ahead window of composite files (see CompositeFileCache.h).
#include "core/runtime/files/CompositeFileCache.h"

#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Tags, sorted by offset so that the tags a write touches are found by one binary search.

CCmTagCache::CCmTagCache() : rows(nullptr), count(0), capacity(0) {}

CCmTagCache::~CCmTagCache() { Clear(); }

// Binary search over the rows, which are kept sorted by offset: answers the first index whose
// offset is not below the one asked, or count when every row lies below it. With rows at 32, 64
// and 96, asking 64 gives 1 and asking 80 gives 2.
unsigned long CCmTagCache::LowerBound(unsigned long offset) const {
  unsigned long low = 0, high = count;
  while (low < high) {
    unsigned long middle = low + (high - low) / 2;
    if (rows[middle].offset < offset)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

bool CCmTagCache::Find(unsigned long offset, unsigned long& length, unsigned long& dataLength,
                       unsigned long& next) const {
  unsigned long i = LowerBound(offset);
  // Only a row starting exactly at offset matches. An offset inside a held tag's 12 bytes is not
  // found.
  if (i == count || rows[i].offset != offset) return false;
  length = rows[i].length;
  dataLength = rows[i].dataLength;
  next = rows[i].next;
  return true;
}

// Doubles the rows up to kMaxRows; a full cache at that size starts again empty.
bool CCmTagCache::MakeRoom() {
  if (count < capacity) return true;
  if (capacity >= kMaxRows) {
    count = 0;
    return true;
  }
  // Capacity goes 0, 256, 512 and so on, reaching kMaxRows after six doublings.
  unsigned long grown = capacity ? capacity * 2 : (unsigned long)kInitialRows;
  SRow* larger = static_cast<SRow*>(std::realloc(rows, grown * sizeof(SRow)));
  if (!larger) {
    count = 0;  // no memory to grow: start again empty in the rows there are
    // realloc leaves the old rows in place when it fails, so a cache that already had rows keeps
    // them. Only one that never had any answers false, and Put then stores nothing.
    return capacity != 0;
  }
  rows = larger;
  capacity = grown;
  return true;
}

void CCmTagCache::Put(unsigned long offset, unsigned long length, unsigned long dataLength, unsigned long next) {
  // Dropping every row that overlaps the new tag's 12 bytes also removes an old row at the same
  // offset, so no offset is held twice. An end that would wrap past 32 bits is held at the top
  // offset.
  Forget(offset, offset + kTagBytes < offset ? 0xFFFFFFFFul : offset + kTagBytes);
  // MakeRoom may empty the cache, so the insert position is searched only after it.
  if (!MakeRoom()) return;
  unsigned long i = LowerBound(offset);
  if (i < count) std::memmove(rows + i + 1, rows + i, (count - i) * sizeof(SRow));
  rows[i].offset = offset;
  rows[i].length = length;
  rows[i].dataLength = dataLength;
  rows[i].next = next;
  ++count;
}

void CCmTagCache::Forget(unsigned long begin, unsigned long end) {
  if (count == 0 || begin >= end) return;
  // A tag at o holds the bytes [o, o + 12): it meets [begin, end) when o + 12 > begin and o < end.
  unsigned long first = LowerBound(begin >= kTagBytes - 1 ? begin - (kTagBytes - 1) : 0);
  // The lower bound starts 11 bytes before begin. For [100, 110), the search starts at 89: a tag
  // at 89 covers byte 100, while one at 88 ends before it.
  unsigned long last = first;
  while (last < count && rows[last].offset < end) ++last;
  if (last == first) return;
  // Rows [first, last) go by sliding the tail down over them, which keeps the order.
  std::memmove(rows + first, rows + last, (count - last) * sizeof(SRow));
  count -= last - first;
}

void CCmTagCache::Clear() {
  std::free(rows);
  rows = nullptr;
  count = 0;
  capacity = 0;
}

// ---------------------------------------------------------------------------------------------
// Read-ahead window

CCmReadAhead::CCmReadAhead() : bytes(nullptr), start(0), length(0) {}

CCmReadAhead::~CCmReadAhead() { Clear(); }

unsigned long CCmReadAhead::Take(unsigned long offset, char* out, unsigned long count) const {
  // Nothing is copied when offset lies outside [start, start + length), including when the window
  // is empty. With start 1000, length 500, offset 1200 and count 400, held is 300 and 300 bytes
  // are copied.
  if (offset < start || offset - start >= length) return 0;
  unsigned long held = length - (offset - start);
  unsigned long n = count < held ? count : held;
  std::memcpy(out, bytes + (offset - start), n);
  return n;
}

char* CCmReadAhead::BeginFill() {
  // Emptying the window first means a fill that is never ended leaves nothing to take. The memory
  // is allocated once and then reused.
  length = 0;
  if (!bytes) bytes = static_cast<char*>(std::malloc(kSize));
  return bytes;
}

void CCmReadAhead::EndFill(unsigned long offset, unsigned long filled) {
  start = offset;
  length = filled;
}

void CCmReadAhead::Forget(unsigned long begin, unsigned long end) {
  // The sum is widened so that a window near the top of 32-bit offsets does not wrap.
  if (length && begin < end && begin < (unsigned long long)start + length && end > start) length = 0;
}

void CCmReadAhead::Clear() {
  std::free(bytes);
  bytes = nullptr;
  start = 0;
  length = 0;
}

// ---------------------------------------------------------------------------------------------
// Write-behind

CCmWriteBehind::CCmWriteBehind() : bytes(nullptr), start(0), length(0) {}

CCmWriteBehind::~CCmWriteBehind() { Clear(); }

unsigned long CCmWriteBehind::Add(unsigned long offset, const char* data, unsigned long count) {
  // Only bytes that go on exactly at End() are taken. Anything else answers 0 and must be written
  // some other way.
  if (length && offset != End()) return 0;
  if (!bytes) bytes = static_cast<char*>(std::malloc(kSize));
  if (!bytes) return 0;
  if (!length) start = offset;
  // Takes what fits. With 200000 held and 100000 offered, 62144 are taken.
  unsigned long n = count < kSize - length ? count : kSize - length;
  std::memcpy(bytes + length, data, n);
  length += n;
  return n;
}

unsigned long CCmWriteBehind::AlignedLength() const {
  unsigned long long boundary = End() / kAlign * kAlign;
  // With start 60000 and length 20000, the boundary is 65536, so 5536 bytes are returned. With
  // start 70000 and length 1000, no boundary lies past start, so all 1000 are returned.
  return boundary > start ? (unsigned long)(boundary - start) : length;
}

void CCmWriteBehind::Drop(unsigned long count) {
  if (count >= length) {
    length = 0;
    return;
  }
  // The bytes not yet written move to the front, and start advances by the same count.
  std::memmove(bytes, bytes + count, length - count);
  start += count;
  length -= count;
}

void CCmWriteBehind::Clear() {
  std::free(bytes);
  bytes = nullptr;
  start = 0;
  length = 0;
}
