// Composite files: the stored format, the checks of Open, the directory, allocation, entry
// transfers, freeing, the free list's optimisation and Rebuild. Each test works in a fresh
// temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/application/Progress.h"
#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/TempFolder.h"

namespace {

const char kBanner9[] = "Qelv composite file, format 9\r\nEntries in block chains.\r\n\x1A";
const char kBanner7[] = "Qelv composite file, format 7\r\nEntries in block chains.\r\n\x1A";
const char kBanner5[] = "Qelv composite file, format 5\r\nEntries in block chains.\r\n\x1A";

void PutBE32(std::string& bytes, size_t offset, unsigned long v) { CorvixPutBE32_(&bytes[offset], v); }

unsigned long GetBE32(const std::string& bytes, size_t offset) { return CorvixGetBE32_(bytes.data() + offset); }

std::vector<char> Pattern(unsigned long size, unsigned seed) {
  std::vector<char> bytes(size);
  for (unsigned long i = 0; i < size; ++i) bytes[i] = (char)((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
  return bytes;
}

class CompositeFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.IsValid()); }

  std::string PathOf(const char* name) const { return folder / name; }

  CFileSp FileAt(const char* name) const {
    CFileSp fsp;
    fsp.Set(PathOf(name).c_str(), 0, 0);
    return fsp;
  }

  void MakeFile(const char* name, unsigned long prealloc = 128, unsigned long grow = 128,
                const char* format = nullptr) {
    CCmFile file(FileAt(name));
    ASSERT_EQ(kErrNone, file.Create(CDynParms(prealloc, grow), nullptr, nullptr, format));
  }

  // An open file with a fresh empty directory.
  std::unique_ptr<CCmFile> OpenNew(const char* name, unsigned long prealloc = 128, unsigned long grow = 128) {
    MakeFile(name, prealloc, grow);
    std::unique_ptr<CCmFile> file(new CCmFile(FileAt(name)));
    EXPECT_EQ(kErrNone, file->Open(CFile::kPermReadWrite, nullptr));
    return file;
  }

  // Uses slot index, gives it size bytes and fills them with a pattern.
  static void AddEntry(CCmFile& file, unsigned long index, unsigned long size, unsigned seed = 1) {
    ASSERT_EQ(kErrNone, file.UseEntry(index));
    ASSERT_EQ(kErrNone, file.AllocateEntry(index, size));
    std::vector<char> data = Pattern(size, seed);
    ASSERT_EQ(kErrNone, file.WriteEntry(index, data.data()));
  }

  static std::vector<char> EntryBytes(CCmFile& file, unsigned long index) {
    std::vector<char> data(file.EntrySize(index));
    EXPECT_EQ(kErrNone, file.ReadEntry(index, data.data()));
    return data;
  }

  static unsigned long FirstOf(const CCmFile& file, unsigned long index) {
    return file.DirTable()->Entry(index)->first;
  }

  // Writes a big-endian word into an open file through its own transfers: damage that appears
  // while the file is open for writing, which opening refuses in a file on disk.
  static void PatchOpen(CCmFile& file, unsigned long offset, unsigned long word) {
    char bytes[4];
    CorvixPutBE32_(bytes, word);
    ASSERT_EQ(kErrNone, file.SetFilePos(CFile::kPosStart, (long)offset));
    unsigned long count = 4;
    ASSERT_EQ(kErrNone, file.Write(count, bytes));
  }

  static unsigned long SizeOnDisk(CCmFile& file) {
    unsigned long size = 0;
    EXPECT_EQ(kErrNone, file.GetSize(size));
    return size;
  }

  CTestFolder folder;
};

// ---------------------------------------------------------------------------------------------
// Format

TEST_F(CompositeFileTest, NewFileHasTheGoldenBytes) {
  MakeFile("new.cmf");
  std::string expected(2204, '\0');
  std::memcpy(&expected[0], kBanner9, sizeof kBanner9 - 1);
  std::memcpy(&expected[512], "Generic Composite File", 22);
  expected[584] = 1;              // directory entry used
  PutBE32(expected, 588, 1536);   // 128 slots of 12 bytes
  PutBE32(expected, 592, 656);    // in the first block
  expected[596] = 1;              // free entry used, no free bytes, no block
  PutBE32(expected, 608, 128);    // capacity
  PutBE32(expected, 616, 128);    // grow
  PutBE32(expected, 656, 1548);   // tag: length
  PutBE32(expected, 660, 1536);   //      data length
  std::string actual = CTestFolder::Read(PathOf("new.cmf"));
  ASSERT_EQ(expected.size(), actual.size());
  EXPECT_TRUE(expected == actual);

  CCmFile file(FileAt("new.cmf"));
  ASSERT_EQ(kErrNone, file.Open(CFile::kPermRead, "Generic Composite File"));
  EXPECT_EQ(128ul, file.DirData().capacity);
  EXPECT_EQ(0ul, file.DirData().count);
  EXPECT_EQ(128ul, file.DirData().grow);
  EXPECT_EQ(128ul, file.DirTable()->Count());
  EXPECT_EQ(kErrNone, file.Close());
  EXPECT_TRUE(expected == CTestFolder::Read(PathOf("new.cmf")));  // nothing changed: nothing written
}

TEST_F(CompositeFileTest, BannersAreDistinctAndFitTheHeader) {
  EXPECT_STREQ(kBanner9, CCmFile::kIdentify);
  EXPECT_STREQ(kBanner7, CCmFile::kIdentify2);
  EXPECT_STREQ(kBanner5, CCmFile::kIdentify3);
  EXPECT_STRNE(CCmFile::kIdentify, CCmFile::kIdentify2);
  EXPECT_STRNE(CCmFile::kIdentify2, CCmFile::kIdentify3);
  EXPECT_LT(std::strlen(CCmFile::kIdentify), 512u);
}

TEST_F(CompositeFileTest, CreateRefusals) {
  CCmFile empty(FileAt("zero.cmf"));
  EXPECT_EQ(kErrGeneric, empty.Create(CDynParms(0, 8), nullptr, nullptr, nullptr));
  EXPECT_FALSE(CTestFolder::Exists(PathOf("zero.cmf")));

  CCmFile longName(FileAt("long.cmf"));
  EXPECT_EQ(kErrInvalidParameter,
            longName.Create(CDynParms(8, 8), nullptr, nullptr, "a format name of thirty-two chars"));
  EXPECT_FALSE(CTestFolder::Exists(PathOf("long.cmf")));

  ASSERT_TRUE(CTestFolder::Write(PathOf("taken.cmf"), "someone's data"));
  CCmFile taken(FileAt("taken.cmf"));
  EXPECT_EQ(kErrInUse, taken.Create(CDynParms(8, 8), nullptr, nullptr, nullptr));
  EXPECT_EQ("someone's data", CTestFolder::Read(PathOf("taken.cmf")));
}

TEST_F(CompositeFileTest, CreateIgnoresARedirectBesideTheNewName) {
  ASSERT_TRUE(CTestFolder::Write(PathOf("victim.dat"), "keep me"));
  ASSERT_TRUE(CTestFolder::Write(PathOf("new$.cmf"), PathOf("victim.dat")));
  MakeFile("new.cmf");
  EXPECT_EQ("keep me", CTestFolder::Read(PathOf("victim.dat")));
  EXPECT_EQ(2204u, CTestFolder::Read(PathOf("new.cmf")).size());
}

TEST_F(CompositeFileTest, GetFormatOfAClosedFileLeavesItClosed) {
  MakeFile("fmt.cmf", 4, 4, "Preset Store");
  CCmFile file(FileAt("fmt.cmf"));
  char name[CCmFile::kFormatNameSize] = "x";
  EXPECT_EQ(kErrNone, file.GetFormat(name));
  EXPECT_STREQ("Preset Store", name);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(kErrInvalidFormat, file.Open(CFile::kPermRead, "Generic Composite File"));
  EXPECT_EQ(kErrNone, file.Open(CFile::kPermRead, "Preset Store"));
}

// Each case damages a fresh 128-slot file and expects Open to refuse it (or accept it).
struct SOpenCase {
  const char* what;
  void (*damage)(std::string& bytes);
  const char* format;
  long expected;
};

