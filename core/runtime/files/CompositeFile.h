#pragma once
// Composite files: one disk file that holds many numbered entries, each a byte string that can be
// allocated, grown, shrunk, freed and rewritten in place. The directory of the entries is held in
// memory while the file is open and written back when it changed.
//
// Stored format (every integer a big-endian 32-bit word, every offset absolute):
//
//   0    header, 584 bytes: banner[512] (one of the three texts below, NUL-padded),
//        format name[32] (NUL-padded, at most 31 characters), tag code (0), key code (0),
//        reserved[32] (zero)
//   584  directory block, 72 bytes: directory entry {used u8, pad[3], size, first},
//        free entry {used u8, pad[3], free bytes, first free block}, capacity, count, grow,
//        nine reserved words (kept as read, never byte-swapped)
//   656  blocks. A block is a 12-byte tag {length incl. tag, data length, next block or 0}
//        followed by its data area. Entry data, the directory table and the free space are
//        chains of blocks. The directory table is capacity slots of 12 bytes
//        {used u8, pad[3], size, first}; an unused slot is all zero.
//
// Banners (fixed for good: files in the field carry them). Version 9 is written; 7 and 5 are
// accepted when reading; they share one layout.
//   kIdentify  "Qelv composite file, format 9\r\nEntries in block chains.\r\n\x1A"
//   kIdentify2 "Qelv composite file, format 7\r\nEntries in block chains.\r\n\x1A"
//   kIdentify3 "Qelv composite file, format 5\r\nEntries in block chains.\r\n\x1A"
//
// Chains are outside input: every walk along a chain checks that each block lies inside the file
// past the header, that its data fits its length, and that the chain has no more blocks than the
// file could hold; a chain that breaks these answers kErrDamagedCompositeFile instead of
// looping or reading past its block.
//
// Input and output: under emulation layers a system call costs as much as copying tens of
// kilobytes, and the 12-byte tags put entry data off the file system's pages, which makes small
// writes as they come slow to write and to flush. So an open file remembers where its pointer
// stands (no seek when a transfer goes on where the last one ended), the tags it has read or
// written (a chain it knows is walked without reading them again), and a window of bytes read
// ahead when reads go on from where the last one ended or a tag is read with the data behind it.
// These are exact copies of the disk: every write made here drops what it touches, and opening
// and closing drop everything. Growing the file and writes that grow it are held back: the disk
// catches up in aligned pieces, and completely before anything reads those bytes from the disk,
// before the file is cut, and in Flush and Close, so the file's contents and statuses stay what
// they would be with every write made at once; only a failure to write held-back bytes is
// answered by the operation that writes them out rather than the one that asked for them.
#include <cstdint>

#include "core/runtime/files/CompositeFileCache.h"
#include "core/runtime/memory/DynTable.h"
#include "core/runtime/files/File.h"
#include "core/qelcorvix_export.h"

class QELCORVIX_API CCmFile : public CFile {
 public:
  // A directory slot, in memory and (byte-swapped) on disk.
  struct SEntry {
    unsigned char used;
    unsigned char pad[3];
    unsigned long size;   // bytes of data of the entry
    unsigned long first;  // offset of the entry's first block, 0 when the size is 0
  };

  // A block's tag, in native order.
  struct STag {
    unsigned long length;      // bytes of the whole block, tag included
    unsigned long dataLength;  // bytes of the chain's data in this block
    unsigned long next;        // offset of the next block of the chain, 0 at the end
  };
  // Where a block lies: its offset and its whole length, tag included.
  struct SBlockRun {
    unsigned long offset;
    unsigned long length;
  };

  // The directory block in native order.
  struct SDirectory {
    SEntry dirEntry;   // the directory table's own storage
    SEntry freeEntry;  // size: free bytes; first: the first free block
    unsigned long capacity;
    unsigned long count;
    unsigned long grow;
    unsigned long reserved[9];
  };

  struct SEntryInfo {
    unsigned char used;
    unsigned char fragmented;  // more than one block, or one block with slack
    unsigned long dataBytes;
    unsigned long totalBytes;  // block lengths, tags included
    unsigned long blocks;
  };

  struct SInfo {
    unsigned long count;
    unsigned long capacity;
    unsigned long grow;
    SEntryInfo directory;
    SEntryInfo free;
  };

  enum : unsigned long {
    kHeaderSize = 584,
    kBannerSize = 512,
    kFormatNameSize = 32,  // a format name buffer: at most 31 characters and the NUL
    kDirectoryOffset = 584,
    kDirectorySize = 72,
    kFirstBlockOffset = 656,
    kTagSize = 12,
    kEntrySize = 12,
    kMaxSlack = 44,  // a block keeps at most this many unused bytes instead of being split
    kDiskMargin = 4096,
    kRebuildDefaultBuffer = 2097152,
    kRebuildMinimumBuffer = 65536,
    kRebuildDiskMargin = 12292,
    kSpaceReadingLifetime = 1000  // milliseconds a reading of the volume's free space is trusted
  };

