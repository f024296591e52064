// Composite files: the stored format, the directory and the operations that create, open, check,
// flush and close a file and manage its slots. Entry data (allocation, transfers, freeing,
// rebuilding) is in CompositeFileIO.cpp.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"

const char CCmFile::kIdentify[] = "Qelv composite file, format 9\r\nEntries in block chains.\r\n\x1A";
const char CCmFile::kIdentify2[] = "Qelv composite file, format 7\r\nEntries in block chains.\r\n\x1A";
const char CCmFile::kIdentify3[] = "Qelv composite file, format 5\r\nEntries in block chains.\r\n\x1A";
const char CCmFile::kDefaultFormat[] = "Generic Composite File";

namespace {

// Stored records. Their words hold big-endian bytes (CorvixGetBE32_ and CorvixPutBE32_).
struct SHeaderRecord {
  char banner[CCmFile::kBannerSize];
  char format[CCmFile::kFormatNameSize];
  uint32_t tagCode;
  uint32_t keyCode;
  uint8_t reserved[32];
};
static_assert(sizeof(SHeaderRecord) == CCmFile::kHeaderSize, "the header is 584 bytes");

struct SSlotRecord {
  uint8_t used;
  uint8_t pad[3];
  uint32_t size;
  uint32_t first;
};
static_assert(sizeof(SSlotRecord) == CCmFile::kEntrySize, "a slot is 12 bytes");

struct SDirectoryRecord {
  SSlotRecord dirEntry;
  SSlotRecord freeEntry;
  uint32_t capacity;
  uint32_t count;
  uint32_t grow;
  uint32_t reserved[9];
};
static_assert(sizeof(SDirectoryRecord) == CCmFile::kDirectorySize, "the directory block is 72 bytes");
static_assert(CCmFile::kDirectoryOffset + CCmFile::kDirectorySize == CCmFile::kFirstBlockOffset,
              "blocks start right after the directory block");

struct STagRecord {
  uint32_t length;
  uint32_t dataLength;
  uint32_t next;
};
static_assert(sizeof(STagRecord) == CCmFile::kTagSize, "a block tag is 12 bytes");

// The in-memory slot is written to disk as it is held (after swapping), so it must have the
// stored slot's layout.
static_assert(offsetof(CCmFile::SEntry, size) == offsetof(SSlotRecord, size), "slot layout");
static_assert(offsetof(CCmFile::SEntry, first) == offsetof(SSlotRecord, first), "slot layout");

void SlotToRecord(const CCmFile::SEntry& slot, SSlotRecord& record) {
  record.used = slot.used;
  std::memcpy(record.pad, slot.pad, sizeof record.pad);
  CorvixPutBE32_(&record.size, slot.size);
  CorvixPutBE32_(&record.first, slot.first);
}

void SlotFromRecord(const SSlotRecord& record, CCmFile::SEntry& slot) {
  slot.used = record.used;
  std::memcpy(slot.pad, record.pad, sizeof slot.pad);
  slot.size = CorvixGetBE32_(&record.size);
  slot.first = CorvixGetBE32_(&record.first);
}

// The banner's text up to its NUL must equal one of the three versions.
bool KnownBanner(const char* banner) {
  if (std::memchr(banner, 0, CCmFile::kBannerSize) == nullptr) return false;
  return std::strcmp(banner, CCmFile::kIdentify) == 0 || std::strcmp(banner, CCmFile::kIdentify2) == 0 ||
         std::strcmp(banner, CCmFile::kIdentify3) == 0;
}

unsigned long StoredNameLength(const char* stored) {
  unsigned long n = 0;
  while (n < CCmFile::kFormatNameSize && stored[n]) ++n;
  return n;
}

bool StoredNameEquals(const char* stored, const char* name) {
  unsigned long length = StoredNameLength(stored);
  return std::strlen(name) == length && std::memcmp(stored, name, length) == 0;
}

bool FormatNameFits(const char* format) {
  return !format || std::strlen(format) < CCmFile::kFormatNameSize;
}

// Whether every entry of a directory just read fits a file of fileSize bytes: each used entry's
// first block lies inside the file, and the data of all chains (directory, free list and
// entries, a tag at least for each) fits the room behind the header, as chains never share a
// block. An entry that claims more would have a rebuild copy bytes that the file does not hold.
bool EntriesFitTheFile(const CCmFile::SDirectory& directory, const CDynTable<CCmFile::SEntry>& table,
                       unsigned long fileSize) {
  const unsigned long long room = fileSize - CCmFile::kFirstBlockOffset;
  unsigned long long taken =
      (unsigned long long)directory.dirEntry.size + CCmFile::kTagSize + directory.freeEntry.size;
  for (unsigned long i = 0; i < table.Count(); ++i) {
    const CCmFile::SEntry& slot = *table.Entry(i);
    if (!slot.used || !slot.size) continue;
    if (slot.first && (slot.first < CCmFile::kFirstBlockOffset || slot.first > fileSize - CCmFile::kTagSize))
      return false;
    taken += (unsigned long long)slot.size + CCmFile::kTagSize;
  }
  return taken <= room;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

CCmFile::CCmFile(const CFileSp& fsp)
    : CFile(fsp), table(nullptr), freeListChanged(0), directoryChanged(0), fileSize(0), diskSize(0), spaceAvailable(0),
      spaceReadAt(0), spaceKnown(0), position(0), positionKnown(0), readEnd(0), readRun(0) {
  std::memset(&directory, 0, sizeof directory);
}

CCmFile::CCmFile(const CCmFile& other) : CFile() {
  (void)other;
  CORVIX_ILLEGAL_COPY(CCmFile);
}

CCmFile& CCmFile::operator=(const CCmFile&) {
  CORVIX_ILLEGAL_ASSIGN(CCmFile);
  return *this;
}

CCmFile::~CCmFile() {
  if (IsOpen()) (void)Close();
  DiscardDirectory();
}

// ---------------------------------------------------------------------------------------------
// Small helpers

long CCmFile::ValidateOpen() const {
  if (!IsOpen()) return kErrUnexpectedStatus;
  if (!table) return kErrGeneric;
  return kErrNone;
}

long CCmFile::CheckEntryIndex(unsigned long index) const {
  long status = ValidateOpen();
  if (status) return status;
  return index < directory.capacity ? kErrNone : kErrGeneric;
}

void CCmFile::DiscardDirectory() {
  delete table;
  table = nullptr;
  std::memset(&directory, 0, sizeof directory);
  freeListChanged = 0;
  directoryChanged = 0;
  fileSize = 0;
  diskSize = 0;
  spaceKnown = 0;
  ForgetBytes();
}

// ---------------------------------------------------------------------------------------------
// Input and output. Every transfer of this class goes through ReadAt and WriteAt, which keep the
// file pointer, the tag cache and the read-ahead window true to the disk.

void CCmFile::ForgetBytes() {
  tags.Clear();
  readAhead.Clear();
  writeBehind.Clear();
  positionKnown = 0;
  readEnd = 0;
  readRun = 0;
}

// Offsets are unsigned 32-bit words (files up to 4 GB) while SetFilePos takes a signed long:
// offsets beyond 2 GB are reached in steps from the largest positive one.
long CCmFile::Seek(unsigned long offset) {
  if (positionKnown && position == offset) return kErrNone;
  const unsigned long kLargestStep = 0x7FFFFFFFul;
  unsigned long step = std::min(offset, kLargestStep);
  long status = CFile::SetFilePos(kPosStart, (long)step);
  for (unsigned long done = step; !status && done < offset; done += step) {
    step = std::min(offset - done, kLargestStep);
    status = CFile::SetFilePos(kPosCurrent, (long)step);
  }
  position = offset;
  positionKnown = status == kErrNone;
  return status;
}

// Reads count bytes at offset, end of file being an error. A read smaller than the read-ahead
// window fills the window instead when more is expected behind it: ahead bytes that the caller
// names (the data behind a tag), or, when reads go on from where the last one ended, as many
// bytes again as the run of such reads has read so far (so a walk along a file soon reads whole
// windows, while a lone tag and its data read little more than they need).
long CCmFile::ReadAt(unsigned long offset, char* buffer, unsigned long count, unsigned long ahead) {
  if (count == 0) return kErrNone;
  const unsigned char goesOn = offset == readEnd;
  // The run counts at most a window's worth: it only decides how far ahead to read.
  readRun = goesOn ? (unsigned long)std::min<unsigned long long>((unsigned long long)readRun + count,
                                                                 CCmReadAhead::kSize)
                   : count;
  readEnd = offset + count;
  unsigned long held = readAhead.Take(offset, buffer, count);
  if (held == count) return kErrNone;
  offset += held;
  buffer += held;
  count -= held;
  if (goesOn || held) ahead = std::max(ahead, readRun);
  const unsigned char throughWindow = count < CCmReadAhead::kSize && ahead;
  const unsigned long long span =
      throughWindow ? std::min<unsigned long long>((unsigned long long)count + ahead, CCmReadAhead::kSize) : count;
  long status = PrepareRead(offset, count, span);
  if (status) return status;
  if (throughWindow) return ReadThroughWindow(offset, buffer, count, ahead);
  status = Seek(offset);
  if (status) return status;
  status = CFile::Read(count, buffer, 1);
  position += count;
  if (status) positionKnown = 0;
  return status;
}

// Before span bytes are read from the disk at offset, of which count are wanted: bytes held back
// that the span meets are written, and when the wanted bytes reach into the part of a grown file
// that is not on disk yet, the disk is brought to the file's size.
long CCmFile::PrepareRead(unsigned long offset, unsigned long count, unsigned long long span) {
  if (writeBehind.Length() && offset < writeBehind.End() && offset + span > writeBehind.Start()) {
    long status = WriteHeld(writeBehind.Length());
    if (status) return status;
  }
  if (diskSize < fileSize && (unsigned long long)offset + count > diskSize) return SettleSize();
  return kErrNone;
}

// Fills the window with count + ahead bytes at offset (fewer at the end of the file) and copies
// the first count of them.
long CCmFile::ReadThroughWindow(unsigned long offset, char* buffer, unsigned long count, unsigned long ahead) {
  char* window = readAhead.BeginFill();
  long status = Seek(offset);
  if (status) return status;
  if (!window) {  // no memory for the window: read just what was asked
    status = CFile::Read(count, buffer, 1);
    position += count;
    if (status) positionKnown = 0;
    return status;
  }
  unsigned long fill = ahead < CCmReadAhead::kSize - count ? count + ahead : (unsigned long)CCmReadAhead::kSize;
  status = CFile::Read(fill, window, 0);
  position += fill;
  if (status) {
    positionKnown = 0;
    return status;
  }
  readAhead.EndFill(offset, fill);
  // Short of count: the file ends before them, which a direct read answers as an error too.
  return readAhead.Take(offset, buffer, count) == count ? kErrNone : kErrEndOfFile;
}

// Writes count bytes at offset. Small writes that grow the file, and those that go on from them,
// are held back and written in pieces that end on the file system's boundaries (see
// CCmWriteBehind); whatever is held is written before the file is read, cut, flushed or closed
// (SettleSize), or before a write elsewhere.
long CCmFile::WriteAt(unsigned long offset, const char* data, unsigned long count) {
  if (count == 0) return kErrNone;
  const unsigned long end = offset + count < offset ? 0xFFFFFFFFul : offset + count;
  tags.Forget(offset, end);
  readAhead.Forget(offset, end);
  if (fileSize && end > fileSize) fileSize = end;
  long status = kErrNone;
  if (writeBehind.Length() && offset != writeBehind.End()) {
    status = WriteHeld(writeBehind.Length());
    if (status) return status;
  }
  if (count < CCmWriteBehind::kSize && (writeBehind.Length() || end > diskSize)) {
    while (count) {
      unsigned long taken = writeBehind.Add(offset, data, count);
      if (!taken) break;  // no memory: written at once below
      offset += taken;
      data += taken;
      count -= taken;
      if (writeBehind.Full()) status = WriteHeld(writeBehind.AlignedLength());
      if (status) return status;
    }
    if (!count) return kErrNone;
  }
  return WriteDirect(offset, data, count);
}

long CCmFile::WriteDirect(unsigned long offset, const char* data, unsigned long count) {
  long status = Seek(offset);
  if (status) return status;
  status = CFile::Write(count, data);
  position += count;
  if (status) {
    positionKnown = 0;
    return status;
  }
  if (position > diskSize) diskSize = position;
  return kErrNone;
}

// Writes the first count bytes held back. On failure every byte stays held (some of them may have
// reached the disk, which the next try writes again): their writer was told they were taken, and
// the operations that need them on disk answer the failure until they get there.
long CCmFile::WriteHeld(unsigned long count) {
  long status = WriteDirect(writeBehind.Start(), writeBehind.Bytes(), count);
  if (status) return status;
  writeBehind.Drop(count);
  return kErrNone;
}

// Brings the disk up to every byte of the file: what is held back is written, and a file grown
// at its end gets a zero byte at its last offset, which extends it with zeros.
long CCmFile::SettleSize() {
  if (writeBehind.Length()) {
    long status = WriteHeld(writeBehind.Length());
    if (status) return status;
  }
  if (!fileSize || diskSize >= fileSize) return kErrNone;
  return WriteDirect(fileSize - 1, "", 1);
}

long CCmFile::AskFileSize() {
  long status = SettleSize();
  if (!status) status = CFile::GetSize(fileSize);
  if (status) {
    fileSize = 0;
    return status;
  }
  diskSize = fileSize;
  return kErrNone;
}

long CCmFile::LoadTag(unsigned long offset, STag& tag, unsigned long ahead) {
  if (tags.Find(offset, tag.length, tag.dataLength, tag.next)) return kErrNone;
  STagRecord record = {0, 0, 0};
  long status = ReadAt(offset, reinterpret_cast<char*>(&record), sizeof record, ahead);
  // Converted also after a failed read, as the caller may look at what arrived.
  tag.length = CorvixGetBE32_(&record.length);
  tag.dataLength = CorvixGetBE32_(&record.dataLength);
  tag.next = CorvixGetBE32_(&record.next);
  if (!status) tags.Put(offset, tag.length, tag.dataLength, tag.next);
  return status;
}

long CCmFile::ReadTag(unsigned long offset, STag& tag) { return LoadTag(offset, tag, 0); }

long CCmFile::WriteTag(unsigned long offset, const STag& tag) {
  STagRecord record;
  CorvixPutBE32_(&record.length, tag.length);
  CorvixPutBE32_(&record.dataLength, tag.dataLength);
  CorvixPutBE32_(&record.next, tag.next);
  long status = WriteAt(offset, reinterpret_cast<const char*>(&record), sizeof record);
  if (!status) tags.Put(offset, tag.length, tag.dataLength, tag.next);
  return status;
}

// CFile's transfers used directly on this file.

// Before the file is changed past this object's bookkeeping: everything held is written (a
// failure answers, and nothing is forgotten), then what this object knows of the file goes.
long CCmFile::PrepareDirectWrite() {
  long status = SettleSize();
  if (status) return status;
  ForgetBytes();
  fileSize = 0;  // asked again by the next walk
  return kErrNone;
}

long CCmFile::SetFilePos(EPosMode mode, long offset) {
  long status = SettleSize();  // before the pointer moves: settling moves it
  if (status) return status;
  positionKnown = 0;
  return CFile::SetFilePos(mode, offset);
}

long CCmFile::SetSize(unsigned long size) {
  long status = PrepareDirectWrite();
  return status ? status : CFile::SetSize(size);
}

// The reads and writes below first bring the disk to the file's full size, as a direct transfer
// sees the file as it is; the reads are const as CFile's, though settling the size writes zeros
// that the file already holds in all but the disk.
long CCmFile::Read(unsigned long& count, char* buffer, unsigned char eofIsError) const {
  long status = const_cast<CCmFile*>(this)->SettleSize();
  if (status) return status;
  positionKnown = 0;
  return CFile::Read(count, buffer, eofIsError);
}

long CCmFile::Read(unsigned long& count, CMemBlock& block, unsigned char eofIsError) const {
  long status = const_cast<CCmFile*>(this)->SettleSize();
  if (status) return status;
  positionKnown = 0;
  return CFile::Read(count, block, eofIsError);
}

long CCmFile::Read_(unsigned long& count, CMemBlock& block, unsigned char eofIsError) const {
  long status = const_cast<CCmFile*>(this)->SettleSize();
  if (status) return status;
  positionKnown = 0;
  return CFile::Read_(count, block, eofIsError);
}

long CCmFile::Write(unsigned long& count, const char* data) {
  long status = PrepareDirectWrite();
  return status ? status : CFile::Write(count, data);
}

long CCmFile::Write(unsigned long& count, const CMemBlock& block) {
  long status = PrepareDirectWrite();
  return status ? status : CFile::Write(count, block);
}

long CCmFile::Write_(unsigned long& count, const CMemBlock& block) {
  long status = PrepareDirectWrite();
  return status ? status : CFile::Write_(count, block);
}

long CCmFile::GetSize(unsigned long& size) const {
  long status = CFile::GetSize(size);
  if (!status && IsOpen() && size < fileSize) size = fileSize;
  return status;
}

long CCmFile::GetFSize(unsigned long& size, unsigned char resolve) {
  return IsOpen() ? GetSize(size) : CFile::GetFSize(size, resolve);
}

// ---------------------------------------------------------------------------------------------
// Header

long CCmFile::ReadHeaderRecord(char* record) { return ReadAt(0, record, kHeaderSize, 0); }

long CCmFile::WriteHeader(const char* format) {
  if (!format) format = kDefaultFormat;
  if (!FormatNameFits(format)) return kErrInvalidParameter;
  SHeaderRecord record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.banner, kIdentify, sizeof kIdentify);
  std::memcpy(record.format, format, std::strlen(format));
  return WriteAt(0, reinterpret_cast<const char*>(&record), sizeof record);
}

long CCmFile::ValidateHeader(const char* format) {
  SHeaderRecord record;
  long status = ReadHeaderRecord(reinterpret_cast<char*>(&record));
  if (status) return status;
  if (!KnownBanner(record.banner)) return kErrCompositeFileExpected;
  if (format && !StoredNameEquals(record.format, format)) return kErrInvalidFormat;
  if (record.tagCode) return kErrInvalidTagcode;
  if (record.keyCode) return kErrInvalidKeycode;
  return kErrNone;
}

long CCmFile::GetFormat(char* out) {
  unsigned char openedHere = 0;
  if (!IsOpen()) {
    ForgetBytes();
    long status = CFile::Open(kPermRead, 1);
    if (status) return status;
    openedHere = 1;
  }
  SHeaderRecord record;
  long status = ReadHeaderRecord(reinterpret_cast<char*>(&record));
  if (!status && !KnownBanner(record.banner)) status = kErrCompositeFileExpected;
  if (!status && record.tagCode) status = kErrInvalidTagcode;
  if (!status && record.keyCode) status = kErrInvalidKeycode;
  if (!status) {
    unsigned long length = StoredNameLength(record.format);
    if (length >= kFormatNameSize) {
      status = kErrDamagedData;
    } else {
      std::memcpy(out, record.format, length);
      out[length] = 0;
    }
  }
  if (openedHere) {
    (void)CFile::Close();
    ForgetBytes();
  }
  return status;
}

// ---------------------------------------------------------------------------------------------
// Directory block and table

long CCmFile::ReadDirectoryData() {
  SDirectoryRecord record;
  long status = ReadAt(kDirectoryOffset, reinterpret_cast<char*>(&record), sizeof record, 0);
  if (status) return status;
  SlotFromRecord(record.dirEntry, directory.dirEntry);
  SlotFromRecord(record.freeEntry, directory.freeEntry);
  directory.capacity = CorvixGetBE32_(&record.capacity);
  directory.count = CorvixGetBE32_(&record.count);
  directory.grow = CorvixGetBE32_(&record.grow);
  std::memcpy(directory.reserved, record.reserved, sizeof directory.reserved);
  if (directory.capacity == 0 || directory.count > directory.capacity) return kErrGeneric;
  if (!directory.dirEntry.used || !directory.freeEntry.used) return kErrGeneric;
  return kErrNone;
}

long CCmFile::WriteDirectoryData() {
  if (directory.capacity == 0 || directory.count > directory.capacity) return kErrGeneric;
  SDirectoryRecord record;
  SlotToRecord(directory.dirEntry, record.dirEntry);
  SlotToRecord(directory.freeEntry, record.freeEntry);
  CorvixPutBE32_(&record.capacity, directory.capacity);
  CorvixPutBE32_(&record.count, directory.count);
  CorvixPutBE32_(&record.grow, directory.grow);
  std::memcpy(record.reserved, directory.reserved, sizeof record.reserved);
  return WriteAt(kDirectoryOffset, reinterpret_cast<const char*>(&record), sizeof record);
}

void CCmFile::FlipDirEntries() {
  if (!table) return;
  for (unsigned long i = 0; i < table->Count(); ++i) {
    SEntry* slot = table->Entry(i);
    if (!slot->used) continue;
    slot->size = CorvixByteFlip_(slot->size);
    slot->first = CorvixByteFlip_(slot->first);
  }
}

// Writes the table (as the directory entry's data) and the directory block when they changed.
long CCmFile::WriteDirectory() {
  if (!directoryChanged) return kErrNone;
  if (!table || table->Size() < directory.dirEntry.size) return kErrGeneric;
  FlipDirEntries();
  long status = WriteE(directory.dirEntry, table->Get());
  FlipDirEntries();
  if (!status) status = WriteDirectoryData();
  if (!status) status = SettleSize();  // written, not just held back, before the flag goes
  if (!status) directoryChanged = 0;
  return status;
}

long CCmFile::ExpandDirectory(unsigned long newCapacity) {
  if (!table || table->GrowStep() == 0) return kErrCannotExpand;
  if (newCapacity <= directory.capacity) return kErrNone;
  unsigned long shortfall = newCapacity - directory.capacity;
  unsigned long added = shortfall > table->GrowStep() ? shortfall : table->GrowStep();
  unsigned long grownCapacity, grownBytes, addedBytes;
  if (!CorvixSizeSum(directory.capacity, added, grownCapacity) ||
      !CorvixSizeProduct(grownCapacity, kEntrySize, grownBytes) || !CorvixSizeProduct(added, kEntrySize, addedBytes))
    return kErrOutOfMemory;
  // The disk check comes before any change, so that a full disk leaves everything as it was.
  if (addedBytes > directory.freeEntry.size) {
    long status = EnoughSpaceOnDisk(addedBytes - directory.freeEntry.size);
    if (status) return status;
  }
  unsigned long oldCount = table->Count();
  if (!table->InsertEntries(nullptr, shortfall)) return kErrOutOfMemory;
  if (table->Count() < table->Capacity() && !table->InsertEntries(nullptr, table->Capacity() - table->Count()))
    return kErrGeneric;
  CMemPool::MemZero(table->Entry(oldCount), (table->Count() - oldCount) * kEntrySize);
  long status = AllocateE(directory.dirEntry, table->Count() * kEntrySize);
  if (status) return status;
  directory.capacity = table->Count();
  directoryChanged = 1;
  return WriteDirectory();
}

// ---------------------------------------------------------------------------------------------
// Creating

long CCmFile::Create(const CDynParms& parms, const char*, const char*, const char* format) {
  if (parms.Prealloc() == 0) return kErrGeneric;
  if (IsOpen()) return kErrInUse;
  if (!FormatNameFits(format)) return kErrInvalidParameter;
  long status = CFile::Create();
  if (status) return status;
  status = BuildNewFile(parms, format);
  if (status) {
    // The file was made here a moment ago: it goes again. Its own path is deleted, never a file
    // a redirect beside it names.
    if (IsOpen()) (void)CFile::Close();
    DiscardDirectory();
    (void)CFile::Delete(0);
  }
  return status;
}

// Steps of Create after the file exists: an empty directory of parms' size, written by Close.
long CCmFile::BuildNewFile(const CDynParms& parms, const char* format) {
  // The file just created is opened by its own path: a redirect file planted beside the new name
  // must not make the new header overwrite some other file.
  ForgetBytes();
  long status = CFile::Open(kPermReadWrite, 0);
  if (status) return status;
  positionKnown = 1;  // a file opens with its pointer at 0
  position = 0;
  table = new CDynTable<SEntry>(CDynParms(parms.Prealloc(), parms.ExpandF()));
  if (!table || !table->IsValid()) return kErrOutOfMemory;
  if (!table->InsertEntries(nullptr, parms.Prealloc())) return kErrGeneric;
  std::memset(&directory, 0, sizeof directory);
  directory.dirEntry.used = 1;
  directory.freeEntry.used = 1;
  directory.capacity = parms.Prealloc();
  directory.grow = parms.ExpandF();
  status = ResizeFile(kFirstBlockOffset);
  if (!status) status = WriteHeader(format);
  if (!status) status = AllocateE(directory.dirEntry, table->Count() * kEntrySize);
  if (status) return status;
  return Close();
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

long CCmFile::Open(EPermission permission, const char* format) { return OpenFile(permission, format, 1); }

long CCmFile::OpenFile(EPermission permission, const char* format, unsigned char resolve) {
  if (IsOpen()) return kErrInUse;
  ForgetBytes();
  long status = CFile::Open(permission, resolve);
  if (status) return status;
  positionKnown = 1;  // a file opens with its pointer at 0
  position = 0;
  status = LoadDirectory(format);
  if (!status && permission != kPermRead) status = CheckChains();
  if (status) {
    DiscardDirectory();
    (void)CFile::Close();
  }
  return status;
}

// Checks the header and the directory block, then reads the directory table. The stored sizes
// are checked against each other and against the file before any memory is asked for them.
long CCmFile::LoadDirectory(const char* format) {
  long status = AskFileSize();
  if (status) return status;
  if (fileSize <= kFirstBlockOffset) return kErrCompositeFileExpected;
  status = ValidateHeader(format);
  if (status) return status;
  status = ReadDirectoryData();
  if (status) return status;
  unsigned long tableBytes;
  if (!CorvixSizeProduct(directory.capacity, kEntrySize, tableBytes) || tableBytes != directory.dirEntry.size)
    return kErrGeneric;
  if (tableBytes > fileSize - kFirstBlockOffset) return kErrDamagedCompositeFile;
  table = new CDynTable<SEntry>(CDynParms(directory.capacity, directory.grow));
  if (!table || !table->IsValid()) return kErrOutOfMemory;
  if (!table->InsertEntries(nullptr, directory.capacity)) return kErrGeneric;
  status = ReadE(directory.dirEntry, table->Get());
  if (status) return status;
  FlipDirEntries();
  if (!EntriesFitTheFile(directory, *table, fileSize)) return kErrDamagedCompositeFile;
  freeListChanged = 0;
  directoryChanged = 0;
  return kErrNone;
}

long CCmFile::Close() {
  if (!IsOpen()) return kErrUnexpectedStatus;
  if (!table) {
    (void)CFile::Close();
    return kErrGeneric;
  }
  long status = OptimizeEFree();
  long written = WriteDirectory();
  long settled = SettleSize();
  if (!status) status = written ? written : settled;
  DiscardDirectory();
  long closed = CFile::Close();
  return status ? status : closed;
}

long CCmFile::Flush() {
  long status = ValidateOpen();
  if (status) return status;
  status = OptimizeEFree();
  long written = WriteDirectory();
  long settled = SettleSize();
  if (!status) status = written ? written : settled;
  if (status) return status;
  return CFile::Flush();
}

// ---------------------------------------------------------------------------------------------
// Slots

long CCmFile::SetEUsed(SEntry& slot) {
  if (slot.used) return kErrDamagedCompositeFile;
  slot.used = 1;
  slot.size = 0;
  slot.first = 0;
  directoryChanged = 1;
  return kErrNone;
}

long CCmFile::SetEFree(SEntry& slot) {
  if (!slot.used) return kErrDamagedCompositeFile;
  std::memset(&slot, 0, sizeof slot);
  directoryChanged = 1;
  return kErrNone;
}

long CCmFile::UseEntry(unsigned long index) {
  long status = ValidateOpen();
  if (status) return status;
  if (index >= directory.capacity) {
    if (index == 0xFFFFFFFFul) return kErrGeneric;  // no capacity can hold it
    status = ExpandDirectory(index + 1);
    if (status) return status;
  }
  status = SetEUsed(*table->Entry(index));
  if (status) return status;
  ++directory.count;
  return kErrNone;
}

long CCmFile::UseFreeEntry(unsigned long& index) {
  long status = ValidateOpen();
  if (status) return status;
  unsigned long found = directory.count;
  if (directory.count < directory.capacity) {
    for (found = 0; found < directory.capacity && table->Entry(found)->used; ++found) {
    }
    if (found == directory.capacity) return kErrGeneric;  // the count says otherwise
  }
  status = UseEntry(found);
  if (!status) index = found;
  return status;
}

long CCmFile::FreeEntry(unsigned long index) {
  long status = CheckEntryIndex(index);
  if (status) return status;
  status = FreeE(*table->Entry(index));
  if (status) return status;
  --directory.count;
  return kErrNone;
}

unsigned char CCmFile::EntryIsUsed(unsigned long index) const {
  if (ValidateOpen() || index >= directory.capacity) return 0;
  return table->Entry(index)->used ? 1 : 0;
}

unsigned long CCmFile::EntrySize(unsigned long index) const {
  if (ValidateOpen() || index >= directory.capacity) return 0;
  return table->Entry(index)->size;
}

// ---------------------------------------------------------------------------------------------
// Statistics

namespace {

void FillEntryInfo(CCmFile::SEntryInfo& info, unsigned long blocks, unsigned long dataBytes,
                   unsigned long totalBytes) {
  info.used = 1;
  info.blocks = blocks;
  info.dataBytes = dataBytes;
  info.totalBytes = totalBytes;
  info.fragmented = blocks > 1 || (blocks == 1 && totalBytes != dataBytes + CCmFile::kTagSize);
}

}  // namespace

long CCmFile::GetInfo(SInfo& info) {
  long status = ValidateOpen();
  if (status) return status;
  std::memset(&info, 0, sizeof info);
  info.count = directory.count;
  info.capacity = directory.capacity;
  info.grow = directory.grow;
  unsigned long blocks, dataBytes, totalBytes;
  status = NavigateE(directory.dirEntry, blocks, dataBytes, totalBytes);
  if (status) return status;
  FillEntryInfo(info.directory, blocks, dataBytes, totalBytes);
  status = NavigateE(directory.freeEntry, blocks, dataBytes, totalBytes);
  if (status) return status;
  FillEntryInfo(info.free, blocks, dataBytes, totalBytes);
  return kErrNone;
}

long CCmFile::GetEntryInfo(unsigned long index, SEntryInfo& info) {
  std::memset(&info, 0, sizeof info);
  if (ValidateOpen() || index >= directory.capacity || !table->Entry(index)->used) return kErrNone;
  unsigned long blocks, dataBytes, totalBytes;
  long status = NavigateE(*table->Entry(index), blocks, dataBytes, totalBytes);
  if (status) return status;
  FillEntryInfo(info, blocks, dataBytes, totalBytes);
  return kErrNone;
}