const SOpenCase kOpenCases[] = {
    {"intact", [](std::string&) {}, "Generic Composite File", 0},
    {"no format asked", [](std::string&) {}, nullptr, 0},
    {"version 7 banner",
     [](std::string& b) {
       std::memset(&b[0], 0, 512);
       std::memcpy(&b[0], kBanner7, sizeof kBanner7 - 1);
     },
     nullptr, 0},
    {"version 5 banner",
     [](std::string& b) {
       std::memset(&b[0], 0, 512);
       std::memcpy(&b[0], kBanner5, sizeof kBanner5 - 1);
     },
     nullptr, 0},
    {"exactly 656 bytes", [](std::string& b) { b.resize(656); }, nullptr, 100},
    {"cut inside the header", [](std::string& b) { b.resize(600); }, nullptr, 100},
    {"unknown banner", [](std::string& b) { b[3] = 'X'; }, nullptr, 100},
    {"banner without NUL", [](std::string& b) { std::memset(&b[0], 'A', 512); }, nullptr, 100},
    {"other format name", [](std::string&) {}, "Other Format", 2},
    {"tag code", [](std::string& b) { PutBE32(b, 544, 1); }, nullptr, 4},
    {"key code", [](std::string& b) { PutBE32(b, 548, 7); }, nullptr, 5},
    {"capacity 0", [](std::string& b) { PutBE32(b, 608, 0); }, nullptr, 1},
    {"count above capacity", [](std::string& b) { PutBE32(b, 612, 129); }, nullptr, 1},
    {"directory entry unused", [](std::string& b) { b[584] = 0; }, nullptr, 1},
    {"free entry unused", [](std::string& b) { b[596] = 0; }, nullptr, 1},
    {"capacity and size disagree", [](std::string& b) { PutBE32(b, 608, 129); }, nullptr, 1},
    {"capacity times 12 wraps",
     [](std::string& b) {
       PutBE32(b, 608, 0x40000000ul);  // x 12 = 0x300000000
       PutBE32(b, 588, 0);
     },
     nullptr, 1},
    {"directory larger than the file",
     [](std::string& b) {
       PutBE32(b, 608, 0x10000000ul);
       PutBE32(b, 588, 0xC0000000ul);
     },
     nullptr, 28},
    {"directory chain inside the header", [](std::string& b) { PutBE32(b, 592, 100); }, nullptr, 28},
    {"directory chain past the end", [](std::string& b) { PutBE32(b, 592, 5000); }, nullptr, 28},
    {"block longer than the file", [](std::string& b) { PutBE32(b, 656, 1600); }, nullptr, 28},
    {"block data beyond its length", [](std::string& b) { PutBE32(b, 660, 1537); }, nullptr, 28},
    {"file cut after the tag", [](std::string& b) { b.resize(1000); }, nullptr, 28},
    {"chain holds too little",
     [](std::string& b) {
       PutBE32(b, 660, 1500);
     },
     nullptr, 8},
    {"chain loops on itself",
     [](std::string& b) {
       PutBE32(b, 660, 0);
       PutBE32(b, 664, 656);
     },
     nullptr, 28},
    {"no directory block",
     [](std::string& b) { PutBE32(b, 592, 0); },
     nullptr, 8},
};

TEST_F(CompositeFileTest, OpenChecksTheFile) {
  MakeFile("template.cmf");
  const std::string pristine = CTestFolder::Read(PathOf("template.cmf"));
  for (const SOpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.what);
    std::string bytes = pristine;
    c.damage(bytes);
    ASSERT_TRUE(CTestFolder::Write(PathOf("case.cmf"), bytes));
    CCmFile file(FileAt("case.cmf"));
    EXPECT_EQ(c.expected, file.Open(CFile::kPermRead, c.format));
    if (c.expected) {
      EXPECT_FALSE(file.IsOpen());
      EXPECT_EQ(nullptr, file.DirTable());
      EXPECT_EQ(0ul, file.DirData().capacity);
    }
  }
}

TEST_F(CompositeFileTest, OperationsOnAClosedFile) {
  MakeFile("closed.cmf");
  CCmFile file(FileAt("closed.cmf"));
  unsigned long index = 0;
  CCmFile::SInfo info;
  CCmFile::SEntryInfo entryInfo;
  entryInfo.used = 1;
  EXPECT_EQ(kErrUnexpectedStatus, file.Close());
  EXPECT_EQ(kErrUnexpectedStatus, file.Flush());
  EXPECT_EQ(kErrUnexpectedStatus, file.GetInfo(info));
  EXPECT_EQ(kErrUnexpectedStatus, file.UseEntry(0));
  EXPECT_EQ(kErrUnexpectedStatus, file.UseFreeEntry(index));
  EXPECT_EQ(kErrUnexpectedStatus, file.FreeEntry(0));
  EXPECT_EQ(kErrUnexpectedStatus, file.AllocateEntry(0, 10));
  EXPECT_EQ(0, file.EntryIsUsed(0));
  EXPECT_EQ(0ul, file.EntrySize(0));
  EXPECT_EQ(kErrNone, file.GetEntryInfo(0, entryInfo));
  EXPECT_EQ(0, entryInfo.used);
}

// ---------------------------------------------------------------------------------------------
// Directory

TEST_F(CompositeFileTest, UseEntryGrowsTheDirectory) {
  auto file = OpenNew("grow.cmf");
  ASSERT_EQ(kErrNone, file->UseEntry(200));
  EXPECT_EQ(256ul, file->DirData().capacity);
  EXPECT_EQ(256ul * 12, file->DirData().dirEntry.size);
  EXPECT_EQ(1ul, file->DirData().count);
  EXPECT_EQ(kErrDamagedCompositeFile, file->UseEntry(200));
  EXPECT_EQ(1ul, file->DirData().count);
  ASSERT_EQ(kErrNone, file->AllocateEntry(200, 10));
  ASSERT_EQ(kErrNone, file->WriteEntry(200, "0123456789"));
  ASSERT_EQ(kErrNone, file->Close());

  CCmFile again(FileAt("grow.cmf"));
  ASSERT_EQ(kErrNone, again.Open(CFile::kPermRead, nullptr));
  EXPECT_EQ(256ul, again.DirData().capacity);
  EXPECT_TRUE(again.EntryIsUsed(200));
  EXPECT_FALSE(again.EntryIsUsed(199));
  EXPECT_EQ(0ul, again.EntrySize(256));
  char text[11] = {0};
  EXPECT_EQ(kErrNone, again.ReadEntry(200, text));
  EXPECT_STREQ("0123456789", text);
}

TEST_F(CompositeFileTest, DirectoryWithoutGrowthCannotExpand) {
  auto file = OpenNew("fixed.cmf", 2, 0);
  unsigned long index = 9;
  EXPECT_EQ(kErrNone, file->UseFreeEntry(index));
  EXPECT_EQ(0ul, index);
  EXPECT_EQ(kErrNone, file->UseFreeEntry(index));
  EXPECT_EQ(1ul, index);
  EXPECT_EQ(kErrCannotExpand, file->UseFreeEntry(index));
  EXPECT_EQ(kErrCannotExpand, file->UseEntry(5));
  EXPECT_EQ(2ul, file->DirData().capacity);
}

TEST_F(CompositeFileTest, UseFreeEntryTakesTheFirstHoleOrGrows) {
  auto file = OpenNew("free.cmf", 3, 5);
  unsigned long index = 0;
  for (unsigned long i = 0; i < 3; ++i) ASSERT_EQ(kErrNone, file->UseEntry(i));
  ASSERT_EQ(kErrNone, file->FreeEntry(1));
  EXPECT_EQ(kErrDamagedCompositeFile, file->FreeEntry(1));
  EXPECT_EQ(kErrNone, file->UseFreeEntry(index));
  EXPECT_EQ(1ul, index);
  EXPECT_EQ(kErrNone, file->UseFreeEntry(index));  // full: the slot after the last, by the grow step
  EXPECT_EQ(3ul, index);
  EXPECT_EQ(8ul, file->DirData().capacity);
  EXPECT_EQ(4ul, file->DirData().count);
}

