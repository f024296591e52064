// Spool blocks: holding and releasing, writing, purging and reading back through a scratch
// composite file, the storage messages in their order, and what happens when writing fails.
#include <windows.h>

#include <functional>
#include <memory>

#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/runtime/spool/SpoolTestSupport.h"

namespace {

// M is a short name for spool block constants in the message lists.
typedef CSpoolMem M;

class SpoolMemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The storage log is shared by every block, so it is cleared before and after each test so
    // that no test sees another's messages or failures.
    CStorageLog::Clear();
    ASSERT_TRUE(scratch.IsOpen()) << scratch.createStatus << " " << scratch.openStatus;
  }
  void TearDown() override { CStorageLog::Clear(); }

  // A block linked to two new entries of the scratch file through the recording procedure.
  CSpoolMem* NewLinked(unsigned long size, unsigned long prologue = 0) {
    // The prologue is extra memory placed before the data Get() returns. The recording procedures
    // log each storage and recreated message to CStorageLog.
    CSpoolMem* block = new CSpoolMem(size, nullptr, prologue);
    block->SetRecreatedProc(RecordingRecreatedP);
    EXPECT_TRUE(block->Link(scratch.File(), RecordingStorageP));
    return block;
  }

  // Holds, fills with the pattern, releases changed and written.
  static void Store(CSpoolMem& block, unsigned long seed) {
    ASSERT_TRUE(block.Hold());
    FillPattern(block, seed);
    ASSERT_TRUE(block.Release(1, 1));
  }

  CScratchCmFile scratch;
};

// --- Holding and releasing ---

TEST_F(SpoolMemTest, FirstHoldOfAFreshLinkedBlockReadsNothingAndGivesZeroedMemory) {
  // A newly linked block has nothing stored yet, so its first hold sends only the read message and
  // Recreated and gives zeroed memory.
  std::unique_ptr<CSpoolMem> block(NewLinked(256, 16));
  ASSERT_TRUE(block->Hold());
  EXPECT_TRUE(block->HasMemory());
  EXPECT_TRUE(IsAllZero(*block));
  EXPECT_EQ((std::vector<int>{M::kSmRead, kLoggedRecreated}), CStorageLog::Messages());
  // Size_ counts the prologue, 256 + 16 = 272, and Get() starts 16 bytes past Get_().
  EXPECT_EQ(272ul, block->Size_());
  EXPECT_EQ(block->Get_() + 16, block->Get());
  block->Release(0, 0);
}

// Holds are counted; while any remains, Purge, Revert, Discard and Unlink all refuse.
TEST_F(SpoolMemTest, HoldsAreCountedAndAHeldBlockIsNeverPurged) {
  std::unique_ptr<CSpoolMem> block(NewLinked(64));
  ASSERT_TRUE(block->Hold());
  ASSERT_TRUE(block->Hold());
  EXPECT_EQ(2ul, block->HoldCount());
  block->Release(0, 0);
  EXPECT_TRUE(block->IsHeld());
  EXPECT_FALSE(block->CanBePurged());
  EXPECT_FALSE(block->Purge());
  EXPECT_FALSE(block->Revert());
  EXPECT_FALSE(block->Discard());
  EXPECT_FALSE(block->Unlink(0));
  block->Release(0, 0);
  EXPECT_FALSE(block->IsHeld());
  EXPECT_TRUE(block->CanBePurged());
  // After the last release the block can be purged, and purging frees its memory.
  EXPECT_TRUE(block->Purge());
  EXPECT_FALSE(block->IsAllocated());
}

TEST_F(SpoolMemTest, EveryHoldAndTouchTakesANewAccessStamp) {
  CSpoolMem a(8), b(8);
  // The access counter is shared by all blocks: each Hold or Touch takes the next value, whichever
  // block it is on.
  unsigned long next = CSpoolMem::NextAccess();
  ASSERT_TRUE(a.Hold());
  EXPECT_EQ(next, a.MostRecentAccess());
  b.Touch();
  EXPECT_EQ(next + 1, b.MostRecentAccess());
  EXPECT_EQ(next + 2, CSpoolMem::NextAccess());
  a.Release(0, 0);
}

