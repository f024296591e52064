// Composite files: placing entry data in chains of blocks (allocation from the free list with
// splitting and appending, freeing, the lazy optimisation of the free list), whole and partial
// transfers, and Rebuild.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/status/CorvixStatus.h"

// ---------------------------------------------------------------------------------------------
// Chain walks

// The file's size is asked when the file is opened and after a failed resize, and otherwise kept
// by ResizeFile, through which every change of the size goes; statistics and the optimisation of
// the free list ask again anyway.
long CCmFile::BeginWalk(SChainBounds& bounds, unsigned char askFileSize) {
  if (askFileSize || !fileSize) {
    long status = AskFileSize();
    if (status) return status;
  }
  bounds.fileSize = fileSize;
  // Every block holds at least its tag, so no chain has more blocks than this.
  bounds.blocksLeft = bounds.fileSize > kFirstBlockOffset ? (bounds.fileSize - kFirstBlockOffset) / kTagSize : 0;
  return kErrNone;
}

long CCmFile::ResizeFile(unsigned long size) {
  long status = kErrNone;
  if (fileSize && size > fileSize) {
    // Growing: the new space is zeros. On disk the file grows as it is written, which appends in
    // order (a file extended ahead of its writes takes up to twice as long to write and to read
    // back), or when SettleSize is called before anything looks at the new space unwritten.
  } else {
    status = SettleSize();  // nothing held back may land beyond the new end
    if (status) {
      fileSize = 0;
      return status;
    }
    // Tags and read-ahead bytes that the cut takes away go too.
    tags.Forget(size, 0xFFFFFFFFul);
    readAhead.Forget(size, 0xFFFFFFFFul);
    status = CFile::SetSize(size);  // leaves the pointer at the new end
    position = size;
    positionKnown = status == kErrNone;
    diskSize = size;
  }
  if (status) {
    fileSize = 0;  // unknown: asked again by the next walk
    return status;
  }
  if (size > fileSize) spaceAvailable -= std::min<unsigned long long>(spaceAvailable, size - fileSize);
  fileSize = size;
  return kErrNone;
}

// Reads the tag of the next block of a chain; the block must lie inside the file past the
// header, its data must fit its length, and the chain must not be longer than the file allows.
long CCmFile::ReadChainTag(unsigned long offset, STag& tag, SChainBounds& bounds, unsigned long ahead) {
  if (bounds.blocksLeft == 0) return kErrDamagedCompositeFile;
  --bounds.blocksLeft;
  if (offset < kFirstBlockOffset || offset > bounds.fileSize || bounds.fileSize - offset < kTagSize)
    return kErrDamagedCompositeFile;
  long status = LoadTag(offset, tag, ahead);
  if (status) return status;
  if (tag.length < kTagSize || tag.length > bounds.fileSize - offset || tag.dataLength > tag.length - kTagSize)
    return kErrDamagedCompositeFile;
  return kErrNone;
}

long CCmFile::NavigateE(const SEntry& slot, unsigned long& blocks, unsigned long& dataBytes,
                        unsigned long& totalBytes) {
  blocks = 0;
  dataBytes = 0;
  totalBytes = 0;
  SChainBounds bounds;
  long status = BeginWalk(bounds, 1);
  for (unsigned long offset = slot.first; !status && offset;) {
    STag tag;
    status = ReadChainTag(offset, tag, bounds);
    if (status) break;
    ++blocks;
    dataBytes += tag.dataLength;  // both sums stay below the file size: the walk is bounded
    totalBytes += tag.length;
    offset = tag.next;
  }
  return status;
}