TEST_F(CompositeFileTest, DestructorWritesTheDirectory) {
  {
    auto file = OpenNew("dtor.cmf", 4, 4);
    AddEntry(*file, 2, 300, 5);
  }
  CCmFile file(FileAt("dtor.cmf"));
  ASSERT_EQ(kErrNone, file.Open(CFile::kPermRead, nullptr));
  EXPECT_EQ(1ul, file.DirData().count);
  EXPECT_EQ(Pattern(300, 5), EntryBytes(file, 2));
}

// ---------------------------------------------------------------------------------------------
// Allocation

TEST_F(CompositeFileTest, AllocationAppendsOneBlock) {
  auto file = OpenNew("append.cmf");
  AddEntry(*file, 0, 100);
  EXPECT_EQ(2204ul, FirstOf(*file, 0));
  EXPECT_EQ(2204ul + 112, SizeOnDisk(*file));
  CCmFile::SEntryInfo info;
  ASSERT_EQ(kErrNone, file->GetEntryInfo(0, info));
  EXPECT_EQ(1, info.used);
  EXPECT_EQ(1ul, info.blocks);
  EXPECT_EQ(112ul, info.totalBytes);
  EXPECT_EQ(100ul, info.dataBytes);
  EXPECT_EQ(0, info.fragmented);

  ASSERT_EQ(kErrNone, file->AllocateEntry(0, 100));  // the same size keeps the data
  EXPECT_EQ(Pattern(100, 1), EntryBytes(*file, 0));
  EXPECT_EQ(kErrNone, file->AllocateEntry(0, 0));    // an empty entry has no block
  EXPECT_EQ(0ul, FirstOf(*file, 0));
  EXPECT_TRUE(file->EntryIsUsed(0));
  EXPECT_EQ(kErrDamagedCompositeFile, file->AllocateEntry(5, 10));  // not used
}

// A freed 100-byte block (112 long) between two entries, taken by a new entry of the given size.
struct SReuseCase {
  unsigned long size;
  unsigned long blockLength;  // of the new entry's block
  unsigned long freeBytes;    // left in the free list
  unsigned long freeBlocks;
};

const SReuseCase kReuseCases[] = {
    {100, 112, 0, 0},  // exactly
    {60, 112, 0, 0},   // 40 bytes of slack
    {56, 112, 0, 0},   // 44 bytes: still slack
    {55, 67, 33, 1},   // 45 bytes: split, a free block {45, 33}
    {40, 52, 48, 1},   // split, a free block {60, 48}
};

TEST_F(CompositeFileTest, AllocationReusesOrSplitsAFreeBlock) {
  for (const SReuseCase& c : kReuseCases) {
    SCOPED_TRACE(c.size);
    const std::string name = "reuse" + std::to_string(c.size) + ".cmf";
    auto file = OpenNew(name.c_str());
    AddEntry(*file, 0, 100);
    AddEntry(*file, 1, 100);
    const unsigned long end = SizeOnDisk(*file);
    ASSERT_EQ(kErrNone, file->FreeEntry(0));
    EXPECT_EQ(100ul, file->DirData().freeEntry.size);
    AddEntry(*file, 2, c.size, 3);
    EXPECT_EQ(2204ul, FirstOf(*file, 2));
    EXPECT_EQ(end, SizeOnDisk(*file));
    CCmFile::SEntryInfo entry;
    ASSERT_EQ(kErrNone, file->GetEntryInfo(2, entry));
    EXPECT_EQ(c.blockLength, entry.totalBytes);
    EXPECT_EQ(c.size, entry.dataBytes);
    EXPECT_EQ(c.blockLength != c.size + 12, entry.fragmented != 0);
    CCmFile::SInfo info;
    ASSERT_EQ(kErrNone, file->GetInfo(info));
    EXPECT_EQ(c.freeBytes, file->DirData().freeEntry.size);
    EXPECT_EQ(c.freeBlocks, info.free.blocks);
    EXPECT_EQ(c.freeBytes, info.free.dataBytes);
    if (c.freeBlocks) {
      EXPECT_EQ(2204ul + c.blockLength, file->DirData().freeEntry.first);
    }
    EXPECT_EQ(Pattern(c.size, 3), EntryBytes(*file, 2));
    EXPECT_EQ(Pattern(100, 1), EntryBytes(*file, 1));
    ASSERT_EQ(kErrNone, file->Close());
  }
}

TEST_F(CompositeFileTest, AdjacentFreeBlocksMerge) {
  auto file = OpenNew("merge.cmf");
  for (unsigned long i = 0; i < 4; ++i) AddEntry(*file, i, 100, i);
  ASSERT_EQ(kErrNone, file->FreeEntry(1));
  ASSERT_EQ(kErrNone, file->FreeEntry(0));
  ASSERT_EQ(kErrNone, file->Flush());
  CCmFile::SInfo info;
  ASSERT_EQ(kErrNone, file->GetInfo(info));
  EXPECT_EQ(1ul, info.free.blocks);
  EXPECT_EQ(224ul, info.free.totalBytes);
  EXPECT_EQ(212ul, info.free.dataBytes);
  EXPECT_EQ(2204ul, file->DirData().freeEntry.first);

  AddEntry(*file, 5, 212, 9);  // fills the merged block exactly
  EXPECT_EQ(2204ul, FirstOf(*file, 5));
  EXPECT_EQ(0ul, file->DirData().freeEntry.size);
  EXPECT_EQ(Pattern(212, 9), EntryBytes(*file, 5));
  EXPECT_EQ(Pattern(100, 3), EntryBytes(*file, 3));
}

TEST_F(CompositeFileTest, FreedTailShortensTheFileAtTheNextFlush) {
  auto file = OpenNew("tail.cmf");
  AddEntry(*file, 0, 100);
  AddEntry(*file, 1, 100);
  ASSERT_EQ(kErrNone, file->FreeEntry(1));
  EXPECT_EQ(2204ul + 224, SizeOnDisk(*file));
  ASSERT_EQ(kErrNone, file->Flush());
  EXPECT_EQ(2204ul + 112, SizeOnDisk(*file));
  EXPECT_EQ(0ul, file->DirData().freeEntry.size);
  EXPECT_EQ(0ul, file->DirData().freeEntry.first);
  ASSERT_EQ(kErrNone, file->Close());
  EXPECT_EQ(2204u + 112, CTestFolder::Read(PathOf("tail.cmf")).size());
}

TEST_F(CompositeFileTest, DiskFullLeavesTheEntryAsItWas) {
  auto file = OpenNew("full.cmf");
  AddEntry(*file, 0, 100);
  EXPECT_EQ(kErrDiskFull, file->AllocateEntry(0, 0xFFFFFF00ul));  // no volume here has 4 GB to spare
  EXPECT_EQ(100ul, file->EntrySize(0));
  EXPECT_EQ(Pattern(100, 1), EntryBytes(*file, 0));
}

// ---------------------------------------------------------------------------------------------
// Transfers

// Entry 4 made of three blocks: two freed 100-byte blocks and 50 appended bytes.
class CompositeFileChainTest : public CompositeFileTest {
 protected:
  void SetUp() override {
    CompositeFileTest::SetUp();
    file = OpenNew("chain.cmf");
    for (unsigned long i = 0; i < 4; ++i) AddEntry(*file, i, 100, i);
    ASSERT_EQ(kErrNone, file->FreeEntry(0));
    ASSERT_EQ(kErrNone, file->FreeEntry(2));
    AddEntry(*file, 4, 250, 7);
    reference = Pattern(250, 7);
  }
  std::unique_ptr<CCmFile> file;
  std::vector<char> reference;
};