// --- The storage messages in their order ---

struct MessageOrderCase {
  const char* name;
  unsigned char autoPreserve;
  // The prepare step runs before the log is cleared; only the act step's messages are compared.
  std::function<void(CSpoolMem&)> prepare;  // runs before the log is cleared
  std::function<void(CSpoolMem&)> act;
  std::vector<int> expected;
};

TEST_F(SpoolMemTest, StorageMessagesArriveInTheirOrder) {
  // The block is written and purged, so the next hold has to read it from the file.
  auto stored = [](CSpoolMem& b) {
    ASSERT_TRUE(b.Hold());
    FillPattern(b, 3);
    ASSERT_TRUE(b.Release(1, 1));
    ASSERT_TRUE(b.Purge());
  };
  // The block is released as changed but not written, so it stays dirty and a later Write, Purge
  // or Unlink has to write it.
  auto heldAndChanged = [](CSpoolMem& b) {
    ASSERT_TRUE(b.Hold());
    ASSERT_TRUE(b.Release(1, 0));
  };
  // A write sends three messages: write, then its pre and post messages.
  const std::vector<int> write = {M::kSmWrite, M::kSmWritePre, M::kSmWritePost};
  // With auto-preserve, each write is followed by the preserve messages: preserve, header size,
  // preserve header.
  const std::vector<int> writeAndPreserve = {M::kSmWrite,      M::kSmWritePre,   M::kSmWritePost,
                                             M::kSmPreserve,   M::kSmHeaderSize, M::kSmPreserveHeader};
  // A Write of an unchanged block sends nothing, and a Restore or Preserve asks the header size
  // before the header message.
  const MessageOrderCase cases[] = {
      {"first hold reads, then Recreated", 0, stored, [](CSpoolMem& b) { b.Hold(); },
       {M::kSmRead, M::kSmReadPre, M::kSmReadPost, kLoggedRecreated}},
      {"release with write", 0, [](CSpoolMem& b) { b.Hold(); }, [](CSpoolMem& b) { b.Release(1, 1); }, write},
      {"release with write and auto-preserve", 1, [](CSpoolMem& b) { b.Hold(); },
       [](CSpoolMem& b) { b.Release(1, 1); }, writeAndPreserve},
      {"Write of a changed block", 0, heldAndChanged, [](CSpoolMem& b) { b.Write(); }, write},
      {"Purge of a changed block", 0, heldAndChanged, [](CSpoolMem& b) { b.Purge(); }, write},
      {"Unlink of a changed block", 0, heldAndChanged, [](CSpoolMem& b) { b.Unlink(0); }, write},
      {"Write of an unchanged block", 0, [](CSpoolMem& b) { b.Hold(); b.Release(0, 0); },
       [](CSpoolMem& b) { b.Write(); }, {}},
      {"Restore", 0, [](CSpoolMem& b) { b.Preserve(); }, [](CSpoolMem& b) { b.Restore(); },
       {M::kSmRestore, M::kSmHeaderSize, M::kSmRestoreHeader}},
      {"Preserve", 0, [](CSpoolMem&) {}, [](CSpoolMem& b) { b.Preserve(); },
       {M::kSmPreserve, M::kSmHeaderSize, M::kSmPreserveHeader}},
  };
  for (const MessageOrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CSpoolMem> block(NewLinked(100));
    block->SetAutoPreserve(c.autoPreserve);
    c.prepare(*block);
    // Clearing the log here keeps the prepare step's messages out of the comparison.
    CStorageLog::Messages().clear();
    c.act(*block);
    EXPECT_EQ(c.expected, CStorageLog::Messages());
    while (block->IsHeld()) block->Release(0, 0);
  }
}