// The volume must have more than bytes + kDiskMargin free. A reading younger than
// kSpaceReadingLifetime that shows enough is reused (less what this file has grown by since);
// any other answer comes from the volume itself.
long CCmFile::EnoughSpaceOnDisk(unsigned long bytes) {
  const unsigned long long needed = (unsigned long long)bytes + kDiskMargin;
  const unsigned long now = GetTickCount();
  if (!spaceKnown || now - spaceReadAt >= kSpaceReadingLifetime || spaceAvailable <= needed) {
    unsigned long available = 0;
    long status = FreeSpaceOnVolume(available, 1);
    if (status) {
      spaceKnown = 0;
      return status;
    }
    spaceAvailable = available;
    spaceReadAt = now;
    spaceKnown = 1;
  }
  return spaceAvailable > needed ? kErrNone : kErrDiskFull;
}

// ---------------------------------------------------------------------------------------------
// Allocating and freeing

long CCmFile::AllocateE(SEntry& slot, unsigned long size) {
  if (size == slot.size) return kErrNone;
  unsigned long freeBytes = directory.freeEntry.size;
  if (size > slot.size && size - slot.size > freeBytes) {
    long status = EnoughSpaceOnDisk(size - slot.size - freeBytes);
    if (status) return status;
  }
  long status = FreeE(slot);
  if (status) return status;
  slot.used = 1;
  slot.size = size;
  slot.first = 0;
  directoryChanged = 1;
  if (size == 0) return kErrNone;
  status = OptimizeEFree();
  if (status) {
    slot.size = 0;
    return status;
  }
  return PlaceE(slot);
}

// Gives the used, empty slot its storage: the lowest free blocks first, splitting the last one
// when it would waste more than kMaxSlack bytes; what the free list cannot hold goes into one
// new block at the end of the file.
long CCmFile::PlaceE(SEntry& slot) {
  SEntry& freeList = directory.freeEntry;
  SChainBounds bounds;
  long status = BeginWalk(bounds, 0);  // the size is kept exact by every change made here
  if (status) return status;
  const unsigned long end = bounds.fileSize;
  unsigned long remaining = slot.size;
  slot.first = freeList.size ? freeList.first : end;

  unsigned long last = 0, lastTake = 0;
  STag lastTag = {0, 0, 0};
  while (remaining && freeList.size) {
    if (!freeList.first) return kErrDamagedCompositeFile;  // free bytes without free blocks
    STag tag;
    status = ReadChainTag(freeList.first, tag, bounds);
    if (status) return status;
    unsigned long take = std::min(tag.dataLength, remaining);
    if (take > freeList.size) return kErrDamagedCompositeFile;
    remaining -= take;
    freeList.size -= take;
    last = freeList.first;
    lastTag = tag;
    lastTake = take;
    freeList.first = tag.next;
  }

  if (freeList.size == 0) {
    freeList.first = 0;
    if (!remaining) {
      // The last free block went whole: its tag already ends the chain in a sound file.
      if (last && (lastTag.next || lastTag.dataLength != lastTake)) {
        lastTag.dataLength = lastTake;
        lastTag.next = 0;
        return WriteTag(last, lastTag);
      }
      return kErrNone;
    }
    unsigned long blockLength, newEnd;
    if (!CorvixSizeSum(remaining, kTagSize, blockLength) || !CorvixSizeSum(end, blockLength, newEnd))
      return kErrInvalidSize;  // offsets are 32 bits
    status = ResizeFile(newEnd);
    if (status) return status;
    if (last) {
      lastTag.dataLength = lastTake;
      lastTag.next = end;
      status = WriteTag(last, lastTag);
      if (status) return status;
    }
    STag appended = {blockLength, remaining, 0};
    return WriteTag(end, appended);
  }

  unsigned long leftover = lastTag.dataLength - lastTake;
  if (leftover > kMaxSlack) {
    unsigned long split = last + kTagSize + lastTake;
    STag rest = {leftover, leftover - kTagSize, lastTag.next};
    status = WriteTag(split, rest);
    if (status) return status;
    freeList.first = split;
    freeList.size -= kTagSize;
    lastTag.length = lastTake + kTagSize;
  } else {
    freeList.size -= leftover;  // kept as slack in the entry's block
  }
  lastTag.dataLength = lastTake;
  lastTag.next = 0;
  return WriteTag(last, lastTag);
}