TEST_F(CompositeFileChainTest, WholeTransfersCrossBlocks) {
  CCmFile::SEntryInfo info;
  ASSERT_EQ(kErrNone, file->GetEntryInfo(4, info));
  EXPECT_EQ(3ul, info.blocks);
  EXPECT_EQ(250ul, info.dataBytes);
  EXPECT_EQ(1, info.fragmented);
  EXPECT_EQ(reference, EntryBytes(*file, 4));
  EXPECT_EQ(Pattern(100, 1), EntryBytes(*file, 1));
  EXPECT_EQ(Pattern(100, 3), EntryBytes(*file, 3));
  ASSERT_EQ(kErrNone, file->Close());
  CCmFile again(FileAt("chain.cmf"));
  ASSERT_EQ(kErrNone, again.Open(CFile::kPermRead, nullptr));
  EXPECT_EQ(reference, EntryBytes(again, 4));
}

TEST_F(CompositeFileChainTest, PartialTransfersCrossBlocks) {
  struct SRange {
    unsigned long offset, count;
  };
  const SRange ranges[] = {{0, 250}, {0, 1}, {99, 2}, {90, 30}, {100, 100}, {150, 100}, {199, 51}, {249, 1}, {5, 0}};
  for (const SRange& r : ranges) {
    SCOPED_TRACE(r.offset);
    std::vector<char> got(r.count + 1, 'Z');
    ASSERT_EQ(kErrNone, file->ReadEntryPartial(4, got.data(), r.offset, r.count));
    EXPECT_EQ(0, std::memcmp(got.data(), reference.data() + r.offset, r.count));
    EXPECT_EQ('Z', got[r.count]);
  }
  for (const SRange& r : ranges) {
    std::vector<char> fresh = Pattern(r.count, 40 + r.offset);
    ASSERT_EQ(kErrNone, file->WriteEntryPartial(4, fresh.data(), r.offset, r.count));
    std::memcpy(reference.data() + r.offset, fresh.data(), r.count);
  }
  EXPECT_EQ(reference, EntryBytes(*file, 4));
  EXPECT_EQ(Pattern(100, 1), EntryBytes(*file, 1));
  EXPECT_EQ(Pattern(100, 3), EntryBytes(*file, 3));
}

TEST_F(CompositeFileChainTest, TransfersBeyondTheEntryAreRefused) {
  char bytes[300] = {0};
  EXPECT_EQ(kErrGeneric, file->WriteEntryPartial(4, bytes, 240, 11));
  EXPECT_EQ(kErrGeneric, file->ReadEntryPartial(4, bytes, 240, 11));
  EXPECT_EQ(kErrGeneric, file->ReadEntryPartial(4, bytes, 0xFFFFFFF0ul, 0x20));  // offset + count wraps
  EXPECT_EQ(reference, EntryBytes(*file, 4));
  EXPECT_EQ(kErrGeneric, file->ReadEntry(128, bytes));  // beyond the capacity
}

TEST_F(CompositeFileChainTest, BlockFormsCheckTheBlockSize) {
  CMemBlock small(249, CMemPool::Data());
  CMemBlock exact(250, CMemPool::Data());
  CMemBlock withPrologue(242, CMemPool::Data(), 8);  // 250 bytes in all
  EXPECT_EQ(kErrBufferSize, file->ReadEntry(4, small));
  EXPECT_EQ(kErrBufferSize, file->WriteEntry(4, small));
  EXPECT_EQ(kErrBufferSize, file->ReadEntry(4, withPrologue));
  EXPECT_EQ(kErrBufferSize, file->ReadEntryPartial(4, small, 0, 250));
  EXPECT_EQ(kErrNone, file->ReadEntry(4, exact));
  EXPECT_EQ(0, std::memcmp(exact.Get(), reference.data(), 250));
  EXPECT_EQ(kErrNone, file->ReadEntry_(4, withPrologue));
  EXPECT_EQ(0, std::memcmp(withPrologue.Get_(), reference.data(), 250));
  EXPECT_EQ(kErrNone, file->ReadEntryPartial_(4, withPrologue, 10, 250 - 10));
  EXPECT_EQ(0, std::memcmp(withPrologue.Get_(), reference.data() + 10, 240));
  exact.Set(0x5A);
  EXPECT_EQ(kErrNone, file->WriteEntry(4, exact));
  EXPECT_EQ(std::vector<char>(250, 0x5A), EntryBytes(*file, 4));
}

// ---------------------------------------------------------------------------------------------
// Damaged chains answer a status instead of looping or reading past their blocks.

TEST_F(CompositeFileTest, ShortChainAnswersDamagedData) {
  {
    auto file = OpenNew("short.cmf");
    AddEntry(*file, 0, 100);
  }
  std::string bytes = CTestFolder::Read(PathOf("short.cmf"));
  PutBE32(bytes, 2204 + 4, 90);  // the block holds 10 bytes fewer than the slot says
  ASSERT_TRUE(CTestFolder::Write(PathOf("short.cmf"), bytes));
  CCmFile file(FileAt("short.cmf"));
  ASSERT_EQ(kErrNone, file.Open(CFile::kPermRead, nullptr));
  std::vector<char> data(100);
  EXPECT_EQ(kErrDamagedData, file.ReadEntry(0, data.data()));
}

TEST_F(CompositeFileTest, LoopingFreeListIsReportedNotFollowed) {
  {
    auto file = OpenNew("loop.cmf");
    for (unsigned long i = 0; i < 3; ++i) AddEntry(*file, i, 100, i);
    ASSERT_EQ(kErrNone, file->FreeEntry(0));
  }
  CCmFile file(FileAt("loop.cmf"));
  ASSERT_EQ(kErrNone, file.Open(CFile::kPermReadWrite, nullptr));
  ASSERT_EQ(2204ul, file.DirData().freeEntry.first);  // the free block
  PatchOpen(file, 2204 + 8, 2204);                     // now points at itself
  CCmFile::SInfo info;
  EXPECT_EQ(kErrDamagedCompositeFile, file.GetInfo(info));
  ASSERT_EQ(kErrNone, file.FreeEntry(1));
  EXPECT_EQ(kErrDamagedCompositeFile, file.Flush());
  EXPECT_EQ(kErrNone, file.UseEntry(7));
  EXPECT_EQ(kErrDamagedCompositeFile, file.AllocateEntry(7, 50));
}

TEST_F(CompositeFileTest, EntryChainIntoTheHeaderIsRefused) {
  {
    auto file = OpenNew("hdr.cmf");
    AddEntry(*file, 0, 100);
    AddEntry(*file, 1, 100);
  }
  CCmFile file(FileAt("hdr.cmf"));
  ASSERT_EQ(kErrNone, file.Open(CFile::kPermReadWrite, nullptr));
  PatchOpen(file, 2204 + 8, 16);  // entry 0's block continues inside the banner
  PatchOpen(file, 2204 + 4, 50);
  std::vector<char> data(100, 'Q');
  EXPECT_EQ(kErrDamagedCompositeFile, file.WriteEntry(0, data.data()));
  EXPECT_EQ(kErrDamagedCompositeFile, file.FreeEntry(0));
  ASSERT_EQ(kErrNone, file.Close());
  std::string after = CTestFolder::Read(PathOf("hdr.cmf"));
  EXPECT_EQ(0, std::memcmp(after.data(), kBanner9, sizeof kBanner9 - 1));
}

