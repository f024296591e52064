// Writes that the platform reports as done but that wrote fewer bytes than asked. Every write path
// takes them for failures, and nothing written through a composite file or a spool block is lost:
// once writes work again, every block comes back as it was written.
#include <windows.h>

#include <memory>
#include <vector>

#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/runtime/spool/SpoolTestSupport.h"
#include "testsupport/HalfWrites.h"

namespace {

class ShortWriteTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch.IsOpen()) << scratch.createStatus << " " << scratch.openStatus; }

  CHalfWrites writes;
  CScratchCmFile scratch;
};

// Sizes that the composite file holds back before writing (small) and writes at once (large).
const unsigned long kSizes[] = {1, 12, 4096, 300000};

}  // namespace

TEST_F(ShortWriteTest, APlainWriteThatComesUpShortAnswersDiskFullAndTheBytesWritten) {
  CFileSp fsp;
  ASSERT_EQ(kErrNone, fsp.Set((scratch.Folder() / "plain.bin").c_str(), 0, 0));
  CFile file(fsp);
  ASSERT_EQ(kErrNone, file.Create());
  ASSERT_EQ(kErrNone, file.Open(CFile::kPermReadWrite, 0));
  CHalfWrites::armed = true;
  unsigned long count = 10;
  EXPECT_EQ(kErrDiskFull, file.Write(count, "0123456789"));
  EXPECT_EQ(5ul, count);
  CHalfWrites::armed = false;
  count = 10;
  EXPECT_EQ(kErrNone, file.Write(count, "0123456789"));
  EXPECT_EQ(10ul, count);
  file.Close();
}

// Entries written while writes come up short: a write that goes to the disk at once fails, and
// bytes held back stay held (Flush fails) until they can be written. Afterwards the file, closed
// and opened again, holds every entry as the retried or held writes left it.
TEST_F(ShortWriteTest, CompositeEntriesAreNeverTakenForWrittenWhenTheyAreNot) {
  CCmFile* file = scratch.File();
  std::vector<unsigned long> entries;
  std::vector<std::vector<char>> contents;
  CHalfWrites::armed = true;
  for (unsigned long size : kSizes) {
    SCOPED_TRACE(size);
    std::vector<char> bytes(size);
    for (unsigned long i = 0; i < size; ++i) bytes[i] = (char)PatternByte(size, i);
    unsigned long entry = 0;
    long status = file->UseFreeEntry(entry);
    if (!status) status = file->AllocateEntry(entry, size);
    if (!status) status = file->WriteEntry(entry, bytes.data());
    if (!status) status = file->Flush();
    EXPECT_EQ(kErrDiskFull, status);
    entries.push_back(entry);
    contents.push_back(bytes);
  }
  CHalfWrites::armed = false;
  for (size_t k = 0; k < entries.size(); ++k) {
    SCOPED_TRACE(kSizes[k]);
    long status = file->EntryIsUsed(entries[k]) ? 0 : file->UseEntry(entries[k]);
    if (!status) status = file->AllocateEntry(entries[k], kSizes[k]);
    if (!status) status = file->WriteEntry(entries[k], contents[k].data());
    EXPECT_EQ(kErrNone, status);
  }
  ASSERT_EQ(kErrNone, file->Close());
  ASSERT_EQ(kErrNone, file->Open(CFile::kPermReadWrite, nullptr));
  for (size_t k = 0; k < entries.size(); ++k) {
    SCOPED_TRACE(kSizes[k]);
    std::vector<char> back(kSizes[k]);
    ASSERT_EQ(kSizes[k], file->EntrySize(entries[k]));
    EXPECT_EQ(kErrNone, file->ReadEntry(entries[k], back.data()));
    EXPECT_EQ(contents[k], back);
  }
}

// The fault this guards against: a block written while writes came up short was marked clean,
// purged, and read back half written. Now a block whose bytes are not on disk keeps them, in its
// memory (still changed) or held by the file; holding it again answers the failure instead of
// wrong bytes; and once writes work, every block is purged and comes back as it was written.
TEST_F(ShortWriteTest, SpoolBlocksWrittenAndPurgedWhileWritesComeUpShortLoseNothing) {
  std::vector<std::unique_ptr<CSpoolMem>> blocks;
  CHalfWrites::armed = true;
  for (unsigned long size : kSizes) {
    blocks.emplace_back(new CSpoolMem(size, nullptr, 0));
    CSpoolMem& block = *blocks.back();
    ASSERT_TRUE(block.Link(scratch.File(), CSpoolMem::StorageP));
    ASSERT_TRUE(block.Hold());
    FillPattern(block, size);
    block.Release(1, 1);
  }
  for (size_t k = 0; k < blocks.size(); ++k) {
    SCOPED_TRACE(kSizes[k]);
    CSpoolMem& block = *blocks[k];
    if (block.Purge()) {
      EXPECT_FALSE(block.Hold());  // its bytes are held by the file, which cannot write them
      EXPECT_EQ(kErrDiskFull, block.SmResult());
    } else {
      EXPECT_TRUE(block.IsDirty());
      EXPECT_TRUE(HasPattern(block, kSizes[k]));
    }
  }
  CHalfWrites::armed = false;
  for (size_t k = 0; k < blocks.size(); ++k) {
    SCOPED_TRACE(kSizes[k]);
    CSpoolMem& block = *blocks[k];
    EXPECT_TRUE(!block.IsAllocated() || block.Purge());
    EXPECT_FALSE(block.IsAllocated());
    EXPECT_TRUE(ComesBackWithPattern(block, kSizes[k]));
  }
}