long CCmFile::FreeE(SEntry& slot) {
  if (!slot.used) return kErrDamagedCompositeFile;
  if (slot.size && slot.first) {
    SChainBounds bounds;
    long status = BeginWalk(bounds, 0);
    if (status) return status;
    unsigned long freed = 0;
    for (unsigned long offset = slot.first;;) {
      STag tag;
      status = ReadChainTag(offset, tag, bounds);
      if (status) return status;
      unsigned long next = tag.next;
      tag.dataLength = tag.length - kTagSize;
      if (!next) tag.next = directory.freeEntry.first;  // the chain joins the front of the free list
      status = WriteTag(offset, tag);
      if (status) return status;
      freed += tag.dataLength;  // bounded by the file size
      if (!next) break;
      offset = next;
    }
    if (!CorvixSizeSum(directory.freeEntry.size, freed, directory.freeEntry.size)) return kErrDamagedCompositeFile;
    directory.freeEntry.first = slot.first;
    freeListChanged = 1;
  }
  std::memset(&slot, 0, sizeof slot);
  directoryChanged = 1;
  return kErrNone;
}

// ---------------------------------------------------------------------------------------------
// Optimising the free list: sort by offset, merge neighbours, give a free tail back to the file
// system.

namespace {

typedef CCmFile::SBlockRun SRun;

bool RunBefore(const SRun& a, const SRun& b) { return a.offset < b.offset; }

// Sorts the runs by offset and merges those that touch, in place; answers the number of merged
// runs, or 0 for overlapping blocks (a block met twice, or two that share bytes).
unsigned long SortAndMergeRuns(SRun* runs, unsigned long n) {
  std::sort(runs, runs + n, RunBefore);
  unsigned long merged = 0;
  for (unsigned long i = 0; i < n; ++i) {
    if (merged) {
      SRun& previous = runs[merged - 1];
      unsigned long previousEnd = previous.offset + previous.length;  // inside the file: no wrap
      if (previousEnd > runs[i].offset) return 0;
      if (previousEnd == runs[i].offset) {
        previous.length += runs[i].length;
        continue;
      }
    }
    runs[merged++] = runs[i];
  }
  return merged;
}

// Tags read by the walk over the whole file bring the bytes behind them along: where blocks lie
// in order, the next tags then come from memory, and reading a page costs about as much as
// reading one tag.
const unsigned long kWalkAhead = 4096;

// Appends one run. A walk may meet hundreds of thousands of blocks: the table doubles when it is
// full, where growing by its own step would copy it once per step.
bool AppendRun(CDynTable<SRun>& runs, const SRun& run) {
  if (runs.Count() == runs.Capacity()) runs.Reserve(2 * runs.Count());  // else the step, below
  return runs.InsertEntries(&run, 1) != 0;
}

}  // namespace

long CCmFile::OptimizeEFree() {
  if (!freeListChanged || directory.freeEntry.size == 0) {
    freeListChanged = 0;
    return kErrNone;
  }
  SChainBounds bounds;
  CDynTable<SRun> runs(CDynParms(128, 128));
  unsigned long dataBytes = 0;
  long status = BeginWalk(bounds, 1);
  if (!status) status = CollectChain(directory.freeEntry.first, kAnyAmount, 0, bounds, runs, dataBytes);
  if (status) return status;
  unsigned long n = runs.Count();
  if (n == 0) return kErrDamagedCompositeFile;  // free bytes without free blocks
  n = SortAndMergeRuns(runs.Entry(0), n);
  if (n == 0) return kErrDamagedCompositeFile;

  // A run that ends the file is cut off the file.
  const SRun& tail = *runs.Entry(n - 1);
  if (tail.offset + tail.length == bounds.fileSize) {
    status = ResizeFile(tail.offset);
    if (status) return status;
    --n;
  }
  unsigned long total = 0;
  for (unsigned long i = 0; i < n; ++i) {
    const SRun& run = *runs.Entry(i);
    STag tag = {run.length, run.length - kTagSize, i + 1 < n ? runs.Entry(i + 1)->offset : 0};
    status = WriteTag(run.offset, tag);
    if (status) return status;
    total += tag.dataLength;
  }
  directory.freeEntry.first = n ? runs.Entry(0)->offset : 0;
  directory.freeEntry.size = total;
  freeListChanged = 0;
  directoryChanged = 1;
  return kErrNone;
}