// --- Writing, purging and reading back ---

TEST_F(SpoolMemTest, APurgedBlockComesBackFromTheFile) {
  std::unique_ptr<CSpoolMem> block(NewLinked(5000, 24));
  Store(*block, 11);
  EXPECT_FALSE(block->IsDirty());
  ASSERT_TRUE(block->Purge());
  EXPECT_FALSE(block->IsAllocated());
  // The stored data entry includes the prologue: 5000 + 24 = 5024 bytes.
  EXPECT_EQ(5024ul, scratch.File()->EntrySize(block->SpoolFRef().DataR()));
  ASSERT_TRUE(block->Hold());
  EXPECT_TRUE(HasPattern(*block, 11));
  block->Release(0, 0);
}

TEST_F(SpoolMemTest, AChangeMarkedWithoutWritingIsWrittenByTheNextPurge) {
  std::unique_ptr<CSpoolMem> block(NewLinked(300));
  ASSERT_TRUE(block->Hold());
  FillPattern(*block, 5);
  ASSERT_TRUE(block->Release(1, 0));
  EXPECT_TRUE(block->IsDirty());
  // Release(1, 0) marks the change without writing, so the data entry is still empty until the
  // purge writes it.
  EXPECT_EQ(0ul, scratch.File()->EntrySize(block->SpoolFRef().DataR()));
  ASSERT_TRUE(block->Purge());
  EXPECT_FALSE(block->IsDirty());
  ASSERT_TRUE(block->Hold());
  EXPECT_TRUE(HasPattern(*block, 5));
  block->Release(0, 0);
}

TEST_F(SpoolMemTest, AReadOnlyBlockIsNeverMarkedChangedNorWritten) {
  std::unique_ptr<CSpoolMem> block(NewLinked(40));
  // A read-only block ignores the request to mark and write (Release still succeeds), sends no
  // storage message and cannot be preserved.
  block->SetReadOnly(1);
  ASSERT_TRUE(block->Hold());
  CStorageLog::Messages().clear();
  EXPECT_TRUE(block->Release(1, 1));
  EXPECT_FALSE(block->IsDirty());
  EXPECT_TRUE(CStorageLog::Messages().empty());
  EXPECT_FALSE(block->Preserve());
}

TEST_F(SpoolMemTest, RestoreTakesTheStoredSizeAndTheNextHoldReadsTheData) {
  std::unique_ptr<CSpoolMem> block(NewLinked(700));
  Store(*block, 8);
  ASSERT_TRUE(block->Preserve());
  // Only the memory is resized; the stored header and data still describe 700 bytes.
  ASSERT_TRUE(block->Resize(10, 0, 0));  // the memory shrinks; the entry still holds 700 bytes
  // Restore takes the size back from the stored header and drops the memory, so the next hold
  // reads the 700 stored bytes.
  ASSERT_TRUE(block->Restore());
  EXPECT_FALSE(block->IsAllocated());
  EXPECT_EQ(700ul, block->Size());
  ASSERT_TRUE(block->Hold());
  EXPECT_TRUE(HasPattern(*block, 8));
  block->Release(0, 0);
}

TEST_F(SpoolMemTest, LinkingToExistingEntriesRestoresTheBlock) {
  CSmRef reference;
  {
    std::unique_ptr<CSpoolMem> writer(NewLinked(128));
    Store(*writer, 21);
    ASSERT_TRUE(writer->Preserve());
    reference = writer->SpoolFRef();
    ASSERT_TRUE(writer->Unlink(0));  // the entries stay in the file
  }
  CSpoolMem reader(0);
  // Linking to existing entries with restore set takes the size, 128, from the stored header; the
  // data is read on the first hold.
  ASSERT_TRUE(reader.Link(scratch.File(), reference, 1, nullptr));
  EXPECT_EQ(128ul, reader.Size());
  ASSERT_TRUE(reader.Hold());
  EXPECT_TRUE(HasPattern(reader, 21));
  reader.Release(0, 0);

  CSpoolMem stranger(0);
  // Entries 200 and 201 are not in use in the file, so linking to them fails.
  EXPECT_FALSE(stranger.Link(scratch.File(), CSmRef(200, 201), 0, nullptr));  // entries not in use
}