// A file to be written to has its chains walked as it opens: blocks that two chains share, that
// a chain meets twice or that overlap, chains holding more than their slot's size, and free bytes
// that the free list does not hold are refused (28) before a byte is written, while opening for
// reading takes the file as before. The forms the system writes (chains of several blocks, slack,
// a free list) open for writing. The directory's last slot is used, so that every slot's chain
// and the directory's own must be walked to find the damage.
TEST_F(CompositeFileTest, OpeningForWritingRefusesCrossedChains) {
  {
    auto file = OpenNew("chains.cmf", 5, 5);
    AddEntry(*file, 0, 100);
    AddEntry(*file, 1, 100);
    AddEntry(*file, 2, 100);
    AddEntry(*file, 3, 40);
    AddEntry(*file, 4, 60, 4);
    ASSERT_EQ(kErrNone, file->FreeEntry(1));
    AddEntry(*file, 1, 150);  // the freed block, then a new one at the end
    ASSERT_EQ(kErrNone, file->FreeEntry(2));
    ASSERT_EQ(kErrNone, file->UseEntry(2));
    ASSERT_EQ(kErrNone, file->AllocateEntry(2, 60));  // the freed block whole, with slack
    ASSERT_EQ(kErrNone, file->FreeEntry(3));
  }
  const std::string sound = CTestFolder::Read(PathOf("chains.cmf"));
  unsigned long e0, e1, e1b, e2, freeBlock, slots;
  {
    CCmFile file(FileAt("chains.cmf"));
    ASSERT_EQ(kErrNone, file.Open(CFile::kPermRead, nullptr));
    ASSERT_EQ(5ul, file.DirData().capacity);
    e0 = FirstOf(file, 0), e1 = FirstOf(file, 1), e2 = FirstOf(file, 2);
    freeBlock = file.DirData().freeEntry.first;
    slots = file.DirData().dirEntry.first + 12;  // the directory table's data
    ASSERT_EQ(0ul, GetBE32(sound, file.DirData().dirEntry.first + 8));  // in one block
    e1b = GetBE32(sound, e1 + 8);
    ASSERT_NE(0ul, e1b);             // entry 1 has two blocks
    ASSERT_NE(0ul, freeBlock);       // and the free list one
    ASSERT_EQ(112ul, GetBE32(sound, e2));  // entry 2's 60 bytes lie in a block of 100
  }
  auto patched = [&](std::initializer_list<std::pair<unsigned long, unsigned long>> words) {
    std::string bytes = sound;
    for (const auto& word : words) PutBE32(bytes, word.first, word.second);
    return bytes;
  };
  auto swapped = [&](unsigned long a, unsigned long b) {
    std::string bytes = sound;
    for (unsigned long i = 0; i < 12; ++i) std::swap(bytes[a + i], bytes[b + i]);
    return bytes;
  };
  const unsigned long freeBytes = GetBE32(sound, 600);
  struct SCase {
    const char* name;
    std::string bytes;
    long forWriting;
  } cases[] = {
      {"as written", sound, kErrNone},
      {"tags of two chains swapped", swapped(e0, e1b), kErrDamagedCompositeFile},
      {"tags of a chain and the free list swapped", swapped(e2, freeBlock), kErrDamagedCompositeFile},
      {"a chain going on into another's block", patched({{e0 + 8, e2}}), kErrDamagedCompositeFile},
      {"a chain looping back", patched({{e1b + 8, e1}}), kErrDamagedCompositeFile},
      {"the free list looping", patched({{freeBlock + 8, freeBlock}}), kErrDamagedCompositeFile},
      {"a block reaching into the next", patched({{e0, GetBE32(sound, e0) + 12}}), kErrDamagedCompositeFile},
      {"a chain going on into the header", patched({{e0 + 8, 16}}), kErrDamagedCompositeFile},
      {"free bytes beyond the free list", patched({{600, freeBytes + 1}}), kErrDamagedCompositeFile},
      {"free bytes short of the free list", patched({{600, freeBytes - 1}}), kErrDamagedCompositeFile},
      {"a slot on the directory's own block", patched({{slots + 4, 60}, {slots + 8, slots - 12}}),
       kErrDamagedCompositeFile},
      {"the last slot on another's block", patched({{slots + 4 * 12 + 8, e2}}), kErrDamagedCompositeFile},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(CTestFolder::Write(PathOf("case.cmf"), c.bytes));
    {
      CCmFile file(FileAt("case.cmf"));
      EXPECT_EQ(kErrNone, file.Open(CFile::kPermRead, nullptr));
    }
    CCmFile file(FileAt("case.cmf"));
    EXPECT_EQ(c.forWriting, file.Open(CFile::kPermReadWrite, nullptr));
    EXPECT_EQ(c.forWriting == kErrNone, file.IsOpen() != 0);
    if (file.IsOpen()) {
      EXPECT_EQ(Pattern(150, 1), EntryBytes(file, 1));
      EXPECT_EQ(kErrNone, file.Close());
    }
    EXPECT_TRUE(c.bytes == CTestFolder::Read(PathOf("case.cmf")));
  }
}