// Adds the blocks of the chain from first to runs and answers in dataBytes the data they hold; each
// tag is read with ahead bytes behind it. A chain that holds more than limit bytes is damaged: a
// loop through blocks with data ends there at once instead of at the walk's bound.
long CCmFile::CollectChain(unsigned long first, unsigned long limit, unsigned long ahead, SChainBounds& bounds,
                           CDynTable<SRun>& runs, unsigned long& dataBytes) {
  if (!runs.IsValid()) return kErrOutOfMemory;
  dataBytes = 0;
  for (unsigned long offset = first; offset;) {
    STag tag;
    long status = ReadChainTag(offset, tag, bounds, ahead);
    if (status) return status;
    if (tag.dataLength > limit - dataBytes) return kErrDamagedCompositeFile;
    dataBytes += tag.dataLength;
    if (!AppendRun(runs, SRun{offset, tag.length})) return kErrOutOfMemory;
    offset = tag.next;
  }
  return kErrNone;
}

// Before a file is written to, every chain that a write follows (the directory's, the free
// list's, and that of every entry with data) is walked, all within one bound. A block in two
// chains or twice in one, blocks that share bytes, a chain holding more data than its slot says,
// or free bytes that the free list does not hold would make allocation hand out bytes that
// something else still holds, and the file would be damaged further by each write: such a file
// is refused. The walk costs in proportion to the blocks, and the check of the runs a sort.
long CCmFile::CheckChains() {
  SChainBounds bounds;
  CDynTable<SRun> runs(CDynParms(128, 128));
  unsigned long held = 0;
  const SEntry& freeList = directory.freeEntry;
  long status = BeginWalk(bounds, 0);
  if (!status) status = CollectChain(freeList.first, freeList.size, kWalkAhead, bounds, runs, held);
  if (status) return status;
  if (held != freeList.size) return kErrDamagedCompositeFile;
  status = CollectChain(directory.dirEntry.first, directory.dirEntry.size, kWalkAhead, bounds, runs, held);
  for (unsigned long i = 0; !status && i < table->Count(); ++i) {
    const SEntry& slot = *table->Entry(i);
    if (slot.used && slot.size) status = CollectChain(slot.first, slot.size, kWalkAhead, bounds, runs, held);
  }
  if (status) return status;
  const unsigned long n = runs.Count();
  if (n && SortAndMergeRuns(runs.Entry(0), n) == 0) return kErrDamagedCompositeFile;
  return kErrNone;
}

// ---------------------------------------------------------------------------------------------
// Transfers

long CCmFile::TransferData(unsigned long offset, char* buffer, unsigned long count, unsigned char write) {
  return write ? WriteAt(offset, buffer, count) : ReadAt(offset, buffer, count, 0);
}

namespace {

// The data a whole read expects in a block, read with its tag in one call when it is small
// enough that copying it out of the read-ahead window costs less than a second call.
unsigned long DataAhead(unsigned char write, unsigned long remaining) {
  return !write && remaining <= CCmReadAhead::kSize / 2 ? remaining : 0;
}

}  // namespace