TEST_F(SpoolMemTest, ALongerStoredEntryFillsOnlyTheBlock) {
  std::unique_ptr<CSpoolMem> block(NewLinked(1000));
  Store(*block, 4);
  ASSERT_TRUE(block->Purge());
  // The stored entry still has 1000 bytes, but the hold reads only the 600 the block now has.
  ASSERT_TRUE(block->Resize(600, 0, 1));  // not allocated: only the size is recorded
  ASSERT_TRUE(block->Hold());
  EXPECT_EQ(600ul, block->Size_());
  EXPECT_TRUE(HasPattern(*block, 4));
  block->Release(0, 0);
}

TEST_F(SpoolMemTest, ResizeKeepsOrDropsTheContents) {
  std::unique_ptr<CSpoolMem> block(NewLinked(100));
  Store(*block, 9);
  // Resizing with the keep flag keeps the first 100 bytes, zeroes the new 100, and marks the block
  // changed.
  ASSERT_TRUE(block->Resize(200, 1, 0));
  EXPECT_TRUE(block->IsDirty());
  ASSERT_TRUE(block->Hold());
  EXPECT_EQ(200ul, block->Size());
  for (unsigned long i = 0; i < 100; ++i) ASSERT_EQ(PatternByte(9, i), (unsigned char)block->Get()[i]);
  for (unsigned long i = 100; i < 200; ++i) ASSERT_EQ(0, block->Get()[i]);
  block->Release(0, 0);
  // Without the keep flag the contents are dropped, and the next hold gives zeroed memory.
  ASSERT_TRUE(block->Resize(50, 0, 0));
  ASSERT_TRUE(block->Hold());
  EXPECT_TRUE(IsAllZero(*block));
  block->Release(0, 0);
}

TEST_F(SpoolMemTest, PurgingAnUnlinkedBlockDropsItsContents) {
  CSpoolMem block(64);
  // Set on an unlinked block marks it changed, but there is no file to write to, so the purge just
  // drops the bytes.
  ASSERT_TRUE(block.Set(0x5A));
  EXPECT_TRUE(block.IsDirty());
  ASSERT_TRUE(block.Purge());
  ASSERT_TRUE(block.Hold());
  EXPECT_TRUE(IsAllZero(block));
  block.Release(0, 0);
}

TEST_F(SpoolMemTest, DiscardDropsMemoryAndSizeUnlessPurgeIsDisabled) {
  CSpoolMem block(64);
  ASSERT_TRUE(block.Set(1));
  // With purging disabled, Purge and Discard both refuse and the memory stays.
  block.SetPurgeDisabled(1);
  EXPECT_FALSE(block.Purge());
  EXPECT_FALSE(block.Discard());
  EXPECT_TRUE(block.IsAllocated());
  block.SetPurgeDisabled(0);
  // Discard drops the memory and also sets the size to 0, unlike Purge.
  EXPECT_TRUE(block.Discard());
  EXPECT_FALSE(block.IsAllocated());
  EXPECT_EQ(0ul, block.Size());
}

TEST_F(SpoolMemTest, UnlinkingWithAutoFreeGivesTheEntriesBack) {
  CSpoolMem* block = NewLinked(32);
  CSmRef reference = block->SpoolFRef();
  Store(*block, 1);
  // With auto-free, deleting the block gives both its data and its persistent entry back to the
  // file.
  block->SetAutoFree(1);
  delete block;
  EXPECT_FALSE(scratch.File()->EntryIsUsed(reference.DataR()));
  EXPECT_FALSE(scratch.File()->EntryIsUsed(reference.PersR()));
}