// A chain of a large file that comes back to its own block is refused for writing as soon as it
// holds more than its slot's size, or, where its block holds no data, at the walk's bound; either
// way in time proportional to the file, and the file stays as it was.
TEST_F(CompositeFileTest, ALargeFileWhoseChainLoopsIsRefusedForWriting) {
  const unsigned long kSize = 6ul << 20;
  unsigned long first;
  {
    auto file = OpenNew("large.cmf", 4, 4);
    AddEntry(*file, 0, kSize);
    first = FirstOf(*file, 0);
  }
  const std::string sound = CTestFolder::Read(PathOf("large.cmf"));
  struct SCase {
    const char* name;
    unsigned long dataLength;
  } cases[] = {
      {"the block with its data", kSize},
      {"the block without data", 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = sound;
    PutBE32(bytes, first + 4, c.dataLength);
    PutBE32(bytes, first + 8, first);
    ASSERT_TRUE(CTestFolder::Write(PathOf("loop.cmf"), bytes));
    CCmFile file(FileAt("loop.cmf"));
    EXPECT_EQ(kErrDamagedCompositeFile, file.Open(CFile::kPermReadWrite, nullptr));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(bytes == CTestFolder::Read(PathOf("loop.cmf")));
  }
}

// ---------------------------------------------------------------------------------------------
// Rebuild

namespace {

unsigned long advances = 0;

long CountAdvances(intptr_t, const CCFEntryParms* message, CCFEntryData*) {
  if (message->Value() == CProgress::kAdvanced) ++advances;
  return 0;
}

}  // namespace

TEST_F(CompositeFileTest, RebuildCompactsAndKeepsEveryEntry) {
  const unsigned long sizes[] = {100, 0, 200000, 70, 5000, 1};
  {
    auto file = OpenNew("rb.cmf", 4, 4);
    for (unsigned long i = 0; i < 6; ++i) AddEntry(*file, i, sizes[i], i);
    AddEntry(*file, 7, 300, 70);
    AddEntry(*file, 8, 300, 80);
    ASSERT_EQ(kErrNone, file->FreeEntry(7));
    ASSERT_EQ(kErrNone, file->AllocateEntry(0, 150));  // moves entry 0, leaving holes
    std::vector<char> zero = Pattern(150, 0);
    ASSERT_EQ(kErrNone, file->WriteEntry(0, zero.data()));
    ASSERT_EQ(kErrNone, file->AllocateEntry(3, 350));  // taken from freed blocks: a chain
    std::vector<char> three = Pattern(350, 3);
    ASSERT_EQ(kErrNone, file->WriteEntry(3, three.data()));
  }
  ASSERT_TRUE(CProgress::InitializeDefaultThread(8, CDynParms(4, 4)));
  ASSERT_TRUE(CProgress::SubscribeToTLCF(1, CountAdvances));
  advances = 0;
  CCmFile file(FileAt("rb.cmf"));
  EXPECT_EQ(kErrNone, file.Rebuild("Rebuilt", 1000));
  CProgress::TerminateDefaultThread();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(12ul, advances);  // one step per slot
  EXPECT_EQ(std::vector<std::string>{"rb.cmf"}, folder.Names());

  ASSERT_EQ(kErrNone, file.Open(CFile::kPermRead, "Rebuilt"));
  EXPECT_EQ(12ul, file.DirData().capacity);
  EXPECT_EQ(4ul, file.DirData().grow);
  EXPECT_EQ(7ul, file.DirData().count);
  const unsigned long finalSizes[] = {150, 0, 200000, 350, 5000, 1};
  const unsigned seeds[] = {0, 1, 2, 3, 4, 5};
  unsigned long expectedSize = 668 + 12 * 12;
  for (unsigned long i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(file.EntryIsUsed(i));
    EXPECT_EQ(Pattern(finalSizes[i], seeds[i]), EntryBytes(file, i));
    CCmFile::SEntryInfo info;
    ASSERT_EQ(kErrNone, file.GetEntryInfo(i, info));
    EXPECT_EQ(finalSizes[i] ? 1ul : 0ul, info.blocks);
    EXPECT_EQ(0, info.fragmented);
    if (finalSizes[i]) expectedSize += finalSizes[i] + 12;
  }
  EXPECT_FALSE(file.EntryIsUsed(7));
  EXPECT_EQ(Pattern(300, 80), EntryBytes(file, 8));
  expectedSize += 312;
  CCmFile::SInfo info;
  ASSERT_EQ(kErrNone, file.GetInfo(info));
  EXPECT_EQ(0ul, info.free.blocks);
  EXPECT_EQ(0ul, file.DirData().freeEntry.size);
  EXPECT_EQ(expectedSize, SizeOnDisk(file));
}

TEST_F(CompositeFileTest, RebuildWithoutAThreadKeepsTheFormat) {
  MakeFile("plain.cmf", 2, 2, "Keep Me");
  {
    CCmFile file(FileAt("plain.cmf"));
    ASSERT_EQ(kErrNone, file.Open(CFile::kPermReadWrite, nullptr));
    AddEntry(file, 1, 1000, 4);
  }
  CCmFile file(FileAt("plain.cmf"));
  EXPECT_EQ(kErrNone, file.Rebuild(nullptr, 0));
  ASSERT_EQ(kErrNone, file.Open(CFile::kPermRead, "Keep Me"));
  EXPECT_EQ(Pattern(1000, 4), EntryBytes(file, 1));
  EXPECT_EQ(kErrInUse, file.Rebuild(nullptr, 0));  // only a closed file
}

TEST_F(CompositeFileTest, RebuildRefusesAReadOnlyFile) {
  MakeFile("ro.cmf");
  const std::string before = CTestFolder::Read(PathOf("ro.cmf"));
  ASSERT_TRUE(SetFileAttributesA(PathOf("ro.cmf").c_str(), FILE_ATTRIBUTE_READONLY));
  CCmFile file(FileAt("ro.cmf"));
  EXPECT_EQ(kErrPermission, file.Rebuild(nullptr, 0));
  EXPECT_EQ(before, CTestFolder::Read(PathOf("ro.cmf")));
  EXPECT_EQ(std::vector<std::string>{"ro.cmf"}, folder.Names());
}

TEST_F(CompositeFileTest, FailedRebuildLeavesTheFileAndNoLeftovers) {
  {
    auto file = OpenNew("bad.cmf", 4, 4);
    AddEntry(*file, 0, 100);
    AddEntry(*file, 1, 100);
  }
  std::string bytes = CTestFolder::Read(PathOf("bad.cmf"));
  const unsigned long entry1 = 668 + 48 + 112;
  PutBE32(bytes, entry1 + 8, entry1);  // entry 1 loops on itself with data to spare
  PutBE32(bytes, entry1 + 4, 0);
  ASSERT_TRUE(CTestFolder::Write(PathOf("bad.cmf"), bytes));
  CCmFile file(FileAt("bad.cmf"));
  EXPECT_EQ(kErrDamagedCompositeFile, file.Rebuild(nullptr, 0));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(bytes == CTestFolder::Read(PathOf("bad.cmf")));
  EXPECT_EQ(std::vector<std::string>{"bad.cmf"}, folder.Names());
}

// ---------------------------------------------------------------------------------------------
// An open file remembers block tags, bytes read ahead and bytes it has not written yet; none of
// that may survive a change of the bytes it stands for.

// Entries around the sizes of the read-ahead window and of the pieces in which held writes go
// out, with a model of what each must hold. Each step changes the file after every entry has
// been read (so the tags and the window are full of what the step changes).
struct CompositeFileMemoryTest : public CompositeFileTest {
  void SetUp() override {
    CompositeFileTest::SetUp();
    file = OpenNew("mem.cmf", 8, 8);
    const unsigned long sizes[] = {100, 70000, 300000, 12, 5000, 140000};
    for (unsigned long i = 0; i < 6; ++i) Put(i, sizes[i], i + 1);
  }

  // Gives the entry size bytes of a fresh pattern (using the slot first when it is free).
  void Put(unsigned long index, unsigned long size, unsigned seed) {
    if (!file->EntryIsUsed(index)) {
      ASSERT_EQ(kErrNone, file->UseEntry(index));
    }
    ASSERT_EQ(kErrNone, file->AllocateEntry(index, size));
    model[index] = Pattern(size, seed);
    ASSERT_EQ(kErrNone, file->WriteEntry(index, model[index].data()));
  }

  void WritePart(unsigned long index, unsigned long offset, unsigned long count, unsigned seed) {
    std::vector<char> bytes = Pattern(count, seed);
    ASSERT_EQ(kErrNone, file->WriteEntryPartial(index, bytes.data(), offset, count));
    std::memcpy(model[index].data() + offset, bytes.data(), count);
  }

  void Free(unsigned long index) {
    ASSERT_EQ(kErrNone, file->FreeEntry(index));
    model.erase(index);
  }

  unsigned long Size() { return SizeOnDisk(*file); }
  std::vector<char> Bytes(unsigned long index) { return EntryBytes(*file, index); }

  void Reopen() {
    ASSERT_EQ(kErrNone, file->Close());
    ASSERT_EQ(kErrNone, file->Open(CFile::kPermReadWrite, nullptr));
  }

  // Every entry as the model says, and statistics that agree with the directory.
  void ExpectAll() {
    for (const auto& entry : model) {
      SCOPED_TRACE(entry.first);
      EXPECT_EQ(entry.second, EntryBytes(*file, entry.first));
      CCmFile::SEntryInfo info;
      ASSERT_EQ(kErrNone, file->GetEntryInfo(entry.first, info));
      EXPECT_EQ(entry.second.size(), info.dataBytes);
    }
    EXPECT_EQ(model.size(), file->DirData().count);
    CCmFile::SInfo info;
    ASSERT_EQ(kErrNone, file->GetInfo(info));
    EXPECT_EQ(file->DirData().freeEntry.size, info.free.dataBytes);
  }

  std::unique_ptr<CCmFile> file;
  std::map<unsigned long, std::vector<char>> model;
};

struct SMemoryStep {
  const char* what;
  void (*change)(CompositeFileMemoryTest& t);
};

const SMemoryStep kMemorySteps[] = {
    {"rewritten whole", [](CompositeFileMemoryTest& t) {
       t.model[1] = Pattern(70000, 20);
       ASSERT_EQ(kErrNone, t.file->WriteEntry(1, t.model[1].data()));
     }},
    {"rewritten right after it was read", [](CompositeFileMemoryTest& t) {
       EXPECT_EQ(t.model[5], t.Bytes(5));
       t.WritePart(5, 100, 50, 33);
       EXPECT_EQ(t.model[5], t.Bytes(5));
       t.WritePart(3, 2, 3, 34);
       EXPECT_EQ(t.model[3], t.Bytes(3));
     }},
    {"rewritten in parts", [](CompositeFileMemoryTest& t) {
       t.WritePart(2, 1000, 200000, 21);
       t.WritePart(5, 139990, 10, 22);
       t.WritePart(3, 0, 12, 23);
     }},
    {"freed, and its block split for a smaller entry", [](CompositeFileMemoryTest& t) {
       t.Free(1);
       t.Put(6, 30000, 24);  // a new tag where entry 1's data was
     }},
    {"grown into a chain of freed blocks", [](CompositeFileMemoryTest& t) {
       t.Put(4, 60000, 25);
       CCmFile::SEntryInfo info;
       ASSERT_EQ(kErrNone, t.file->GetEntryInfo(4, info));
       EXPECT_LT(1ul, info.blocks);
     }},
    {"freed at the end, the file cut and the end used again", [](CompositeFileMemoryTest& t) {
       const unsigned long before = t.Size();
       t.Free(4);
       ASSERT_EQ(kErrNone, t.file->Flush());
       EXPECT_GT(before, t.Size());
       t.Put(7, 90000, 26);
     }},
    {"neighbours freed, merged and filled", [](CompositeFileMemoryTest& t) {
       t.Free(0);
       t.Free(6);
       ASSERT_EQ(kErrNone, t.file->Flush());
       t.Put(8, t.file->DirData().freeEntry.size, 27);
     }},
    {"shrunk", [](CompositeFileMemoryTest& t) { t.Put(2, 10, 28); }},
    {"reopened", [](CompositeFileMemoryTest& t) { t.Reopen(); }},
    {"changed after reopening", [](CompositeFileMemoryTest& t) {
       t.WritePart(7, 5, 89990, 29);
       t.Put(9, 250000, 30);
     }},
    {"rebuilt", [](CompositeFileMemoryTest& t) {
       ASSERT_EQ(kErrNone, t.file->Close());
       ASSERT_EQ(kErrNone, t.file->Rebuild(nullptr, 0));
       ASSERT_EQ(kErrNone, t.file->Open(CFile::kPermReadWrite, nullptr));
     }},
    {"changed after the rebuild", [](CompositeFileMemoryTest& t) {
       t.Free(3);
       t.Put(3, 70, 31);
       t.WritePart(9, 65000, 70000, 32);
     }},
};

TEST_F(CompositeFileMemoryTest, ReadsFollowEveryChange) {
  ExpectAll();
  for (const SMemoryStep& step : kMemorySteps) {
    SCOPED_TRACE(step.what);
    step.change(*this);
    if (HasFatalFailure()) return;
    ExpectAll();
    ExpectAll();  // the second time from what the first one left in memory
  }
  ASSERT_EQ(kErrNone, file->Close());
  ASSERT_EQ(kErrNone, file->Open(CFile::kPermRead, nullptr));
  ExpectAll();
}

// Reading entries one after the other from a freshly opened file reads ahead; a write into what
// was read ahead must show in the next read.
TEST_F(CompositeFileTest, BytesReadAheadFollowWrites) {
  {
    auto file = OpenNew("ahead.cmf");
    for (unsigned long i = 0; i < 3; ++i) AddEntry(*file, i, 5000, i);
  }
  CCmFile file(FileAt("ahead.cmf"));
  ASSERT_EQ(kErrNone, file.Open(CFile::kPermReadWrite, nullptr));
  std::vector<char> expected[3] = {Pattern(5000, 0), Pattern(5000, 1), Pattern(5000, 2)};
  for (unsigned long i = 0; i < 2; ++i) EXPECT_EQ(expected[i], EntryBytes(file, i));
  ASSERT_EQ(kErrNone, file.WriteEntryPartial(1, "XYZ", 4990, 3));
  std::memcpy(expected[1].data() + 4990, "XYZ", 3);
  EXPECT_EQ(expected[1], EntryBytes(file, 1));
  EXPECT_EQ(expected[2], EntryBytes(file, 2));
  EXPECT_EQ(expected[0], EntryBytes(file, 0));
  expected[1] = Pattern(5000, 9);
  ASSERT_EQ(kErrNone, file.WriteEntry(1, expected[1].data()));
  for (unsigned long i = 0; i < 3; ++i) EXPECT_EQ(expected[i], EntryBytes(file, i));

  // Changed while closed: the reopened file reads its tags and bytes again.
  ASSERT_EQ(2204ul + 5012, FirstOf(file, 1));
  ASSERT_EQ(2204ul + 2 * 5012, FirstOf(file, 2));
  ASSERT_EQ(kErrNone, file.Close());
  std::string bytes = CTestFolder::Read(PathOf("ahead.cmf"));
  bytes[2204 + 5012 + 12] = 'Q';
  PutBE32(bytes, 2204 + 2 * 5012 + 4, 4000);  // entry 2's block holds too little
  ASSERT_TRUE(CTestFolder::Write(PathOf("ahead.cmf"), bytes));
  ASSERT_EQ(kErrNone, file.Open(CFile::kPermRead, nullptr));
  expected[1][0] = 'Q';
  EXPECT_EQ(expected[1], EntryBytes(file, 1));
  std::vector<char> data(5000);
  EXPECT_EQ(kErrDamagedData, file.ReadEntry(2, data.data()));
}

// Entry 1's chain is damaged to continue inside entry 0's data, where a tag stands that makes it
// readable. Once entry 0 is rewritten there is no tag there any more: the walk must see that,
// although it read the old tag a moment before.
TEST_F(CompositeFileTest, AnOverwrittenTagIsNotTrustedAgain) {
  std::string zero(100, 'a');
  PutBE32(zero, 20, 62);  // a block [2236, 2298) inside entry 0's data [2216, 2316)
  PutBE32(zero, 24, 50);
  PutBE32(zero, 28, 0);
  {
    auto file = OpenNew("overlap.cmf");
    ASSERT_EQ(kErrNone, file->UseEntry(0));
    ASSERT_EQ(kErrNone, file->AllocateEntry(0, 100));
    ASSERT_EQ(kErrNone, file->WriteEntry(0, zero.data()));
    AddEntry(*file, 1, 100, 5);
    ASSERT_EQ(2316ul, FirstOf(*file, 1));
  }
  CCmFile file(FileAt("overlap.cmf"));
  ASSERT_EQ(kErrNone, file.Open(CFile::kPermReadWrite, nullptr));
  PatchOpen(file, 2316 + 4, 50);    // entry 1: 50 bytes here,
  PatchOpen(file, 2316 + 8, 2236);  // and 50 in the block inside entry 0
  std::vector<char> expected = Pattern(100, 5);
  std::memcpy(expected.data() + 50, zero.data() + 32, 50);
  EXPECT_EQ(expected, EntryBytes(file, 1));
  const std::vector<char> ones(100, (char)0xFF);
  ASSERT_EQ(kErrNone, file.WriteEntry(0, ones.data()));
  std::vector<char> data(100);
  EXPECT_EQ(kErrDamagedCompositeFile, file.ReadEntry(1, data.data()));
  CCmFile::SEntryInfo info;
  EXPECT_EQ(kErrDamagedCompositeFile, file.GetEntryInfo(1, info));
  EXPECT_EQ(kErrDamagedCompositeFile, file.WriteEntryPartial(1, data.data(), 60, 10));
}

// A chain that loops is refused each time, also when its tags are already in memory.
TEST_F(CompositeFileTest, ALoopIsRefusedEveryTime) {
  {
    auto file = OpenNew("loops.cmf");
    AddEntry(*file, 0, 100);
    AddEntry(*file, 1, 100);
  }
  CCmFile file(FileAt("loops.cmf"));
  ASSERT_EQ(kErrNone, file.Open(CFile::kPermReadWrite, nullptr));
  PatchOpen(file, 2316 + 4, 40);    // entry 1 holds 40 bytes, then goes on
  PatchOpen(file, 2316 + 8, 2316);  // at itself
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    std::vector<char> data(100);
    CCmFile::SEntryInfo info;
    EXPECT_EQ(kErrDamagedCompositeFile, file.GetEntryInfo(1, info));
    EXPECT_EQ(kErrDamagedData, file.ReadEntry(1, data.data()));  // 40 + 40 + 40 bytes exceed the 100 of the slot
    EXPECT_EQ(kErrDamagedData, file.WriteEntry(1, data.data()));
    EXPECT_EQ(Pattern(100, 1), EntryBytes(file, 0));
  }
}