// The whole entry: every block's data in turn; the chain must hold exactly the slot's size.
long CCmFile::TransferE(const SEntry& slot, char* buffer, unsigned char write) {
  if (!slot.first) return slot.size ? kErrDamagedData : kErrNone;
  SChainBounds bounds;
  long status = BeginWalk(bounds, 0);
  if (status) return status;
  unsigned long total = 0;
  for (unsigned long offset = slot.first; offset;) {
    STag tag;
    status = ReadChainTag(offset, tag, bounds, DataAhead(write, slot.size - total));
    if (status) return status;
    if (tag.dataLength > slot.size - total) return kErrDamagedData;
    status = TransferData(offset + kTagSize, buffer + total, tag.dataLength, write);
    if (status) return status;
    total += tag.dataLength;
    offset = tag.next;
  }
  return total == slot.size ? kErrNone : kErrDamagedData;
}

long CCmFile::TransferEPartial(const SEntry& slot, char* buffer, unsigned long offset, unsigned long count,
                               unsigned char write) {
  if (count > slot.size || offset > slot.size - count) return kErrGeneric;
  if (!slot.first || count == 0) return kErrNone;
  SChainBounds bounds;
  long status = BeginWalk(bounds, 0);
  if (status) return status;
  // Find the block whose data holds offset.
  unsigned long block = slot.first, blockStart = 0;
  STag tag;
  for (;;) {
    status = ReadChainTag(block, tag, bounds);
    if (status) return status;
    if (offset - blockStart < tag.dataLength) break;
    blockStart += tag.dataLength;
    if (!tag.next) return kErrDamagedData;
    block = tag.next;
  }
  unsigned long skip = offset - blockStart, done = 0;
  while (!status) {
    unsigned long n = std::min(count - done, tag.dataLength - skip);
    status = TransferData(block + kTagSize + skip, buffer + done, n, write);
    if (status) break;
    done += n;
    if (done == count) break;
    if (!tag.next) return kErrDamagedData;
    block = tag.next;
    status = ReadChainTag(block, tag, bounds, DataAhead(write, count - done));
    skip = 0;
  }
  return status;
}

long CCmFile::ReadE(const SEntry& slot, char* buffer) { return TransferE(slot, buffer, 0); }

long CCmFile::WriteE(const SEntry& slot, const char* buffer) {
  return TransferE(slot, const_cast<char*>(buffer), 1);  // only read from when writing
}

long CCmFile::ReadEPartial(const SEntry& slot, char* buffer, unsigned long offset, unsigned long count) {
  return TransferEPartial(slot, buffer, offset, count, 0);
}

long CCmFile::WriteEPartial(const SEntry& slot, const char* buffer, unsigned long offset, unsigned long count) {
  return TransferEPartial(slot, const_cast<char*>(buffer), offset, count, 1);
}

// ---------------------------------------------------------------------------------------------
// Public entry operations

long CCmFile::AllocateEntry(unsigned long index, unsigned long size) {
  long status = CheckEntryIndex(index);
  return status ? status : AllocateE(*table->Entry(index), size);
}

long CCmFile::ReadEntry(unsigned long index, char* buffer) {
  long status = CheckEntryIndex(index);
  return status ? status : ReadE(*table->Entry(index), buffer);
}

long CCmFile::ReadEntry(unsigned long index, CMemBlock& block) {
  long status = CheckEntryIndex(index);
  if (status) return status;
  if (table->Entry(index)->size > block.Size()) return kErrBufferSize;
  return ReadE(*table->Entry(index), block.Get());
}

long CCmFile::ReadEntry_(unsigned long index, CMemBlock& block) {
  long status = CheckEntryIndex(index);
  if (status) return status;
  if (table->Entry(index)->size > block.Size_()) return kErrBufferSize;
  return ReadE(*table->Entry(index), block.Get_());
}

long CCmFile::ReadEntryPartial(unsigned long index, char* buffer, unsigned long offset, unsigned long count) {
  long status = CheckEntryIndex(index);
  return status ? status : ReadEPartial(*table->Entry(index), buffer, offset, count);
}