TEST_F(SpoolMemTest, MemoryHeldBeforeLinkingIsWrittenBeforeItCanBePurged) {
  CSpoolMem block(128);
  ASSERT_TRUE(block.Hold());
  FillPattern(block, 19);
  // Unlinked, the release marks nothing changed; linking then counts the existing memory as
  // changed, so the purge writes it instead of losing it.
  block.Release(0, 0);  // unlinked: nothing marks it changed
  ASSERT_TRUE(block.Link(scratch.File(), nullptr));
  EXPECT_TRUE(block.IsDirty());
  ASSERT_TRUE(block.Purge());
  EXPECT_TRUE(ComesBackWithPattern(block, 19));
  block.Unlink(1);
}

TEST_F(SpoolMemTest, LinkingToAReadOnlyFileAnswersPermission) {
  CScratchCmFile other(CFile::kPermRead, "locked.cmf");
  ASSERT_TRUE(other.File()->Close() == 0);
  // The file is made read-only on disk and reopened with read permission, so it refuses new
  // entries.
  ASSERT_TRUE(SetFileAttributesA(other.Path().c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_EQ(kErrNone, other.File()->Open(CFile::kPermRead, nullptr));
  CSpoolMem block(16);
  EXPECT_FALSE(block.Link(other.File(), nullptr));
  // A failed link answers permission and leaves the block unlinked.
  EXPECT_EQ(kErrPermission, block.SmResult());
  EXPECT_FALSE(block.IsLinked());
  other.File()->Close();
  // The file attribute is set back to normal.
  SetFileAttributesA(other.Path().c_str(), FILE_ATTRIBUTE_NORMAL);

  CSpoolMem readOnlyBlock(16);
  readOnlyBlock.SetReadOnly(1);
  // A block marked read-only cannot link even to a writable file.
  EXPECT_FALSE(readOnlyBlock.Link(scratch.File(), nullptr));
  EXPECT_EQ(kErrPermission, readOnlyBlock.SmResult());
}

// --- Failed writes lose nothing ---

TEST_F(SpoolMemTest, AWriteRefusedByTheStorageProcedureKeepsTheBlockChangedAndInMemory) {
  std::unique_ptr<CSpoolMem> block(NewLinked(400));
  Store(*block, 2);
  ASSERT_TRUE(block->Hold());
  FillPattern(*block, 6);
  // Every write-pre message now fails, so each write attempt fails before anything is stored.
  CStorageLog::Failing().insert(M::kSmWritePre);
  // The failed write keeps the block changed and in memory; Purge refuses and Write fails too.
  EXPECT_FALSE(block->Release(1, 1));
  EXPECT_TRUE(block->IsDirty());
  EXPECT_FALSE(block->Purge());
  EXPECT_TRUE(block->IsAllocated());
  EXPECT_FALSE(block->Write());
  EXPECT_TRUE(block->IsDirty());

  CStorageLog::Failing().clear();
  // Once writes work again, the purge writes the second pattern (6), and a hold reads it back.
  ASSERT_TRUE(block->Purge());
  ASSERT_TRUE(block->Hold());
  EXPECT_TRUE(HasPattern(*block, 6));
  block->Release(0, 0);
}

TEST_F(SpoolMemTest, AWriteTheFileRefusesKeepsTheBlockChangedAndInMemory) {
  std::unique_ptr<CSpoolMem> block(NewLinked(2000));
  Store(*block, 3);
  ASSERT_TRUE(block->Hold());
  FillPattern(*block, 12);
  // Closing the file makes every entry operation fail. The release reports an unexpected status
  // and keeps the block changed and in memory until the file is open again.
  ASSERT_EQ(kErrNone, scratch.File()->Close());  // every entry operation now fails
  EXPECT_FALSE(block->Release(1, 1));
  EXPECT_EQ(kErrUnexpectedStatus, block->SmResult());
  EXPECT_TRUE(block->IsDirty());
  EXPECT_FALSE(block->Purge());
  EXPECT_TRUE(block->IsAllocated());

  ASSERT_EQ(kErrNone, scratch.File()->Open(CFile::kPermReadWrite, nullptr));
  ASSERT_TRUE(block->Purge());
  ASSERT_TRUE(block->Hold());
  EXPECT_TRUE(HasPattern(*block, 12));
  block->Release(0, 0);
}

TEST_F(SpoolMemTest, AHolderReportsAFailedReleaseThroughItsErrorProcedure) {
  // The error procedure is a lambda with no captures so that it converts to a plain function
  // pointer; these statics are what it can reach without capturing.
  static int reports;
  static const CHolder* reported;
  reports = 0;
  reported = nullptr;
  std::unique_ptr<CSpoolMem> block(NewLinked(10));
  CStorageLog::Failing().insert(M::kSmWritePre);
  const CHolder* expected = nullptr;
  {
    // The holder holds the block and, as it ends, releases it. The write in that release is made
    // to fail, so the error procedure must run exactly once with this holder, and the block stays
    // unheld but changed.
    CHolder holder(block.get(), 1, 1, [](CHolder* h, unsigned long) {
      ++reports;
      reported = h;
    });
    EXPECT_TRUE(holder.IsHeld());
    EXPECT_TRUE(holder.IsValid());
    expected = &holder;
  }
  EXPECT_EQ(1, reports);
  EXPECT_EQ(expected, reported);
  EXPECT_FALSE(block->IsHeld());
  EXPECT_TRUE(block->IsDirty());
}

// A scratch file cut short is refused as it opens (its last entry reaches past the end), so no
// block can read what is not there.
TEST_F(SpoolMemTest, ADamagedScratchFileIsRefusedAsItOpens) {
  // 4096 bytes are stored and purged, so the data block sits near the end of the file before it is
  // cut.
  std::unique_ptr<CSpoolMem> block(NewLinked(4096));
  Store(*block, 15);
  ASSERT_TRUE(block->Purge());
  ASSERT_EQ(kErrNone, scratch.File()->Close());
  // Cut the end of the data block off the file.
  HANDLE h = CreateFileA(scratch.Path().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  // The file is cut 1000 bytes short; opening it fails as damaged and it stays closed.
  SetFilePointer(h, (LONG)(size.QuadPart - 1000), nullptr, FILE_BEGIN);
  ASSERT_TRUE(SetEndOfFile(h));
  CloseHandle(h);
  EXPECT_EQ(kErrDamagedCompositeFile, scratch.File()->Open(CFile::kPermReadWrite, nullptr));
  EXPECT_FALSE(scratch.File()->IsOpen());
}

// --- Fills, copies, compares and swaps ---

TEST_F(SpoolMemTest, CopiesAndComparesHoldTheBlocksForTheirDuration) {
  CSpoolMem a(16), b(16);
  ASSERT_TRUE(a.Set(7));
  ASSERT_TRUE(b.Zero());
  long order = 0;
  // b's zeros compare below a's 7s, so the order is negative.
  ASSERT_TRUE(b.Compare(a, order));
  EXPECT_LT(order, 0);
  ASSERT_TRUE(b.Purge());  // not held afterwards, so it can go
  unsigned long copied = 0;
  // Copy holds both blocks only during the copy: 16 bytes go over, b is marked changed, and
  // neither stays held.
  ASSERT_TRUE(b.Copy(a, &copied));
  EXPECT_EQ(16ul, copied);
  EXPECT_TRUE(b.IsDirty());
  EXPECT_FALSE(a.IsHeld());
  EXPECT_FALSE(b.IsHeld());
  ASSERT_TRUE(b.Compare(a, order));
  EXPECT_EQ(0, order);
  // Set32_ fills the block with a 32-bit value, so the first unit reads back as 0x01020304.
  ASSERT_TRUE(a.Set32_(0x01020304ul));
  ASSERT_TRUE(a.Hold());
  EXPECT_EQ(0x01020304ul, *reinterpret_cast<unsigned long*>(a.Get()));
  a.Release(0, 0);
}

TEST_F(SpoolMemTest, SwapExchangesMemoryAndSpoolStateButNotTheUserWords) {
  std::unique_ptr<CSpoolMem> a(NewLinked(100));
  CSpoolMem b(300);
  Store(*a, 1);
  ASSERT_TRUE(b.Set(0x33));
  a->SetUserData(M::kUserData2, 42);
  CSmRef reference = a->SpoolFRef();
  // Swap exchanges memory, size, link and changed state but leaves each block's user words in
  // place. a takes b's 300 changed, unlinked bytes, and b takes a's link and its written 100
  // bytes.
  ASSERT_TRUE(a->Swap(b));
  EXPECT_FALSE(a->IsLinked());
  EXPECT_TRUE(b.IsLinked());
  EXPECT_EQ(reference.DataR(), b.SpoolFRef().DataR());
  EXPECT_EQ(300ul, a->Size());
  EXPECT_EQ(100ul, b.Size());
  EXPECT_TRUE(a->IsDirty());
  EXPECT_FALSE(b.IsDirty());
  EXPECT_EQ(42, a->UserData(M::kUserData2));
  EXPECT_EQ(0, b.UserData(M::kUserData2));
  EXPECT_FALSE(a->IsHeld());
  EXPECT_FALSE(b.IsHeld());
  ASSERT_TRUE(b.Hold());
  EXPECT_TRUE(HasPattern(b, 1));
  b.Release(0, 0);
}

// --- Cursors ---

TEST_F(SpoolMemTest, CursorsHoldTheBlockWhileTheyLive) {
  std::unique_ptr<CSpoolMem> block(NewLinked(64));
  {
    // A 4-byte unit over 64 bytes gives 16 units. AtAbs(3) is byte offset 12, and the release as
    // the scanner ends writes the block, so it is clean afterwards.
    CSmScanner scanner(block.get(), 4, nullptr, 1, 1);
    ASSERT_TRUE(scanner.IsValid());
    EXPECT_TRUE(block->IsHeld());
    EXPECT_EQ(16ul, scanner.TotalUnits());
    *reinterpret_cast<unsigned long*>(scanner.AtAbs(3)) = 0xCAFEul;
  }
  EXPECT_FALSE(block->IsHeld());
  EXPECT_FALSE(block->IsDirty());  // written on release
  ASSERT_TRUE(block->Purge());
  {
    CiRect area(1, 2, 3, 4);
    // With 4-byte units and 4 units per row, the 64 bytes form 4 rows. The area's units 2..4 give
    // TotalX 2, and unit 3 of row 0 is byte offset 12 again, holding the value read back from the
    // file.
    CSmNavigator navigator(block.get(), 4, 4, &area);
    ASSERT_TRUE(navigator.IsValid());
    EXPECT_EQ(0xCAFEul, *reinterpret_cast<unsigned long*>(navigator.AtAbs(3, 0, navigator.MemBlock()->Get(), 16)));
    EXPECT_EQ(2ul, navigator.TotalX());
  }
  EXPECT_FALSE(block->IsHeld());
}

TEST_F(SpoolMemTest, ACursorOnABlockThatCannotBeHeldIsInvalid) {
  // A 64-byte pool cannot give 1000 bytes, so the scanner's hold fails with out of memory and the
  // block is left unheld.
  CMemPool tiny(64, nullptr, 0);
  CSpoolMem block(1000, &tiny);
  CSmScanner scanner(&block, 1);
  EXPECT_FALSE(scanner.IsValid());
  EXPECT_FALSE(scanner.Holder().IsValid());
  EXPECT_EQ(kErrOutOfMemory, block.SmResult());
  EXPECT_FALSE(block.IsHeld());
}

}  // namespace