// Writes that grow the file are held back a while; whatever asks for the file's bytes or size
// must not notice.
TEST_F(CompositeFileTest, HeldBackBytesReachTheDisk) {
  auto file = OpenNew("held.cmf");
  AddEntry(*file, 0, 100);
  ASSERT_EQ(kErrNone, file->UseEntry(1));
  ASSERT_EQ(kErrNone, file->AllocateEntry(1, 5000));  // allocated, never written: zeros
  EXPECT_EQ(2204ul + 112 + 5012, SizeOnDisk(*file));
  ASSERT_EQ(kErrNone, file->Flush());
  std::string disk = CTestFolder::Read(PathOf("held.cmf"));
  ASSERT_EQ(2204u + 112 + 5012, disk.size());
  EXPECT_EQ(0, std::memcmp(disk.data() + 2216, Pattern(100, 1).data(), 100));
  EXPECT_EQ(std::string(5000, '\0'), disk.substr(2316 + 12));

  AddEntry(*file, 2, 70000, 3);
  EXPECT_EQ(Pattern(70000, 3), EntryBytes(*file, 2));
  ASSERT_EQ(kErrNone, file->UseEntry(3));
  ASSERT_EQ(kErrNone, file->AllocateEntry(3, 20));
  EXPECT_EQ(std::vector<char>(5000, 0), EntryBytes(*file, 1));
  EXPECT_EQ(std::vector<char>(20, 0), EntryBytes(*file, 3));
  ASSERT_EQ(kErrNone, file->UseEntry(4));
  ASSERT_EQ(kErrNone, file->AllocateEntry(4, 300));
  const unsigned long size = SizeOnDisk(*file);
  ASSERT_EQ(kErrNone, file->Close());
  EXPECT_EQ(size, CTestFolder::Read(PathOf("held.cmf")).size());
  ASSERT_EQ(kErrNone, file->Open(CFile::kPermRead, nullptr));
  EXPECT_EQ(Pattern(70000, 3), EntryBytes(*file, 2));
  EXPECT_EQ(std::vector<char>(300, 0), EntryBytes(*file, 4));
}