long CCmFile::ReadEntryPartial(unsigned long index, CMemBlock& block, unsigned long offset, unsigned long count) {
  long status = CheckEntryIndex(index);
  if (status) return status;
  if (count > block.Size()) return kErrBufferSize;
  return ReadEPartial(*table->Entry(index), block.Get(), offset, count);
}

long CCmFile::ReadEntryPartial_(unsigned long index, CMemBlock& block, unsigned long offset, unsigned long count) {
  long status = CheckEntryIndex(index);
  if (status) return status;
  if (count > block.Size_()) return kErrBufferSize;
  return ReadEPartial(*table->Entry(index), block.Get_(), offset, count);
}

long CCmFile::WriteEntry(unsigned long index, const char* buffer) {
  long status = CheckEntryIndex(index);
  return status ? status : WriteE(*table->Entry(index), buffer);
}

long CCmFile::WriteEntry(unsigned long index, const CMemBlock& block) {
  long status = CheckEntryIndex(index);
  if (status) return status;
  if (table->Entry(index)->size > block.Size()) return kErrBufferSize;
  return WriteE(*table->Entry(index), block.Get());
}

long CCmFile::WriteEntry_(unsigned long index, const CMemBlock& block) {
  long status = CheckEntryIndex(index);
  if (status) return status;
  if (table->Entry(index)->size > block.Size_()) return kErrBufferSize;
  return WriteE(*table->Entry(index), block.Get_());
}

long CCmFile::WriteEntryPartial(unsigned long index, const char* buffer, unsigned long offset,
                                unsigned long count) {
  long status = CheckEntryIndex(index);
  return status ? status : WriteEPartial(*table->Entry(index), buffer, offset, count);
}

long CCmFile::WriteEntryPartial(unsigned long index, const CMemBlock& block, unsigned long offset,
                                unsigned long count) {
  long status = CheckEntryIndex(index);
  if (status) return status;
  if (count > block.Size()) return kErrBufferSize;
  return WriteEPartial(*table->Entry(index), block.Get(), offset, count);
}

long CCmFile::WriteEntryPartial_(unsigned long index, const CMemBlock& block, unsigned long offset,
                                 unsigned long count) {
  long status = CheckEntryIndex(index);
  if (status) return status;
  if (count > block.Size_()) return kErrBufferSize;
  return WriteEPartial(*table->Entry(index), block.Get_(), offset, count);
}

// ---------------------------------------------------------------------------------------------
// Rebuild

namespace {

unsigned long RebuildBufferSize(unsigned long requested) {
  if (requested == 0) return CCmFile::kRebuildDefaultBuffer;
  return requested < CCmFile::kRebuildMinimumBuffer ? (unsigned long)CCmFile::kRebuildMinimumBuffer : requested;
}

// A progress level of the installed procedures, ended when the rebuild leaves its copy loop,
// whichever way.
class CProgressLevel {
 public:
  CProgressLevel(const CCmFile::SProgressProcs& procs, unsigned long steps)
      : procs(procs), level(procs.begin ? procs.begin(steps) : nullptr) {}
  ~CProgressLevel() {
    if (level) procs.end(level);
  }
  CProgressLevel(const CProgressLevel&) = delete;
  CProgressLevel& operator=(const CProgressLevel&) = delete;
  // Procedures are installed but could not make a level.
  bool Failed() const { return procs.begin && !level; }
  void Advance() {
    if (level) procs.advance(level);
  }

 private:
  const CCmFile::SProgressProcs procs;
  void* level;
};

}  // namespace

CCmFile::SProgressProcs CCmFile::progressProcs = {nullptr, nullptr, nullptr};