  static const char kIdentify[];   // format version 9, written by this code
  static const char kIdentify2[];  // format version 7, read
  static const char kIdentify3[];  // format version 5, read
  static const char kDefaultFormat[];

  explicit CCmFile(const CFileSp& fsp);
  CCmFile(const CCmFile& other);             // ends the program: files are not copied
  CCmFile& operator=(const CCmFile& other);  // ends the program
  ~CCmFile() override;

  // Creates a new, empty composite file (kErrInUse when the file exists) and leaves it closed. The
  // creator and type codes are not used. A format name of more than 31 characters answers
  // kErrInvalidParameter.
  long Create(const CDynParms& parms, const char* creator, const char* type, const char* format);
  // Opens and checks an existing file (redirects resolved) and loads its directory; a null format
  // accepts any format name.
  long Open(EPermission permission, const char* format);
  long Close();
  long Flush();
  // Copies the stored format name into out (kFormatNameSize bytes).
  long GetFormat(char* out);
  long GetInfo(SInfo& info);
  long GetEntryInfo(unsigned long index, SEntryInfo& info);

  long UseEntry(unsigned long index);
  long UseFreeEntry(unsigned long& index);
  long FreeEntry(unsigned long index);
  unsigned char EntryIsUsed(unsigned long index) const;
  unsigned long EntrySize(unsigned long index) const;
  const SDirectory& DirData() const { return directory; }
  const CDynTable<SEntry>* DirTable() const { return table; }

  // Entry data. The plain block forms use the block's data, the '_' forms its whole memory; a
  // block too small answers kErrBufferSize. Writes go into the entry's existing storage.
  long AllocateEntry(unsigned long index, unsigned long size);
  long ReadEntry(unsigned long index, char* buffer);
  long ReadEntry(unsigned long index, CMemBlock& block);
  long ReadEntry_(unsigned long index, CMemBlock& block);
  long ReadEntryPartial(unsigned long index, char* buffer, unsigned long offset, unsigned long count);
  long ReadEntryPartial(unsigned long index, CMemBlock& block, unsigned long offset, unsigned long count);
  long ReadEntryPartial_(unsigned long index, CMemBlock& block, unsigned long offset, unsigned long count);
  long WriteEntry(unsigned long index, const char* buffer);
  long WriteEntry(unsigned long index, const CMemBlock& block);
  long WriteEntry_(unsigned long index, const CMemBlock& block);
  long WriteEntryPartial(unsigned long index, const char* buffer, unsigned long offset, unsigned long count);
  long WriteEntryPartial(unsigned long index, const CMemBlock& block, unsigned long offset, unsigned long count);
  long WriteEntryPartial_(unsigned long index, const CMemBlock& block, unsigned long offset, unsigned long count);

  // Rewrites the (closed) file compactly: every entry keeps its index and size in one block, the
  // free list is empty. The file stays as it was when anything fails.
  long Rebuild(const char* format, unsigned long bufferSize);

  // How a rebuild reports its progress, one step per directory slot: the application layer's
  // progress levels install these when the library loads. Without them nothing is reported.
  struct SProgressProcs {
    void* (*begin)(unsigned long steps);  // a new level, or null when none could be made
    void (*advance)(void* level);         // one step done
    void (*end)(void* level);             // the level is done
  };
  static void SetProgressProcs(const SProgressProcs& procs) { progressProcs = procs; }

  // CFile's own transfers, for callers that use them on an open composite file: they do what
  // CFile's do and make the file forget where its pointer stands and, for the ones that change
  // bytes, everything it remembers of them. (Called through a CFile reference they cannot tell
  // the composite file, which then trusts stale memory: use them through CCmFile.)
  long SetFilePos(EPosMode mode, long offset);
  long SetSize(unsigned long size);
  long Read(unsigned long& count, char* buffer, unsigned char eofIsError) const;
  long Read(unsigned long& count, CMemBlock& block, unsigned char eofIsError) const;
  long Read_(unsigned long& count, CMemBlock& block, unsigned char eofIsError) const;
  long Write(unsigned long& count, const char* data);
  long Write(unsigned long& count, const CMemBlock& block);
  long Write_(unsigned long& count, const CMemBlock& block);
  // The size of the file, including a block appended at its end that is not yet all on disk.
  long GetSize(unsigned long& size) const;
  long GetFSize(unsigned long& size, unsigned char resolve);

 protected:
  // Bounds of one walk along a chain (see the top of this file).
  struct SChainBounds {
    unsigned long fileSize;
    unsigned long blocksLeft;
  };