// CFile's own transfers used on an open composite file see and change the real bytes, and the
// entry operations afterwards see what they changed.
TEST_F(CompositeFileTest, DirectTransfersOnTheFileAreSeen) {
  auto file = OpenNew("direct.cmf");
  AddEntry(*file, 0, 100);
  std::vector<char> expected = Pattern(100, 1);
  EXPECT_EQ(expected, EntryBytes(*file, 0));
  const unsigned long data = FirstOf(*file, 0) + 12;
  ASSERT_EQ(kErrNone, file->SetFilePos(CFile::kPosStart, (long)(data + 10)));
  unsigned long count = 3;
  ASSERT_EQ(kErrNone, file->Write(count, "XYZ"));
  std::memcpy(expected.data() + 10, "XYZ", 3);
  EXPECT_EQ(expected, EntryBytes(*file, 0));

  ASSERT_EQ(kErrNone, file->WriteEntryPartial(0, "abc", 0, 3));
  ASSERT_EQ(kErrNone, file->SetFilePos(CFile::kPosStart, (long)data));
  char got[13] = {0};
  count = 13;
  ASSERT_EQ(kErrNone, file->Read(count, got, 1));
  EXPECT_EQ(0, std::memcmp(got, "abc", 3));
  EXPECT_EQ(0, std::memcmp(got + 10, "XYZ", 3));

  ASSERT_EQ(kErrNone, file->UseEntry(1));
  ASSERT_EQ(kErrNone, file->AllocateEntry(1, 50));  // grows the file by a block not yet written
  ASSERT_EQ(kErrNone, file->SetFilePos(CFile::kPosStart, (long)(FirstOf(*file, 1) + 12)));
  char zeros[50];
  std::memset(zeros, 1, sizeof zeros);
  count = sizeof zeros;
  ASSERT_EQ(kErrNone, file->Read(count, zeros, 1));
  EXPECT_EQ(std::vector<char>(50, 0), std::vector<char>(zeros, zeros + 50));
  unsigned long size = 0;
  ASSERT_EQ(kErrNone, file->GetFSize(size, 0));
  EXPECT_EQ(FirstOf(*file, 1) + 62, size);
}

// Offsets are unsigned 32-bit words: an entry beyond 2 GB is reached like any other (the file
// system keeps the unwritten gigabytes as a hole where it can).
TEST_F(CompositeFileTest, EntriesBeyondTwoGigabytesAreReached) {
  auto file = OpenNew("large.cmf");
  AddEntry(*file, 0, 100);
  ASSERT_EQ(kErrNone, file->UseEntry(1));
  const long allocated = file->AllocateEntry(1, 0x80000000ul);
  if (allocated == -34) GTEST_SKIP() << "the volume has no 2 GB to spare";
  ASSERT_EQ(0, allocated);
  AddEntry(*file, 2, 100, 7);
  EXPECT_LT(0x80000000ul, FirstOf(*file, 2));
  ASSERT_EQ(kErrNone, file->WriteEntryPartial(1, "abcd", 0x7FFFFFF0ul, 4));
  ASSERT_EQ(kErrNone, file->Close());

  ASSERT_EQ(kErrNone, file->Open(CFile::kPermReadWrite, nullptr));
  EXPECT_EQ(Pattern(100, 7), EntryBytes(*file, 2));
  char bytes[8];
  ASSERT_EQ(kErrNone, file->ReadEntryPartial(1, bytes, 0x7FFFFFF0ul, 8));
  EXPECT_EQ(0, std::memcmp(bytes, "abcd\0\0\0\0", 8));
  ASSERT_EQ(kErrNone, file->FreeEntry(1));
  ASSERT_EQ(kErrNone, file->FreeEntry(2));
  ASSERT_EQ(kErrNone, file->Flush());  // the freed end is cut off
  EXPECT_EQ(2316ul, SizeOnDisk(*file));
}

// Damaged forms of a file with two entries of 100 bytes (directory data at 668, slots of 12
// bytes {used, pad, size, first}, the entries' blocks at 716 and 828; 940 bytes in all): the file
// cut at its field boundaries, entries reaching past the file, chains that do not hold their
// entry's size. Open refuses what reaches past the file; a rebuild answers what it cannot copy,
// keeps the file as it was and leaves nothing behind; no rebuild grows the file.
TEST_F(CompositeFileTest, DamagedEntriesAreRefusedAndNeverRebuiltLarger) {
  {
    auto file = OpenNew("template.cmf", 4, 4);
    AddEntry(*file, 0, 100);
    AddEntry(*file, 1, 100, 2);
  }
  const std::string pristine = CTestFolder::Read(PathOf("template.cmf"));
  ASSERT_EQ(940u, pristine.size());
  const size_t slot0 = 668, slot1 = 680;
  struct SCase {
    std::string what;
    std::string bytes;
    long opened, rebuilt;
  };
  auto patched = [&](size_t at, unsigned long word) {
    std::string bytes = pristine;
    PutBE32(bytes, at, word);
    return bytes;
  };
  std::vector<SCase> cases = {
      {"intact", pristine, kErrNone, kErrNone},
      {"entry size past the file", patched(slot0 + 4, 940), kErrDamagedCompositeFile, kErrDamagedCompositeFile},
      {"entry size at its largest", patched(slot0 + 4, 0xFFFFFFFFul), kErrDamagedCompositeFile,
       kErrDamagedCompositeFile},
      {"entries that fit alone but not together", patched(slot1 + 4, 160), kErrDamagedCompositeFile,
       kErrDamagedCompositeFile},
      {"first block past the end", patched(slot0 + 8, 5000), kErrDamagedCompositeFile, kErrDamagedCompositeFile},
      {"first block in the header", patched(slot0 + 8, 100), kErrDamagedCompositeFile, kErrDamagedCompositeFile},
      {"a size without a block", patched(slot0 + 8, 0), kErrNone, kErrDamagedData},
      {"a chain longer than its size", patched(slot1 + 4, 99), kErrNone, kErrDamagedCompositeFile},
      {"a chain shorter than its size", patched(828 + 4, 90), kErrNone, kErrDamagedData},
  };
  for (size_t cut : {0, 512, 544, 548, 552, 584, 656})
    cases.push_back({"cut at " + std::to_string(cut), pristine.substr(0, cut), kErrCompositeFileExpected,
                     kErrCompositeFileExpected});
  for (size_t cut : {668, 716, 828, 939})
    cases.push_back({"cut at " + std::to_string(cut), pristine.substr(0, cut), kErrDamagedCompositeFile,
                     kErrDamagedCompositeFile});
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(CTestFolder::Write(PathOf("case.cmf"), c.bytes));
    {
      CCmFile file(FileAt("case.cmf"));
      EXPECT_EQ(c.opened, file.Open(CFile::kPermRead, nullptr));
    }
    CCmFile file(FileAt("case.cmf"));
    EXPECT_EQ(c.rebuilt, file.Rebuild(nullptr, 0));
    const std::string after = CTestFolder::Read(PathOf("case.cmf"));
    EXPECT_LE(after.size(), c.bytes.size());
    if (c.rebuilt) {
      EXPECT_TRUE(after == c.bytes);
    }
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"case.cmf", "template.cmf"}), names);
  }
}

}  // namespace