long CCmFile::Rebuild(const char* format, unsigned long bufferSize) {
  if (IsOpen()) return kErrInUse;
  unsigned char readOnly = 0;
  long status = IsReadOnly(readOnly, 1);
  if (status) return status;
  if (readOnly) return kErrPermission;
  // The file the rebuild works on is the end of the redirect chain; the copy is made beside it.
  FSSpec target;
  status = ResolveRef(target);
  if (status) return status;
  CFileSp original;
  original.Set_(target);
  CFileSp temporary;
  status = CFileSp::MakeTemporarySpecSimilarTo(original, temporary);
  if (status) return status;
  bufferSize = RebuildBufferSize(bufferSize);

  status = Open(kPermReadWrite, nullptr);
  if (status) return status;
  CCmFile* copy = new CCmFile(temporary);
  if (!copy) {
    (void)Close();
    return kErrOutOfMemory;
  }
  unsigned char created = 0;
  status = RebuildInto(*copy, format, bufferSize, created);
  long copyClosed = copy->IsOpen() ? copy->Close() : kErrNone;
  long thisClosed = Close();
  if (!status) status = copyClosed ? copyClosed : thisClosed;
  if (!status) status = CFile::Exchange(original, temporary);
  // Only a file this rebuild created is ever deleted, always by its own path.
  if (status) {
    if (created) (void)copy->CFile::Delete(0);
    delete copy;
    return status;
  }
  delete copy;
  CFile old(temporary);  // the old data now lies under the temporary name
  return old.Delete(0);
}

// Steps of Rebuild with this file open: the space check, the new file and the copy of every used
// entry to the same index of the new file.
long CCmFile::RebuildInto(CCmFile& copy, const char* format, unsigned long bufferSize, unsigned char& created) {
  SInfo info;
  long status = GetInfo(info);
  if (status) return status;
  unsigned long size = 0;
  status = GetSize(size);
  if (status) return status;
  unsigned long available = 0;
  status = FreeSpaceOnVolume(available, 1);
  if (status) return status;
  unsigned long long needed = (unsigned long long)(size - std::min(size, info.free.totalBytes)) + kRebuildDiskMargin;
  if ((unsigned long long)available <= needed) return kErrDiskFull;

  char ownFormat[kFormatNameSize];
  if (!format) {
    status = GetFormat(ownFormat);
    if (status) return status;
    format = ownFormat;
  }
  status = copy.Create(CDynParms(directory.capacity, directory.grow), nullptr, nullptr, format);
  if (status) return status;
  created = 1;
  status = copy.OpenFile(kPermReadWrite, nullptr, 0);
  if (status) return status;

  CProgressLevel progress(progressProcs, directory.capacity);
  if (progress.Failed()) return kErrOutOfMemory;
  for (unsigned long index = 0; index < directory.capacity; ++index) {
    status = CopyEntryTo(copy, index, bufferSize);
    if (status) return status;
    progress.Advance();
  }
  return kErrNone;
}

// The entry's chain must hold exactly its size before anything is given to the copy: a partial
// read of a slot without blocks reads nothing and answers success, and the copy would take the
// size on trust.
long CCmFile::CopyEntryTo(CCmFile& copy, unsigned long index, unsigned long bufferSize) {
  const SEntry& slot = *table->Entry(index);
  if (!slot.used) return kErrNone;
  unsigned long size = slot.size;
  unsigned long blocks = 0, held = 0, total = 0;
  long status = NavigateE(slot, blocks, held, total);
  if (status) return status;
  if (held != size) return kErrDamagedData;
  CMemBlock buffer(std::min(bufferSize, size), CMemPool::Data());
  if (!buffer.IsValid()) return kErrOutOfMemory;
  status = copy.UseEntry(index);
  if (!status) status = copy.AllocateEntry(index, size);
  for (unsigned long offset = 0; !status && offset < size;) {
    unsigned long n = std::min(buffer.Size(), size - offset);
    status = ReadEPartial(slot, buffer.Get(), offset, n);
    if (!status) status = copy.WriteEntryPartial(index, buffer.Get(), offset, n);
    offset += n;
  }
  return status;
}