  long ValidateHeader(const char* format);
  long WriteHeader(const char* format);
  long ReadDirectoryData();
  long WriteDirectoryData();
  void FlipDirEntries();
  long ExpandDirectory(unsigned long newCapacity);
  long ValidateOpen() const;
  long SetEUsed(SEntry& slot);
  long SetEFree(SEntry& slot);
  long ReadTag(unsigned long offset, STag& tag);
  long WriteTag(unsigned long offset, const STag& tag);

  long AllocateE(SEntry& slot, unsigned long size);
  long FreeE(SEntry& slot);
  long ReadE(const SEntry& slot, char* buffer);
  long WriteE(const SEntry& slot, const char* buffer);
  long ReadEPartial(const SEntry& slot, char* buffer, unsigned long offset, unsigned long count);
  long WriteEPartial(const SEntry& slot, const char* buffer, unsigned long offset, unsigned long count);
  long NavigateE(const SEntry& slot, unsigned long& blocks, unsigned long& dataBytes, unsigned long& totalBytes);
  long OptimizeEFree();
  long EnoughSpaceOnDisk(unsigned long bytes);

  // Helpers of the operations above.
  long OpenFile(EPermission permission, const char* format, unsigned char resolve);
  long LoadDirectory(const char* format);
  long BuildNewFile(const CDynParms& parms, const char* format);
  long WriteDirectory();
  long CheckEntryIndex(unsigned long index) const;
  void DiscardDirectory();
  long Seek(unsigned long offset);
  long ReadAt(unsigned long offset, char* buffer, unsigned long count, unsigned long ahead);
  long PrepareRead(unsigned long offset, unsigned long count, unsigned long long span);
  long ReadThroughWindow(unsigned long offset, char* buffer, unsigned long count, unsigned long ahead);
  long WriteAt(unsigned long offset, const char* data, unsigned long count);
  long WriteDirect(unsigned long offset, const char* data, unsigned long count);
  long WriteHeld(unsigned long count);
  long PrepareDirectWrite();
  long LoadTag(unsigned long offset, STag& tag, unsigned long ahead);
  void ForgetBytes();
  long ReadHeaderRecord(char* record);
  long BeginWalk(SChainBounds& bounds, unsigned char askFileSize);
  // The limit of a chain's data when any amount goes.
  enum : unsigned long { kAnyAmount = 0xFFFFFFFFul };
  long CollectChain(unsigned long first, unsigned long limit, unsigned long ahead, SChainBounds& bounds,
                    CDynTable<SBlockRun>& runs, unsigned long& dataBytes);
  long CheckChains();
  long ResizeFile(unsigned long size);
  long SettleSize();
  long AskFileSize();
  long ReadChainTag(unsigned long offset, STag& tag, SChainBounds& bounds, unsigned long ahead = 0);
  long PlaceE(SEntry& slot);
  long TransferE(const SEntry& slot, char* buffer, unsigned char write);
  long TransferEPartial(const SEntry& slot, char* buffer, unsigned long offset, unsigned long count,
                        unsigned char write);
  long TransferData(unsigned long offset, char* buffer, unsigned long count, unsigned char write);
  long RebuildInto(CCmFile& copy, const char* format, unsigned long bufferSize, unsigned char& created);
  long CopyEntryTo(CCmFile& copy, unsigned long index, unsigned long bufferSize);

  static SProgressProcs progressProcs;

  SDirectory directory;
  CDynTable<SEntry>* table;
  unsigned char freeListChanged;
  unsigned char directoryChanged;
  // The file's size as last asked or set here, for the bounds of chain walks that move data; 0
  // when unknown. A file grown at its end is only as large on disk (diskSize) as what has been
  // written to it: the rest follows when it is written or when SettleSize is called.
  unsigned long fileSize;
  unsigned long diskSize;
  // The last reading of the volume's free space, less what this file has grown by since; asking
  // the volume costs more than a whole block transfer, so a fresh enough reading is reused.
  unsigned long long spaceAvailable;
  unsigned long spaceReadAt;  // GetTickCount of the reading
  unsigned char spaceKnown;
  // The file pointer, when known. Reads are const in CFile, so the flag that they may clear is too.
  unsigned long position;
  mutable unsigned char positionKnown;
  unsigned long readEnd;  // where the last read ended
  unsigned long readRun;  // bytes read by the reads that went on from each other up to readEnd
  CCmTagCache tags;
  CCmReadAhead readAhead;
  CCmWriteBehind writeBehind;
};

static_assert(sizeof(CCmFile::SEntry) == 12, "a directory slot is stored as 12 bytes");
static_assert(sizeof(unsigned long) == 4, "stored words are 32 bits (LLP64)");
